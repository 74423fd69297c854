#pragma once
// Raw byte copies, and copies and swaps of 16-bit and 32-bit units.
#include <cstdint>

// Copies n bytes (n <= 0 copies nothing); the areas must not overlap.
void ALCopyBytes(void* destination, const void* source, int32_t n);
// Copy n bytes while swapping the bytes of each 16-bit (n even) or 32-bit (n
// a multiple of 4) unit; a trailing partial unit is not copied.
void ALSwapShortsCopy(void* destination, const void* source, int32_t n);
void ALSwapLongsCopy(void* destination, const void* source, int32_t n);
// Swap count 16-bit or 32-bit units in place.
void ALSwapShorts(void* values, int32_t count);
void ALSwapLongs(void* values, int32_t count);
