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
    if (ring_ == nullptr || ringSize_ <= 0 || chunkSize_ <= 0 || file_ == nullptr || fileLock_ == nullptr ||
        baseOffset_ < 0) {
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
    if (error_.load(std::memory_order_acquire) != UUInputErrorNone)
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
    bool cut = false;
    {
        ALCriticalSectionLock holdFile(*fileLock_);
        const int64_t at = static_cast<int64_t>(baseOffset_) + fill;
        uint8_t* into = ring_ + fill % ringSize_;
        ok = file_->Seek(at, UUSeekStart) && file_->Read(into, n);
        if (!ok && file_->GetError() == UUStreamErrorShortRead) {
            // A file cut short: the bytes in front of the cut still count.
            // They are read again, and the file is left without the error
            // (the input keeps its own).
            file_->SetError(0);
            const int64_t left = file_->Seek(at, UUSeekStart) ? file_->GetRemaining() : -1;
            if (left >= 0 && left < n && (left == 0 || file_->Read(into, static_cast<int32_t>(left)))) {
                n = static_cast<int32_t>(left);
                cut = true;
                ok = true;
            } else if (file_->GetError() == 0) {
                file_->SetError(UUStreamErrorShortRead);
            }
        }
    }
    if (!ok) {
        // A failed read stops the fill; the consumer sees the error instead
        // of stale bytes.
        const int32_t fileError = file_->GetError();
        SetError(fileError != 0 ? fileError : UUInputErrorEndOfFile);
        return false;
    }
    fillPos_.store(fill + n, std::memory_order_release);
    if (cut) {
        // The consumer gets what was read, then the error.
        SetError(UUInputErrorEndOfFile);
        return false;
    }
    return true;
}

int32_t AFBufferedInputFromAsyncFile::GetError() const
{
    // Reported once the bytes read before it are used up: an input with an
    // error offers nothing more.
    const int32_t error = error_.load(std::memory_order_acquire);
    if (error != UUInputErrorNone &&
        readPos_.load(std::memory_order_acquire) < fillPos_.load(std::memory_order_acquire))
        return UUInputErrorNone;
    return error;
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
    if (error_.load(std::memory_order_acquire) != UUInputErrorNone || fill >= totalLength_)
        return INT_MAX;
    if (fill >= static_cast<int64_t>(readPos_.load(std::memory_order_acquire)) + ringSize_)
        return 250;
    return 0;
}
