#pragma once
// Raw byte copies and byte swaps.
#include <bit>
#include <cstdint>

// True when the machine stores values little-endian.
constexpr bool UUMachineIsLittleEndian = std::endian::native == std::endian::little;
// The machine's byte order as a stream byte order (0 little, 1 big).
constexpr int32_t UUMachineByteOrder = UUMachineIsLittleEndian ? 0 : 1;

constexpr uint16_t UUSwap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
constexpr uint32_t UUSwap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Swap the bytes of n 16-bit or 32-bit values in place (n <= 0 does nothing).
void UUSwapShorts(void* values, int32_t n);
void UUSwapLongs(void* values, int32_t n);
// Swaps the 256 entries of a palette in place.
void UUSwapPalette(uint32_t* palette);
// Copies the 1024 bytes of a palette unless both are the same buffer.
void UUCopyPalette(uint32_t* destination, const uint32_t* source);

// Copies n bytes (n <= 0 copies nothing); the areas must not overlap.
void ALCopyBytes(void* destination, const void* source, int32_t n);
// Copy n bytes while swapping the bytes of each 16-bit (n even) or 32-bit (n
// a multiple of 4) unit; a trailing partial unit is not copied.
void ALSwapShortsCopy(void* destination, const void* source, int32_t n);
void ALSwapLongsCopy(void* destination, const void* source, int32_t n);
// Swap count 16-bit or 32-bit units in place.
void ALSwapShorts(void* values, int32_t count);
void ALSwapLongs(void* values, int32_t count);
