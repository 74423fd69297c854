#pragma once
// Byte order: the machine's, swaps of single values and of buffers, and
// words read and written in a given order whatever the machine's. The raw
// copies and swaps of units these build on are in foundation/al/ALByteOrder.h.
#include <bit>
#include <cstdint>

// True when the machine stores values little-endian.
constexpr bool kUUMachineIsLittleEndian = std::endian::native == std::endian::little;
// The machine's byte order as a stream byte order (0 little, 1 big).
constexpr int32_t kUUMachineByteOrder = kUUMachineIsLittleEndian ? 0 : 1;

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

// Little-endian and big-endian words at bytes, whatever the machine's order.
constexpr uint16_t UULoadLittle16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
constexpr uint32_t UULoadLittle32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
constexpr uint32_t UULoadBig32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}
constexpr void UUStoreLittle16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
