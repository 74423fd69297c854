/*
 * Handles here are plain heap addresses: each block is one allocation with a small header in
 * front, and the handle is the address of that header. Size and lock count live in the header, so
 * the queries need no table. Locks are counted but not enforced, since freeing does not look at
 * the count.
 */
#include "mmfw/resource/MMCacheMemory.h"

#include <new>

#include "foundation/al/ALAllocator.h"

namespace {

// The block header; the data follows it, 16-byte aligned.
struct alignas(16) BlockHeader {
    std::size_t size;
    int32_t locks;
};

BlockHeader* HeaderOf(MMMemoryHandle handle)
{
    return reinterpret_cast<BlockHeader*>(handle);
}

} // namespace

MMMemoryHandle MMAllocateMemoryHandle(std::size_t bytes)
{
    // Without this test a huge size plus the header could wrap round to a small number, and the
    // block would be shorter than its recorded size.
    if (bytes > SIZE_MAX - sizeof(BlockHeader))
        return 0;
    void* raw = ALNew(sizeof(BlockHeader) + bytes, ALDefaultAllocator, false);
    if (raw == nullptr)
        return 0;
    auto* header = new (raw) BlockHeader{bytes, 0};
    return reinterpret_cast<MMMemoryHandle>(header);
}

void MMFreeMemoryHandle(MMMemoryHandle handle)
{
    if (handle == 0)
        return;
    HeaderOf(handle)->~BlockHeader();
    ALDelete(HeaderOf(handle));
}

void* MMLockMemoryHandle(MMMemoryHandle handle)
{
    if (handle == 0)
        return nullptr;
    BlockHeader* header = HeaderOf(handle);
    ++header->locks;
    return header + 1;
}

bool MMUnlockMemoryHandle(MMMemoryHandle handle)
{
    // The count stops at zero, so one unlock too many is reported and leaves the block unchanged.
    if (handle == 0 || HeaderOf(handle)->locks <= 0)
        return false;
    --HeaderOf(handle)->locks;
    return true;
}

std::size_t MMGetMemoryHandleSize(MMMemoryHandle handle)
{
    return handle != 0 ? HeaderOf(handle)->size : 0;
}

int32_t MMGetMemoryHandleLockCount(MMMemoryHandle handle)
{
    return handle != 0 ? HeaderOf(handle)->locks : 0;
}
