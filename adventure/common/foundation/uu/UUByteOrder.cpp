/*
 * Swaps values in place through the shared byte-order helpers and copies palettes of 256 four-byte
 * entries.
 */
#include "foundation/uu/UUByteOrder.h"

#include <cstring>

#include "foundation/al/ALByteOrder.h"

void UUSwapShorts(void* values, int32_t n)
{
    ALSwapShorts(values, n);
}

void UUSwapLongs(void* values, int32_t n)
{
    ALSwapLongs(values, n);
}

void UUSwapPalette(uint32_t* palette)
{
    ALSwapLongs(palette, 256);
}

void UUCopyPalette(uint32_t* destination, const uint32_t* source)
{
    // memcpy must not be given overlapping buffers.
    if (destination != source)
        std::memcpy(destination, source, 256 * sizeof(uint32_t));
}
