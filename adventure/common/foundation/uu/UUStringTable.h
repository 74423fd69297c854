#pragma once
// The program's string table: texts in the code page found by a 16-bit id.
// An id is cut to its low 16 bits before the lookup, as the system's string
// loader always did; grouped strings use id = group x 1000 + index, so group
// 375 index 0 is the id 47320.
#include <cstdint>

#include "foundation/uu/UUString.h"

// The size of the loaders' buffers unless said otherwise.
constexpr int32_t kUUStringBufferSize = 256;
// The size of the long-string loader's buffer.
constexpr int32_t kUULongStringBufferSize = 16384;

struct UUStringTableEntry {
    uint16_t id;
    const char* text;
};

struct UUStringTable {
    const UUStringTableEntry* entries;
    int32_t count;
};

// The tables of the two programs.
extern const UUStringTable UUAdventureStringTable;
extern const UUStringTable UUExploreStringTable;

// Makes table the one the loaders read (null: the adventure's, which is also
// the table in use until a program chooses). The table must outlive its use.
void UUSetStringTable(const UUStringTable* table);
const UUStringTable* UUGetStringTable();

// The 16-bit id of an id, and of a group and index.
constexpr uint16_t UUStringID(int64_t id)
{
    return static_cast<uint16_t>(static_cast<uint64_t>(id) & 0xFFFFu);
}
constexpr uint16_t UUGroupStringID(int32_t group, int32_t index)
{
    return UUStringID(static_cast<int64_t>(group) * 1000 + index);
}

// The text of an id, or null when the table has none.
const char* UUFindString(int64_t id);

// True and the text (cut on a character boundary to fit size bytes), or
// false and an empty buffer.
bool UULoadString(int64_t id, char* buffer, int32_t size = kUUStringBufferSize);
// The text, or the default (bounded copy) and false.
bool UULoadStringOrDefault(int64_t id, char* buffer, const char* defaultText, int32_t size = kUUStringBufferSize);
bool UULoadGroupString(int32_t group, int32_t index, char* buffer, int32_t size = kUUStringBufferSize);
bool UULoadGroupStringOrDefault(int32_t group, int32_t index, char* buffer, const char* defaultText,
                                int32_t size = kUUStringBufferSize);
// The text, at most 16383 bytes, into a string; an empty string and false
// when it is missing.
bool UULoadLongString(int64_t id, UUString& string);
