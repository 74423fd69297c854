/*
 * Looks up texts by 16-bit id in one program-wide table, held in an atomic pointer that is null
 * until a program chooses. All the loaders go through UUFindString and differ in how they build
 * the id, where they put the text and what they leave when there is none.
 */
#include "foundation/uu/UUStringTable.h"

#include <atomic>

#include "foundation/uu/UUCopyString.h"

namespace {
std::atomic<const UUStringTable*> gTable{nullptr};
} // namespace

void UUSetStringTable(const UUStringTable* table)
{
    // Release here pairs with the acquire in UUGetStringTable, so a thread that sees the new
    // pointer also sees the table's contents.
    gTable.store(table, std::memory_order_release);
}

const UUStringTable* UUGetStringTable()
{
    const UUStringTable* table = gTable.load(std::memory_order_acquire);
    return table != nullptr ? table : &UUAdventureStringTable;
}

const char* UUFindString(int64_t id)
{
    const uint16_t key = UUStringID(id);
    const UUStringTable* table = UUGetStringTable();
    // The first entry with the key decides. An entry with an empty text counts as missing, so the
    // caller's default is used for it too.
    for (int32_t i = 0; i < table->count; ++i)
        if (table->entries[i].id == key)
            return table->entries[i].text[0] != '\0' ? table->entries[i].text : nullptr;
    return nullptr;
}

bool UULoadString(int64_t id, char* buffer, int32_t size)
{
    const char* text = UUFindString(id);
    // Tested before the buffer is touched, since even the empty result needs one byte.
    if (size <= 0)
        return false;
    if (text == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    UUCopyString(text, buffer, size);
    return true;
}

bool UULoadStringOrDefault(int64_t id, char* buffer, const char* defaultText, int32_t size)
{
    if (UULoadString(id, buffer, size))
        return true;
    UUCopyString(defaultText, buffer, size);
    return false;
}

bool UULoadGroupString(int32_t group, int32_t index, char* buffer, int32_t size)
{
    // Group 476 index 1 is 476001, which is cut to the id 17249.
    return UULoadString(UUGroupStringID(group, index), buffer, size);
}

bool UULoadGroupStringOrDefault(int32_t group, int32_t index, char* buffer, const char* defaultText, int32_t size)
{
    return UULoadStringOrDefault(UUGroupStringID(group, index), buffer, defaultText, size);
}

bool UULoadLongString(int64_t id, UUString& string)
{
    const char* text = UUFindString(id);
    if (text == nullptr) {
        string.Assign(nullptr, 0);
        return false;
    }
    string.Assign(text, UUWholeCharacterLength(text, kUULongStringBufferSize - 1));
    return true;
}
