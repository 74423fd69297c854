#pragma once
// A random-access stream over a byte buffer of its own: reads and writes
// start at the position, writes past the end grow the buffer (a gap left by
// a seek past the end reads as zeros), and a read past the end is a short
// read (error 38) like a file's.
#include <cstdint>

#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

class UUMemoryStream : public UUStandardRandomAccessStream {
public:
    UUMemoryStream() = default;
    // A stream over a copy of n bytes of data, positioned at the start.
    UUMemoryStream(const void* data, int32_t n);
    UUMemoryStream(const UUMemoryStream&) = delete;
    UUMemoryStream& operator=(const UUMemoryStream&) = delete;

    bool Read(void* buffer, int32_t n) override;
    bool Write(const void* buffer, int32_t n) override;
    bool Seek(int64_t distance, int32_t origin, int64_t* position = nullptr) override;
    // Cuts the buffer at the current position.
    bool Truncate();
    const uint8_t* GetBytesInMemory(int64_t offset, int32_t n) override;

    // The bytes held, and their number.
    const uint8_t* GetData() const { return bytes_.Begin(); }
    int32_t GetCount() const { return bytes_.GetCount(); }
    const UUVector<uint8_t>& GetBytes() const { return bytes_; }
    int64_t GetPosition() const { return position_; }

    // Replaces the contents with a copy of n bytes; position 0, error kept.
    void Assign(const void* data, int32_t n);

private:
    UUVector<uint8_t> bytes_;
    int64_t position_ = 0;
};
