/*
 * Collects script tables in memory and turns them into a resource container for tests. Callers
 * register row sizes, create tables against them and fill in rows and strings; Assemble then makes
 * each table a subfile and puts the header values in the container's extension. Rows are held low
 * byte first whatever the target, and the byte order is applied only on assembly, so it may be set
 * before or after the rows are filled.
 */
#include "support/mmfw/ScriptTableWriter.h"

#include <cstring>

int32_t ScriptTableWriter::Table::AddRow()
{
    rows_.insert(rows_.end(), rowSize_, 0);
    return rowCount_++;
}

uint8_t* ScriptTableWriter::Table::At(int32_t row, int32_t offset, int32_t width)
{
    // The limit is the whole row block, not the single row: with 8-byte rows, row 0 offset 8
    // reaches row 1. Negative input wraps in the cast but is refused by the test below, and the
    // setters then write nothing.
    const std::size_t at = static_cast<std::size_t>(row) * rowSize_ + static_cast<std::size_t>(offset);
    if (row < 0 || offset < 0 || at + static_cast<std::size_t>(width) > rows_.size())
        return nullptr;
    return &rows_[at];
}

void ScriptTableWriter::Table::SetByte(int32_t row, int32_t offset, uint8_t value)
{
    if (uint8_t* p = At(row, offset, 1))
        *p = value;
}

void ScriptTableWriter::Table::SetShort(int32_t row, int32_t offset, int16_t value)
{
    if (uint8_t* p = At(row, offset, 2)) {
        const auto v = static_cast<uint16_t>(value);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

void ScriptTableWriter::Table::SetLong(int32_t row, int32_t offset, int32_t value)
{
    // 0x00012345 is held as 45 23 01 00, which a big-endian build turns into 23 45 00 01. Each
    // half is bounds-checked by itself.
    const auto v = static_cast<uint32_t>(value);
    SetShort(row, offset, static_cast<int16_t>(v & 0xFFFFu));
    SetShort(row, offset + 2, static_cast<int16_t>(v >> 16));
}

void ScriptTableWriter::Table::SetBox(int32_t row, int32_t offset, int16_t left, int16_t top, int16_t right,
                                      int16_t bottom)
{
    SetShort(row, offset, left);
    SetShort(row, offset + 2, top);
    SetShort(row, offset + 4, right);
    SetShort(row, offset + 6, bottom);
}

void ScriptTableWriter::Table::SetPoint(int32_t row, int32_t offset, int16_t x, int16_t y)
{
    SetShort(row, offset, x);
    SetShort(row, offset + 2, y);
}

int32_t ScriptTableWriter::Table::AddString(const std::string& text)
{
    // Offsets count from the start of the string area, not of the subfile: with "Hello" at 0, the
    // next text is at 6. Equal texts are stored again.
    const auto at = static_cast<int32_t>(strings_.size());
    strings_.insert(strings_.end(), text.begin(), text.end());
    strings_.push_back(0);
    return at;
}

void ScriptTableWriter::Table::SetString(int32_t row, int32_t offset, const std::string& text)
{
    SetLong(row, offset, AddString(text));
}

void ScriptTableWriter::Table::AppendStringBytes(const std::vector<uint8_t>& bytes)
{
    strings_.insert(strings_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> ScriptTableWriter::Table::Build(bool bigEndian) const
{
    std::vector<uint8_t> out = rows_;
    // The swap must come before the strings are appended, or text would be swapped too. An odd
    // last byte stays in place.
    if (bigEndian)
        for (std::size_t i = 0; i + 1 < out.size(); i += 2)
            std::swap(out[i], out[i + 1]);
    out.insert(out.end(), strings_.begin(), strings_.end());
    return out;
}

ScriptTableWriter::ScriptTableWriter() : container_("MMFW Scripts") {}

uint16_t ScriptTableWriter::AddTableType(uint16_t rowSize)
{
    rowSizes_.push_back(rowSize);
    return static_cast<uint16_t>(rowSizes_.size() - 1);
}

ScriptTableWriter::Table& ScriptTableWriter::AddTable(uint16_t type)
{
    // An unknown type gets row size 0: its rows are counted but hold no bytes, so the setters do
    // nothing.
    const uint16_t rowSize = type < rowSizes_.size() ? rowSizes_[type] : 0;
    tables_.emplace_back(type, rowSize);
    return tables_.back();
}

int32_t ScriptTableWriter::ReferenceTo(uint16_t baseFileNumber, uint16_t fileNumber, uint16_t index)
{
    // Files lie 32767 tables apart: base 1, file 3, index 4 gives 2 * 32767 + 4 + 1 = 65539. With
    // a file number at or above the base the result is at least 1.
    const int32_t v = (static_cast<int32_t>(fileNumber) - baseFileNumber) * 32767 + index;
    return v + 1;
}

void ScriptTableWriter::WritePool(ResourceBytes& out, const std::vector<std::string>& names)
{
    // Counts text bytes with their zeros, not the offset list: "ab" and "c" give size 5 and
    // offsets 0 and 3.
    uint32_t size = 0;
    for (const auto& name : names)
        size += static_cast<uint32_t>(name.size() + 1);
    out.U16(static_cast<uint16_t>(names.size()));
    out.U32(size);
    uint32_t at = 0;
    for (const auto& name : names) {
        out.U32(at);
        at += static_cast<uint32_t>(name.size() + 1);
    }
    for (const auto& name : names) {
        out.Append(name.data(), name.size());
        out.U8(0);
    }
}

void ScriptTableWriter::WriteExtension(ResourceBytes& out) const
{
    out.U16(extensionVersion_);
    out.I16(macCodePage_);
    out.I16(ansiCodePage_);
    out.U32(negativeBase_);
    out.U32(spare_);
    out.U16(baseFileNumber_);
    out.U16(rawTypeCount_ ? *rawTypeCount_ : static_cast<uint16_t>(rowSizes_.size()));
    for (uint16_t size : rowSizes_)
        out.U16(size);
    WritePool(out, firstPool_);
    for (const auto& table : tables_)
        out.U32(table.GetHeaderRowCount());
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        uint16_t type = tables_[i].GetType();
        // The scan does not stop at a match, so the last override set for a table wins.
        for (const auto& [t, raw] : rawTypes_)
            if (t == static_cast<int32_t>(i))
                type = raw;
        out.U16(type);
    }
    WritePool(out, secondPool_);
}

ResourceContainerWriter ScriptTableWriter::Assemble() const
{
    // Working on a copy keeps container_ free of subfiles, so repeated builds do not add the
    // tables twice.
    ResourceContainerWriter container = container_;
    const bool big = container.IsBigEndian();
    for (const auto& table : tables_)
        container.AddSubfile(table.Build(big));
    // The extension is fixed at assembly, so later edits of this writer do
    // not change an assembled container.
    ResourceBytes extension(big);
    WriteExtension(extension);
    container.SetExtension([bytes = extension.Bytes()](ResourceBytes& out) { out.Append(bytes); });
    return container;
}

std::vector<uint8_t> ScriptTableWriter::Build() const
{
    return Assemble().Build();
}

bool ScriptTableWriter::WriteFile(const std::string& path) const
{
    return WriteBytesToFile(path, Build());
}
