#pragma once
// A region of a resource file read ahead into a ring buffer by a pulse task,
// offered to one consumer as a buffered input.
//
// The consumer (Peek, Consume, Seek, Fill) and the pulse worker share the
// ring: readPos is written by the consumer only, fillPos grows on the worker
// (and on a synchronous Fill) and is reset only by Seek; both are atomic, so
// Peek and Consume need no lock. Chunk reads, Seek and Fill hold the input's
// own lock; each seek-and-read pair also holds the lock of the shared file.
#include <atomic>
#include <cstdint>

#include "foundation/af/AFPulseTask.h"
#include "foundation/al/win/ALCriticalSection.h"
#include "foundation/uu/UUBufferedInput.h"
#include "foundation/uu/UUStream.h"

class AFBufferedInputFromAsyncFile : public UUBufferedInput, public AFPulseTask {
public:
    using UUBufferedInput::operator new;
    using UUBufferedInput::operator delete;

    // ring (ringSize bytes) is not owned; the file and its lock are shared
    // with the loader (without a ring, file or lock the input reports error
    // 13 and reads nothing). prefilled: the caller has read the region's
    // start into the ring already. The task is added to the manager, so it
    // is pulsed at once.
    AFBufferedInputFromAsyncFile(AFPulseTaskManager* manager, uint8_t* ring, int32_t ringSize, int32_t chunkSize,
                                 UURandomAccessReader* file, int32_t baseOffset, int32_t totalLength,
                                 ALCriticalSection* fileLock, bool prefilled);
    ~AFBufferedInputFromAsyncFile() override;

    // Removes the pulse task, waiting until it is not being pulsed.
    void Detach() override;

    bool IsBigEndian() const override;
    bool AtEnd() const override { return readPos_.load(std::memory_order_acquire) >= totalLength_; }
    int32_t GetPosition() const override { return readPos_.load(std::memory_order_acquire); }
    int32_t Seek(int32_t position) override;
    // Reads chunks now until the ring is full, the region is read or a read
    // fails.
    void Fill() override;
    int32_t Peek(const uint8_t** data) override;
    void Consume(int32_t n) override;
    // The first error met; reported once the bytes read before it have been
    // consumed (a cut file offers the bytes in front of the cut first).
    int32_t GetError() const override;

    // One chunk; INT_MAX when the region is read (or a read failed), 250 when
    // the ring is full, else 0.
    int32_t Pulse() override;

    int32_t GetFillPosition() const { return fillPos_.load(std::memory_order_acquire); }

private:
    // Reads one chunk under lock_; false when nothing more can be read now
    // (the ring is full, the region read, or a read failed). A chunk that
    // runs past the end of the file brings the bytes up to the end and sets
    // error 38.
    bool ReadChunk();
    void SetError(int32_t error);

    uint8_t* ring_;
    int32_t ringSize_;
    int32_t chunkSize_;
    UURandomAccessReader* file_;
    int32_t baseOffset_;
    int32_t totalLength_;
    std::atomic<int32_t> readPos_{0};
    std::atomic<int32_t> fillPos_{0};
    ALCriticalSection* fileLock_;
    ALCriticalSection lock_;
    AFPulseTaskManager* manager_;
    std::atomic<int32_t> error_{UUInputErrorNone};
};
