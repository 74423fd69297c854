#pragma once
// Script tables: rows of a fixed size followed by a string area, read by row
// number and byte offset. An accessor loads its table from the script file
// when it is bound; copies share the loaded data.
//
// Every reader is bounds-checked: a row outside the table, or a field that
// does not lie wholly inside its row, reads as zero (an empty text, an empty
// box); a string offset outside the string area, or a text without its
// terminating zero, reads as the empty text.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UURefCount.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/resource/MMResourceID.h"

class MMScript;

// The loaded bytes of one table, shared by copies of an accessor.
class MMScriptTableData : public ALObject {
public:
    // A block of size bytes; Get() is null when it cannot be had.
    explicit MMScriptTableData(uint32_t size);
    virtual ~MMScriptTableData();
    MMScriptTableData(const MMScriptTableData&) = delete;
    MMScriptTableData& operator=(const MMScriptTableData&) = delete;

    uint8_t* Get() const { return bytes_; }
    uint32_t GetSize() const { return bytes_ != nullptr ? size_ : 0; }

private:
    uint8_t* bytes_;
    uint32_t size_;
};

// What a loaded table gives its accessor.
struct MMScriptTableInfo {
    UURefCount<MMScriptTableData> data;
    uint32_t rowCount = 0;
    uint32_t rowSize = 0;
    uint16_t tableCount = 0;
    uint32_t negativeBase = 0;
    uint32_t spare = 0;
    uint16_t baseFileNumber = 0xFFFF;
    bool bigEndian = false;
};

// A script file's tables, registered under the file number in the script
// registry for its lifetime.
class MMScriptCollection : public MMCollection {
public:
    explicit MMScriptCollection(uint16_t fileNumber) : MMCollection(&MMScriptRegistry, fileNumber) {}
    ~MMScriptCollection() override = default;

    // Loads table `index` into the accessor (an accessor with no rows when
    // it cannot be read).
    virtual void LoadTable(MMScript& script, uint16_t index) = 0;
};

class MMScript {
public:
    // An unbound accessor.
    MMScript() = default;
    // Binds to a table; -1, or an id whose file has no collection, gives an
    // accessor with no rows.
    explicit MMScript(MMResourceID id) { Open(id); }
    MMScript(const MMScript& other) : id_(other.id_), table_(other.table_), dataSize_(other.dataSize_) {}
    MMScript& operator=(const MMScript& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    ~MMScript() { Close(); }

    void Open(MMResourceID id);
    void Assign(const MMScript& other);
    // Releases the shared data; the accessor is left unbound.
    void Close();
    // For collections: makes the accessor read a loaded table.
    void Bind(MMScriptTableInfo info);

    MMResourceID GetID() const { return id_; }
    uint32_t GetRowCount() const { return table_.rowCount; }
    uint32_t GetRowSize() const { return table_.rowSize; }
    uint32_t GetDataSize() const { return dataSize_; }
    uint16_t GetTableCount() const { return table_.tableCount; }
    uint32_t GetNegativeBase() const { return table_.negativeBase; }
    uint32_t GetSpare() const { return table_.spare; }
    uint16_t GetBaseFileNumber() const { return table_.baseFileNumber; }
    bool IsBigEndian() const { return table_.bigEndian; }
    const uint8_t* GetData() const { return table_.data ? table_.data->Get() : nullptr; }

    uint8_t GetByte(int32_t row, uint16_t offset) const;
    int16_t GetShort(int32_t row, uint16_t offset) const;
    // Two 16-bit words, low word first.
    int32_t GetLong(int32_t row, uint16_t offset) const;
    bool GetBool(int32_t row, uint16_t offset) const { return GetShort(row, offset) != 0; }
    // The text at the string-area offset held by the 32-bit field.
    const char* GetString(int32_t row, uint16_t offset) const;
    UUBoxBase GetBox(int32_t row, uint16_t offset) const;
    UUPointBase GetPoint(int32_t row, uint16_t offset) const;
    // The table a reference field names: 0 is none (-1); a positive value c
    // counts c - 1 tables from table 0 of the base file, a negative value
    // counts from the negative base; 32767 tables per file number.
    MMResourceID GetScriptID(int32_t row, uint16_t offset) const;
    // The row at or after start whose 16-bit field at offset equals key,
    // skipping n matches first; -1 when there is none. n = -1 returns start.
    int32_t FindRow(int32_t start, uint16_t offset, int32_t n, int16_t key) const;

private:
    // The field's bytes, or null when it is not wholly inside its row.
    const uint8_t* Field(int32_t row, uint16_t offset, uint32_t width) const;

    MMResourceID id_ = kMMNoResource;
    // The shared data, the row layout and the file's reference fields.
    MMScriptTableInfo table_;
    uint32_t dataSize_ = 0;
};
