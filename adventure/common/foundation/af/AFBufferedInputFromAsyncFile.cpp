#include "foundation/af/AFBufferedInputFromAsyncFile.h"

#include <climits>

namespace {
int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
} // namespace

AFBufferedInputFromAsyncFile::AFBufferedInputFromAsyncFile(AFPulseTaskManager* manager, uint8_t* ring,
                                                           int32_t ringSize, int32_t chunkSize,
                                                           UURandomAccessReader* file, int32_t baseOffset,
                                                           int32_t totalLength, ALCriticalSection* fileLock,
                                                           bool prefilled)
    : ring_(ring),
      ringSize_(ringSize),
      chunkSize_(chunkSize),
      file_(file),
      baseOffset_(baseOffset),
      totalLength_(totalLength > 0 ? totalLength : 0),
      fileLock_(fileLock),
      manager_(manager)
{
    if (ring_ == nullptr || ringSize_ <= 0 || chunkSize_ <= 0 || file_ == nullptr || baseOffset_ < 0) {
        // Nothing can be read: the input reports the error instead.
        SetError(UUInputErrorInvalidData);
        ringSize_ = ringSize_ > 0 ? ringSize_ : 1;
    } else if (prefilled) {
        fillPos_.store(Min(ringSize_, totalLength_), std::memory_order_release);
    }
    if (manager_ != nullptr)
        manager_->AddTask(this);
}

AFBufferedInputFromAsyncFile::~AFBufferedInputFromAsyncFile()
{
    // An owner that deletes without Detach must not leave the task listed.
    if (GetManager() != nullptr)
        GetManager()->RemoveTask(this);
}

void AFBufferedInputFromAsyncFile::Detach()
{
    if (GetManager() != nullptr)
        GetManager()->RemoveTask(this);
}

bool AFBufferedInputFromAsyncFile::IsBigEndian() const
{
    return file_ != nullptr && file_->GetByteOrder() == UUByteOrderBigEndian;
}

void AFBufferedInputFromAsyncFile::SetError(int32_t error)
{
    int32_t expected = UUInputErrorNone;
    error_.compare_exchange_strong(expected, error, std::memory_order_acq_rel);
}

int32_t AFBufferedInputFromAsyncFile::Peek(const uint8_t** data)
{
    const int32_t read = readPos_.load(std::memory_order_acquire);
    const int32_t fill = fillPos_.load(std::memory_order_acquire);
    const int32_t offset = read % ringSize_;
    *data = ring_ + offset;
    if (fill <= read)
        return 0;
    return Min(fill - read, ringSize_ - offset);
}

void AFBufferedInputFromAsyncFile::Consume(int32_t n)
{
    const int32_t read = readPos_.load(std::memory_order_acquire);
    const int32_t fill = fillPos_.load(std::memory_order_acquire);
    if (n <= 0)
        return;
    // Never past what the ring holds.
    readPos_.store(read + Min(n, fill - read), std::memory_order_release);
    Reschedule(0);
}

int32_t AFBufferedInputFromAsyncFile::Seek(int32_t position)
{
    ALCriticalSectionLock hold(lock_);
    position = position < 0 ? 0 : Min(position, totalLength_);
    const int32_t read = readPos_.load(std::memory_order_acquire);
    const int32_t fill = fillPos_.load(std::memory_order_acquire);
    if (position < read || position >= fill) {
        // Outside the buffered window: drop the buffered bytes.
        fillPos_.store(position, std::memory_order_release);
        readPos_.store(position, std::memory_order_release);
        Reschedule(0);
    } else {
        readPos_.store(position, std::memory_order_release);
    }
    return position;
}

bool AFBufferedInputFromAsyncFile::ReadChunk()
{
    if (GetError() != UUInputErrorNone)
        return false;
    const int32_t read = readPos_.load(std::memory_order_acquire);
    const int32_t fill = fillPos_.load(std::memory_order_acquire);
    // Free space in 64 bits: near the end of a region of 2^31 bytes the read
    // position plus the ring's size does not fit in 32.
    const int64_t space = static_cast<int64_t>(read) + ringSize_ - fill;
    int32_t n = static_cast<int32_t>(space < chunkSize_ ? space : chunkSize_);
    n = Min(n, totalLength_ - fill);
    n = Min(n, ringSize_ - fill % ringSize_);
    if (n <= 0)
        return false;
    bool ok;
    {
        ALCriticalSectionLock holdFile(*fileLock_);
        ok = file_->Seek(static_cast<int64_t>(baseOffset_) + fill, UUSeekStart) &&
             file_->Read(ring_ + fill % ringSize_, n);
    }
    if (!ok) {
        // A failed or short read stops the fill; the consumer sees the error
        // instead of stale bytes.
        const int32_t fileError = file_->GetError();
        SetError(fileError != 0 ? fileError : UUInputErrorEndOfFile);
        return false;
    }
    fillPos_.store(fill + n, std::memory_order_release);
    return true;
}

void AFBufferedInputFromAsyncFile::Fill()
{
    ALCriticalSectionLock hold(lock_);
    while (ReadChunk()) {
    }
}

int32_t AFBufferedInputFromAsyncFile::Pulse()
{
    ALCriticalSectionLock hold(lock_);
    ReadChunk();
    const int32_t fill = fillPos_.load(std::memory_order_acquire);
    if (GetError() != UUInputErrorNone || fill >= totalLength_)
        return INT_MAX;
    if (fill >= static_cast<int64_t>(readPos_.load(std::memory_order_acquire)) + ringSize_)
        return 250;
    return 0;
}
