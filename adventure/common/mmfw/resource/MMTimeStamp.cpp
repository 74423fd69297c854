/*
 * Builds a text key from kind and file number and lets the first table entry with that key decide
 * whether a file's stamps pass.
 */
#include "mmfw/resource/MMTimeStamp.h"

#include <cstdio>
#include <cstring>

namespace {

// No data-file stamps are listed for either program, so every file passes.
const MMTimeStampEntry kEmptyTable[] = {{nullptr, 0}};

const MMTimeStampEntry* gTable = kEmptyTable;

} // namespace

void MMFormatTimeStampKey(char* key, int32_t size, const char* kind, uint16_t fileNumber)
{
    if (key == nullptr || size <= 0)
        return;
    std::snprintf(key, static_cast<std::size_t>(size), "%s_%s_%04X", "MM_TIMESTAMP", kind != nullptr ? kind : "",
                  static_cast<unsigned>(fileNumber));
}

bool MMIsTimeStampAccepted(const char* kind, uint16_t fileNumber, uint32_t stampA, uint32_t stampB)
{
    // Kind MMP and file 0x12 give MM_TIMESTAMP_MMP_0012, 21 characters and a NUL, which fits in 32
    // bytes.
    char key[32];
    MMFormatTimeStampKey(key, sizeof key, kind, fileNumber);
    for (const MMTimeStampEntry* entry = gTable; entry->key != nullptr; ++entry) {
        if (std::strcmp(entry->key, key) == 0)
            return entry->stamp == stampA || entry->stamp == stampB;
    }
    return true;
}

void MMSetTimeStampTable(const MMTimeStampEntry* table)
{
    // Only the pointer is kept, so the table must stay alive while in use and end with a null key.
    gTable = table != nullptr ? table : kEmptyTable;
}

const MMTimeStampEntry* MMGetTimeStampTable()
{
    return gTable;
}
