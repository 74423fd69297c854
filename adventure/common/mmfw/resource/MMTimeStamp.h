#pragma once
// The time-stamp check that ties data files to a program build. A build's
// table lists, per kind and file number, the stamp carried by the data file
// shipped with it; a file whose key is in the table must carry that stamp as
// either of its two stamps. A key not in the table is accepted.
#include <cstdint>

struct MMTimeStampEntry {
    const char* key; // "MM_TIMESTAMP_<kind>_<file number as %04X>"; null ends the table
    uint32_t stamp;
};

// Formats the key of a kind and file number into key (at least 32 bytes).
void MMFormatTimeStampKey(char* key, int32_t size, const char* kind, uint16_t fileNumber);

// True when the build's table has no entry for the key, or when its expected
// stamp equals stamp A or stamp B.
bool MMIsTimeStampAccepted(const char* kind, uint16_t fileNumber, uint32_t stampA, uint32_t stampB);

// The build's table; the default is empty (no shipped stamps are known).
// Null restores the default.
void MMSetTimeStampTable(const MMTimeStampEntry* table);
const MMTimeStampEntry* MMGetTimeStampTable();
