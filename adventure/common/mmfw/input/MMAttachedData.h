#pragma once
// The byte track that travels with a sound (its lip-sync track): one byte
// per 40 ms.
#include <cstdint>

class MMAttachedData {
public:
    static constexpr int32_t kMillisecondsPerByte = 40;

    MMAttachedData() = default;
    MMAttachedData(const MMAttachedData& other);
    MMAttachedData& operator=(const MMAttachedData& other);
    ~MMAttachedData();

    // Replaces the bytes with a copy of size bytes (data read from a file:
    // the block may be refused). False, and no bytes, when size is negative,
    // bytes is null with a size, or the block cannot be had.
    bool Assign(const uint8_t* bytes, int32_t size);
    // The byte for a time in ms, as a signed value; 0 outside the track.
    int32_t GetByteAtTime(int32_t ms) const;

    int32_t GetSize() const { return size_; }
    int32_t GetUnit() const { return unit_; }
    const uint8_t* GetBytes() const { return bytes_; }

private:
    void Free();

    uint8_t* bytes_ = nullptr;
    int32_t unit_ = 1;
    int32_t size_ = 0;
};
