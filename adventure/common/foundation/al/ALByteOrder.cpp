/*
 * Swaps byte order one byte at a time, so neither the alignment of the buffers nor the machine's
 * own byte order matters. The in-place functions count units, whereas the copying ones count
 * bytes.
 */
#include "foundation/al/ALByteOrder.h"

#include <cstring>

namespace {

// Reverses the four bytes at from into to (which may be from itself).
void ReverseLong(uint8_t* to, const uint8_t* from)
{
    // All four bytes are read before any is written, which lets ALSwapLongs pass the same address
    // twice: 01 02 03 04 becomes 04 03 02 01.
    const uint8_t b[4] = {from[0], from[1], from[2], from[3]};
    to[0] = b[3];
    to[1] = b[2];
    to[2] = b[1];
    to[3] = b[0];
}

} // namespace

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
    for (int32_t i = 0; i < count; ++i, p += 4)
        ReverseLong(p, p);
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
    // Only whole units pass the test: with n = 5 the units at 0 and 2 are swapped and byte 4 of
    // the destination stays untouched.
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
    for (int32_t i = 0; i + 4 <= n; i += 4)
        ReverseLong(d + i, s + i);
}
