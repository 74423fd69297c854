#pragma once
// Names of resources: the file number in the high 16 bits, the index of the
// subfile within the file in the low 16 bits; -1 names nothing.
#include <cstdint>

using MMResourceID = int32_t;

inline constexpr MMResourceID kMMNoResource = -1;

inline constexpr MMResourceID MMMakeResourceID(uint16_t fileNumber, uint16_t index)
{
    return static_cast<MMResourceID>((static_cast<uint32_t>(fileNumber) << 16) | index);
}
inline constexpr uint16_t MMGetResourceFileNumber(MMResourceID id)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(id) >> 16);
}
inline constexpr uint16_t MMGetResourceIndex(MMResourceID id)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(id) & 0xFFFFu);
}
