/*
 * Finds a script table through the registry and reads typed fields out of its shared bytes. Open
 * asks the collection for the table, and the collection answers by calling Bind, which checks the
 * row layout against the data. The readers go through Field, so the bounds are tested in one place
 * and rest on what Bind has settled.
 */
#include "mmfw/script/MMScript.h"

#include <cstring>
#include <utility>

#include "foundation/uu/UUByteOrder.h"

// An empty table still gets a one-byte block, so a null block means only that the allocation
// failed.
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
    // Closing first leaves the accessor without rows if the lookup below finds nothing; Close
    // keeps id_, so GetID still gives the id last asked for.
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
    table_ = other.table_;
    dataSize_ = other.dataSize_;
}

void MMScript::Close()
{
    table_ = MMScriptTableInfo();
    dataSize_ = 0;
}

void MMScript::Bind(MMScriptTableInfo info)
{
    table_ = std::move(info);
    dataSize_ = table_.data ? table_.data->GetSize() : 0;
    // The rows must lie inside the data; a table that claims more has none.
    if (table_.rowSize != 0 && static_cast<uint64_t>(table_.rowCount) * table_.rowSize > dataSize_)
        table_.rowCount = 0;
    // Rows without bytes are no rows.
    if (dataSize_ == 0 || table_.rowSize == 0)
        table_.rowCount = 0;
    // Rows are numbered by int32_t.
    if (table_.rowCount > static_cast<uint32_t>(INT32_MAX))
        table_.rowCount = 0;
}

// With 12-byte rows, row 2 at offset 4 starts at byte 28, while a 4-byte field at offset 10 would
// end at 14 and gives null. Bind leaves no rows when there is no data, so a row that passes the
// test has bytes behind it.
const uint8_t* MMScript::Field(int32_t row, uint16_t offset, uint32_t width) const
{
    if (row < 0 || static_cast<uint32_t>(row) >= table_.rowCount ||
        static_cast<uint32_t>(offset) + width > table_.rowSize)
        return nullptr;
    return table_.data->Get() + static_cast<std::size_t>(row) * table_.rowSize + offset;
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
    return p != nullptr ? static_cast<int16_t>(UULoadLittle16(p)) : 0;
}

int32_t MMScript::GetLong(int32_t row, uint16_t offset) const
{
    const uint8_t* p = Field(row, offset, 4);
    return p != nullptr ? static_cast<int32_t>(UULoadLittle32(p)) : 0;
}

const char* MMScript::GetString(int32_t row, uint16_t offset) const
{
    if (Field(row, offset, 4) == nullptr)
        return "";
    const int32_t at = GetLong(row, offset);
    // The texts follow the last row: 3 rows of 8 bytes put them at byte 24, so a field holding 5
    // names the text at byte 29. The result points into the shared data and lasts no longer than
    // that.
    const uint64_t stringsStart = static_cast<uint64_t>(table_.rowCount) * table_.rowSize;
    const uint64_t start = stringsStart + static_cast<uint32_t>(at);
    if (at < 0 || start >= dataSize_)
        return "";
    const uint8_t* text = table_.data->Get() + start;
    if (std::memchr(text, 0, dataSize_ - start) == nullptr)
        return "";
    return reinterpret_cast<const char*>(text);
}

UUBoxBase MMScript::GetBox(int32_t row, uint16_t offset) const
{
    // Testing all 8 bytes at once makes the box whole or empty, never partly filled.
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
    // With c = 1, v is 0: table 0 of the base file. With c = 32768, v is 32767: table 0 of the
    // next file. With c = -1, the unsigned arithmetic wraps to give v = negativeBase.
    const uint32_t v = c > 0 ? static_cast<uint32_t>(c) - 1u : table_.negativeBase - static_cast<uint32_t>(c) - 1u;
    const auto fileNumber = static_cast<uint16_t>(v / 32767u + table_.baseFileNumber);
    return MMMakeResourceID(fileNumber, static_cast<uint16_t>(v % 32767u));
}

int32_t MMScript::FindRow(int32_t start, uint16_t offset, int32_t n, int16_t key) const
{
    if (n == -1)
        return start;
    // The 64-bit counter can step past the last row without overflow. With n = 1 the first match
    // is passed over and the second returned.
    for (int64_t row = start < 0 ? 0 : start; row < table_.rowCount; ++row) {
        if (GetShort(static_cast<int32_t>(row), offset) != key)
            continue;
        if (n == 0)
            return static_cast<int32_t>(row);
        --n;
    }
    return -1;
}
