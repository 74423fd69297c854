#include "foundation/uu/UUCRC32.h"

#include <atomic>

#include "foundation/al/ALAllocator.h"

namespace {
constexpr int32_t kStackBufferSize = 512;
constexpr int32_t kHeapBufferSize = 10240;
std::atomic<bool> gRefuseHeap{false};
std::atomic<int32_t> gLastBufferSize{0};
} // namespace

UUCRC32::UUCRC32()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = 0;
        for (uint32_t j = 0; j < 8; ++j)
            if ((i & (1u << j)) != 0)
                entry ^= 0x04C11DB7u << j;
        table_[i] = entry;
    }
}

uint32_t UUCRC32::Update(const void* bytes, int64_t n, uint32_t value) const
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < n; ++i)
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
