/*
 * Serves reads, writes and seeks from one growable byte vector and one position. The stream
 * operations do nothing once the base class holds an error, and their failures go through Fail, so
 * one failure stops later calls as well. The position stays between 0 and INT32_MAX but may lie
 * past the last byte; only a write there grows the vector.
 */
#include "foundation/uu/UUMemoryStream.h"

#include <cstring>

#include "platform/OSError.h"

UUMemoryStream::UUMemoryStream(const void* data, int32_t n)
{
    Assign(data, n);
}

void UUMemoryStream::Assign(const void* data, int32_t n)
{
    bytes_.Clear();
    if (n > 0) {
        bytes_.Resize(n);
        std::memcpy(bytes_.Begin(), data, static_cast<size_t>(n));
    }
    position_ = 0;
}

bool UUMemoryStream::Read(void* buffer, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0)
        return Fail(UUStreamErrorBadParameter);
    // A seek may have left the position past the end, where nothing is available: 10 bytes with
    // the position at 14 give 0, not -4.
    const int64_t available = position_ < bytes_.GetCount() ? bytes_.GetCount() - position_ : 0;
    if (available < n) {
        // A file hands out what is left before it reports the short read.
        if (available > 0)
            std::memcpy(buffer, bytes_.Begin() + position_, static_cast<size_t>(available));
        position_ += available;
        return Fail(UUStreamErrorShortRead);
    }
    if (n > 0)
        std::memcpy(buffer, bytes_.Begin() + position_, static_cast<size_t>(n));
    position_ += n;
    return true;
}

bool UUMemoryStream::Write(const void* buffer, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0)
        return Fail(UUStreamErrorBadParameter);
    // Added in 64 bits so that the limit test sees the true end before it is narrowed to the
    // vector's 32-bit count.
    const int64_t end = position_ + n;
    if (end > INT32_MAX)
        return Fail(OSErrorDiskFull);
    if (end > bytes_.GetCount())
        bytes_.Resize(static_cast<int32_t>(end));
    if (n > 0)
        std::memcpy(bytes_.Begin() + position_, buffer, static_cast<size_t>(n));
    position_ = end;
    return true;
}

bool UUMemoryStream::Seek(int64_t distance, int32_t origin, int64_t* position)
{
    if (position != nullptr)
        *position = -1;
    if (GetError() != 0)
        return false;
    int64_t base;
    switch (origin) {
    case UUSeekStart:
        base = 0;
        break;
    case UUSeekCurrent:
        base = position_;
        break;
    case UUSeekEnd:
        base = bytes_.GetCount();
        break;
    default:
        return Fail(OSErrorInvalidParameter);
    }
    // base is never negative, so neither base + distance for a negative distance nor INT32_MAX -
    // base can overflow.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && distance > INT32_MAX - base))
        return Fail(distance < 0 ? OSErrorNegativeSeek : OSErrorInvalidParameter);
    position_ = base + distance;
    if (position != nullptr)
        *position = position_;
    return true;
}

bool UUMemoryStream::Truncate()
{
    if (GetError() != 0)
        return false;
    if (position_ < bytes_.GetCount())
        bytes_.Resize(static_cast<int32_t>(position_));
    return true;
}

const uint8_t* UUMemoryStream::GetBytesInMemory(int64_t offset, int32_t n)
{
    // An offset equal to the count passes only with n = 0. A later Write, Truncate or Assign may
    // make the returned pointer stale.
    if (offset < 0 || n < 0 || offset > bytes_.GetCount() || n > bytes_.GetCount() - offset)
        return nullptr;
    return bytes_.Begin() + offset;
}
