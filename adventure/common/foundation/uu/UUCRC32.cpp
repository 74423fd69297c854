#include "foundation/uu/UUCRC32.h"

#include <atomic>

#include "foundation/al/ALAllocator.h"

namespace {
constexpr int32_t kStackBufferSize = 512;
constexpr int32_t kHeapBufferSize = 10240;
std::atomic<bool> gRefuseHeap{false};
std::atomic<int32_t> gLastBufferSize{0};

constexpr uint32_t Entry(uint32_t i)
{
    uint32_t entry = 0;
    for (uint32_t j = 0; j < 8; ++j)
        if ((i & (1u << j)) != 0)
            entry ^= 0x04C11DB7u << j;
    return entry;
}

// The fold of one byte is linear in the value and the byte, so eight bytes
// fold at once: slice k holds the effect of a byte followed by k zero bytes,
// slice 0 being the table itself, and the eight lookups of a step are
// independent of each other.
struct Slices {
    uint32_t slice[8][256];
};

constexpr Slices MakeSlices()
{
    Slices s{};
    for (uint32_t i = 0; i < 256; ++i)
        s.slice[0][i] = Entry(i);
    for (int32_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t before = s.slice[k - 1][i];
            s.slice[k][i] = (before << 8) ^ s.slice[0][before >> 24];
        }
    return s;
}

constexpr Slices kSlices = MakeSlices();

inline uint32_t BigEndianWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
} // namespace

UUCRC32::UUCRC32()
{
    for (uint32_t i = 0; i < 256; ++i)
        table_[i] = Entry(i);
}

uint32_t UUCRC32::Update(const void* bytes, int64_t n, uint32_t value) const
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    const auto& s = kSlices.slice;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint32_t first = value ^ BigEndianWord(p + i);
        const uint32_t second = BigEndianWord(p + i + 4);
        value = s[7][first >> 24] ^ s[6][(first >> 16) & 0xFF] ^ s[5][(first >> 8) & 0xFF] ^ s[4][first & 0xFF] ^
                s[3][second >> 24] ^ s[2][(second >> 16) & 0xFF] ^ s[1][(second >> 8) & 0xFF] ^ s[0][second & 0xFF];
    }
    for (; i < n; ++i)
        value = (value << 8) ^ table_[(value >> 24) ^ p[i]];
    return value;
}

uint32_t UUCRC32::Update(UUReader& reader, int64_t n, uint32_t value) const
{
    if (n <= 0)
        return value;
    uint8_t stackBuffer[kStackBufferSize];
    uint8_t* buffer = stackBuffer;
    int32_t size = kStackBufferSize;
    if (n > kStackBufferSize) {
        // Ask for a large heap buffer without must-succeed, halving while it
        // stays above the stack buffer's size.
        for (int32_t want = kHeapBufferSize; want > kStackBufferSize; want /= 2) {
            void* block = gRefuseHeap.load() ? nullptr : ALNew(static_cast<size_t>(want), ALDefaultAllocator, false);
            if (block != nullptr) {
                buffer = static_cast<uint8_t*>(block);
                size = want;
                break;
            }
        }
        gLastBufferSize.store(size);
    }
    for (int64_t remaining = n; remaining > 0;) {
        const int32_t chunk = remaining < size ? static_cast<int32_t>(remaining) : size;
        // A failed read leaves nothing worth folding in; the caller sees the
        // reader's error.
        if (!reader.Read(buffer, chunk))
            break;
        value = Update(buffer, chunk, value);
        remaining -= chunk;
    }
    if (buffer != stackBuffer)
        ALDelete(buffer);
    return value;
}

void UUCRC32::SetHeapBuffersRefusedForTesting(bool refused)
{
    gRefuseHeap.store(refused);
}

int32_t UUCRC32::GetLastBufferSizeForTesting()
{
    return gLastBufferSize.load();
}
