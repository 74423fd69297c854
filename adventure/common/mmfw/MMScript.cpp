/*
 * Reads typed fields out of a script table held as one block: fixed-size rows first, then the
 * strings they refer to. Open empties the object and asks the collection registered for the ID's
 * file to load the table, while Bind takes in the data and its figures. The getters rely on Field
 * to refuse positions outside the rows, so a bad row or offset yields a zero, an empty string or a
 * default value.
 */
#include "mmfw/MMScript.h"

#include <cstring>
#include <utility>

MMScriptTableData::MMScriptTableData(uint32_t size) : size_(size)
{
    // The size comes from a file, so the block need not be had.
    bytes_ = static_cast<uint8_t*>(ALNew(size > 0 ? size : 1, ALApplicationAllocator.load(), false));
}

MMScriptTableData::~MMScriptTableData()
{
    ALDelete(bytes_);
}

void MMScript::Open(MMResourceID id)
{
    // Closing first means that an ID with no collection leaves an empty table, not the rows of the
    // previous one.
    Close();
    id_ = id;
    if (id == kMMNoResource)
        return;
    auto* collection = dynamic_cast<MMScriptCollection*>(MMScriptRegistry.Find(MMGetResourceFileNumber(id)));
    if (collection != nullptr)
        collection->LoadTable(*this, MMGetResourceIndex(id));
}

void MMScript::Assign(const MMScript& other)
{
    id_ = other.id_;
    data_ = other.data_;
    dataSize_ = other.dataSize_;
    rowCount_ = other.rowCount_;
    rowSize_ = other.rowSize_;
    tableCount_ = other.tableCount_;
    negativeBase_ = other.negativeBase_;
    spare_ = other.spare_;
    baseFileNumber_ = other.baseFileNumber_;
    bigEndian_ = other.bigEndian_;
}

void MMScript::Close()
{
    data_.Clear();
    dataSize_ = 0;
    rowCount_ = 0;
    rowSize_ = 0;
    tableCount_ = 0;
    negativeBase_ = 0;
    spare_ = 0;
    baseFileNumber_ = 0xFFFF;
    bigEndian_ = false;
}

void MMScript::Bind(MMScriptTableInfo info)
{
    data_ = std::move(info.data);
    // info.data has been moved from by now, so the size is read through data_.
    dataSize_ = data_ ? data_->GetSize() : 0;
    rowCount_ = info.rowCount;
    rowSize_ = info.rowSize;
    // The rows must lie inside the data; a table that claims more has none.
    if (rowSize_ != 0 && static_cast<uint64_t>(rowCount_) * rowSize_ > dataSize_)
        rowCount_ = 0;
    // The check above passes over a row size of 0, so a table of that kind without data loses its
    // rows here.
    if (dataSize_ == 0)
        rowCount_ = 0;
    tableCount_ = info.tableCount;
    negativeBase_ = info.negativeBase;
    spare_ = info.spare;
    baseFileNumber_ = info.baseFileNumber;
    bigEndian_ = info.bigEndian;
}

const uint8_t* MMScript::Field(int32_t row, uint16_t offset, uint32_t width) const
{
    // The sum is made in 32 bits, so a large offset cannot wrap round. In 12-byte rows a 4-byte
    // field fits at offset 8 but not at 9.
    if (row < 0 || static_cast<uint32_t>(row) >= rowCount_ || static_cast<uint32_t>(offset) + width > rowSize_)
        return nullptr;
    return data_->Get() + static_cast<std::size_t>(row) * rowSize_ + offset;
}

uint8_t MMScript::GetByte(int32_t row, uint16_t offset) const
{
    const uint8_t* p = Field(row, offset, 1);
    return p != nullptr ? p[0] : 0;
}

int16_t MMScript::GetShort(int32_t row, uint16_t offset) const
{
    // Rows hold little-endian words once loaded.
    const uint8_t* p = Field(row, offset, 2);
    // The cast brings back the sign: bytes FE FF make 0xFFFE, which is -2.
    return p != nullptr ? static_cast<int16_t>(p[0] | (p[1] << 8)) : 0;
}

int32_t MMScript::GetLong(int32_t row, uint16_t offset) const
{
    const uint8_t* p = Field(row, offset, 4);
    if (p == nullptr)
        return 0;
    // Each byte is widened to unsigned first, because a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

const char* MMScript::GetString(int32_t row, uint16_t offset) const
{
    if (Field(row, offset, 4) == nullptr)
        return "";
    const int32_t at = GetLong(row, offset);
    const uint64_t stringsStart = static_cast<uint64_t>(rowCount_) * rowSize_;
    // The field counts from the end of the rows: with 10 rows of 12 bytes, a value of 5 means byte
    // 125 of the data.
    const uint64_t start = stringsStart + static_cast<uint32_t>(at);
    if (at < 0 || start >= dataSize_)
        return "";
    const uint8_t* text = data_->Get() + start;
    // The terminator must lie inside the data, or a caller reading the string would run off its
    // end.
    if (std::memchr(text, 0, dataSize_ - start) == nullptr)
        return "";
    return reinterpret_cast<const char*>(text);
}

UUBoxBase MMScript::GetBox(int32_t row, uint16_t offset) const
{
    // Checked as a whole, so a box that only partly fits the row does not come back with some
    // sides real and others zero.
    if (Field(row, offset, 8) == nullptr)
        return {};
    return {GetShort(row, offset), GetShort(row, static_cast<uint16_t>(offset + 2)),
            GetShort(row, static_cast<uint16_t>(offset + 4)), GetShort(row, static_cast<uint16_t>(offset + 6))};
}

UUPointBase MMScript::GetPoint(int32_t row, uint16_t offset) const
{
    if (Field(row, offset, 4) == nullptr)
        return {};
    return {GetShort(row, offset), GetShort(row, static_cast<uint16_t>(offset + 2))};
}

MMResourceID MMScript::GetScriptID(int32_t row, uint16_t offset) const
{
    const int32_t c = GetLong(row, offset);
    if (c == 0)
        return kMMNoResource;
    // Positive codes count from 1 and negative ones carry on from negativeBase_: 1 gives 0, 32768
    // gives 32767, and with a negativeBase_ of 100, -1 gives 100 and -3 gives 102.
    const uint32_t v = c > 0 ? static_cast<uint32_t>(c) - 1u : negativeBase_ - static_cast<uint32_t>(c) - 1u;
    // Each file covers 32767 numbers, so 32766 is the last index of the base file and 32767 is
    // index 0 of the next.
    const auto fileNumber = static_cast<uint16_t>(v / 32767u + baseFileNumber_);
    return MMMakeResourceID(fileNumber, static_cast<uint16_t>(v % 32767u));
}

// n is how many matches to pass over: with keys 4, 7, 4 and key 4, searching from row 0, n = 0
// gives row 0 and n = 1 gives row 2. An n of -1 hands start back unsearched and unchecked.
int32_t MMScript::FindRow(int32_t start, uint16_t offset, int32_t n, int16_t key) const
{
    if (n == -1)
        return start;
    for (int32_t row = start < 0 ? 0 : start; static_cast<uint32_t>(row) < rowCount_; ++row) {
        if (GetShort(row, offset) != key)
            continue;
        if (n == 0)
            return row;
        --n;
    }
    return -1;
}
