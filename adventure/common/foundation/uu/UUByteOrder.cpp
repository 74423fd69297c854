#include "foundation/uu/UUByteOrder.h"

#include <cstring>

void ALSwapShorts(void* values, int32_t count)
{
    auto* p = static_cast<uint8_t*>(values);
    for (int32_t i = 0; i < count; ++i, p += 2) {
        const uint8_t t = p[0];
        p[0] = p[1];
        p[1] = t;
    }
}

void ALSwapLongs(void* values, int32_t count)
{
    auto* p = static_cast<uint8_t*>(values);
    for (int32_t i = 0; i < count; ++i, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        v = UUSwap32(v);
        std::memcpy(p, &v, 4);
    }
}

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
    if (destination != source)
        std::memcpy(destination, source, 256 * sizeof(uint32_t));
}

void ALCopyBytes(void* destination, const void* source, int32_t n)
{
    // The compiler's copy already aligns the destination and moves whole
    // words.
    if (n > 0)
        std::memcpy(destination, source, static_cast<size_t>(n));
}

void ALSwapShortsCopy(void* destination, const void* source, int32_t n)
{
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i + 2 <= n; i += 2) {
        const uint8_t low = s[i];
        d[i] = s[i + 1];
        d[i + 1] = low;
    }
}

void ALSwapLongsCopy(void* destination, const void* source, int32_t n)
{
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i + 4 <= n; i += 4) {
        uint32_t v;
        std::memcpy(&v, s + i, 4);
        v = UUSwap32(v);
        std::memcpy(d + i, &v, 4);
    }
}
