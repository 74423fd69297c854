/*
 * Keeps an owned block of bytes and reads it back by time. Assign and both copy operations
 * allocate a new block, so no two objects share one, and Free brings an object back to its empty
 * state.
 */
#include "mmfw/input/MMAttachedData.h"

#include <cstring>

#include "foundation/al/ALAllocator.h"

MMAttachedData::MMAttachedData(const MMAttachedData& other) : unit_(other.unit_)
{
    // The block was had once at this size, so the copy must succeed.
    if (other.size_ > 0) {
        bytes_ = static_cast<uint8_t*>(ALNew(static_cast<std::size_t>(other.size_), ALApplicationAllocator.load(std::memory_order_relaxed), true));
        std::memcpy(bytes_, other.bytes_, static_cast<std::size_t>(other.size_));
        size_ = other.size_;
    }
}

MMAttachedData& MMAttachedData::operator=(const MMAttachedData& other)
{
    if (this != &other) {
        // The new block is made before the old one is freed. Its pointer is then taken over and
        // cleared in the copy, whose destructor would otherwise free the bytes now held here.
        MMAttachedData copy(other);
        Free();
        bytes_ = copy.bytes_;
        size_ = copy.size_;
        unit_ = copy.unit_;
        copy.bytes_ = nullptr;
        copy.size_ = 0;
    }
    return *this;
}

MMAttachedData::~MMAttachedData() { Free(); }

void MMAttachedData::Free()
{
    ALDelete(bytes_);
    bytes_ = nullptr;
    size_ = 0;
}

bool MMAttachedData::Assign(const uint8_t* bytes, int32_t size)
{
    Free();
    if (size < 0 || (size > 0 && bytes == nullptr))
        return false;
    if (size == 0)
        return true;
    bytes_ = static_cast<uint8_t*>(ALNew(static_cast<std::size_t>(size), ALApplicationAllocator.load(std::memory_order_relaxed), false));
    if (bytes_ == nullptr)
        return false;
    std::memcpy(bytes_, bytes, static_cast<std::size_t>(size));
    size_ = size;
    return true;
}

int32_t MMAttachedData::GetByteAtTime(int32_t ms) const
{
    // 85 ms gives index 2. Times from -39 to -1 truncate to index 0 and read the first byte, while
    // -40 gives -1 and returns 0.
    const int32_t index = ms / kMillisecondsPerByte; // truncates towards zero
    if (index < 0 || index >= size_)
        return 0;
    return static_cast<int8_t>(bytes_[index]);
}
