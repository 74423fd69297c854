#pragma once
// The table checksum that save files and resource files carry. Entry i of
// the table is the exclusive-or, over every bit j set in i, of
// (0x04C11DB7 << j) cut to 32 bits; there is no reduction between the
// shifts, so it is not the common CRC-32 beyond entry 63. A run starts at 0
// and has no final inversion.
#include <cstdint>

#include "foundation/uu/UUStream.h"

class UUCRC32 {
public:
    UUCRC32();

    // Reads n bytes from the reader and folds each byte b into value:
    // value = (value << 8) ^ table[(value >> 24) ^ b]. Returns the new value.
    // Read errors are not checked here: callers test the reader afterwards.
    uint32_t Update(UUReader& reader, int64_t n, uint32_t value) const;
    // Folds n bytes of memory into value.
    uint32_t Update(const void* bytes, int64_t n, uint32_t value) const;

    uint32_t GetEntry(int32_t i) const { return table_[i & 0xFF]; }

    // For tests: makes every heap buffer request of Update fail, so the
    // stack buffer is used.
    static void SetHeapBuffersRefusedForTesting(bool refused);
    // The size of the buffer the last Update of more than 512 bytes read
    // through.
    static int32_t GetLastBufferSizeForTesting();

private:
    uint32_t table_[256];
};
