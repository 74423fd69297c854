#pragma once
// Physical sound channels: one platform sound buffer each, under the
// channel's own lock. A permanent channel plays its source from a ring of
// about 1500 ms; a streamed channel keeps that ring filled from its source
// with a refill task on the streaming pulse-task manager, every 100 ms.
//
// The buffer is touched on the stage thread and, for streamed channels, on
// the streaming pulse thread; both hold the channel's lock for every buffer
// call and ring update. Lock order: the channel's lock, then the manager's
// task list (adding a refill task). A refill task is never removed while the
// channel's lock is held: its pulse may be waiting for that lock, and
// removing a task waits for its pulse.
#include <cstdint>

#include "foundation/af/AFPulseTask.h"
#include "foundation/al/ALAllocator.h"
#include "foundation/al/win/ALCriticalSection.h"

class MMLogicalSoundChannel;
class MMSoundSource;
class OSSoundBuffer;

class MMPhysicalSoundChannel : public ALObject {
public:
    MMPhysicalSoundChannel(MMLogicalSoundChannel* logical, uint32_t format);
    // Releases the buffer.
    virtual ~MMPhysicalSoundChannel();
    MMPhysicalSoundChannel(const MMPhysicalSoundChannel&) = delete;
    MMPhysicalSoundChannel& operator=(const MMPhysicalSoundChannel&) = delete;

    // Plays from a byte offset of the buffer (unless paused: then only the
    // cursor moves), looping when IsLooping.
    virtual void Play(int64_t offset);
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();
    // Rate 16.16 (0x10000 normal), volume 0 to 1024, pan -1024 to 1024.
    virtual void ApplyRate(int32_t rate);
    virtual void ApplyVolume(int32_t volume);
    virtual void ApplyPan(int32_t pan);
    // Makes the buffer; false when it cannot be had.
    virtual bool CreateBuffer() = 0;
    // Before the buffer is released; without the channel's lock.
    virtual void OnRelease() {}
    // The logical channel plays with its loop flag.
    virtual bool IsLooping() const;

    // OnRelease, then the buffer goes.
    void Release();
    // Not paused, and the buffer has stopped (by itself or by Stop).
    bool IsStopped();
    bool HasBuffer() const { return hasBuffer_; }
    bool IsPaused() const { return paused_; }
    uint32_t GetFormat() const { return format_; }
    MMLogicalSoundChannel* GetLogicalChannel() const { return logical_; }

    // The platform's levels: hundredths of a decibel for a volume (0 gives
    // -10000, else 1000 x log2(volume / 1024), at least -10000) and for a pan
    // (1000 x log2(1 + p) for p = pan / 1024 above 0.0001, -1000 x log2(1 -
    // p) below -0.0001, else 0), and the frequency of a rate (multiple x
    // 11025 x rate / 65536, rounded).
    static int32_t VolumeToHundredths(int32_t volume);
    static int32_t PanToHundredths(int32_t pan);
    static uint32_t RateToFrequency(uint32_t format, int32_t rate);

protected:
    // A buffer of bytes in the channel's format from the sound manager.
    bool MakeBuffer(uint32_t bytes);
    OSSoundBuffer* GetBuffer() const { return buffer_; }
    ALCriticalSection& GetLock() { return lock_; }

private:
    MMLogicalSoundChannel* logical_;
    uint32_t format_;
    bool hasBuffer_ = false;
    ALCriticalSection lock_;
    OSSoundBuffer* buffer_ = nullptr;
    bool looping_ = false;
    bool paused_ = false;
};

// A ring of 1500 ms filled from a source (not owned) when it starts playing.
class MMPermanentPhysicalSoundChannel : public MMPhysicalSoundChannel {
public:
    enum FillState : int32_t {
        kFillNotStarted = 0,
        kFillStreaming = 1,
        kFillSourceEnded = 2,
        kFillDraining = 3,
    };

    MMPermanentPhysicalSoundChannel(MMLogicalSoundChannel* logical, MMSoundSource* source);
    ~MMPermanentPhysicalSoundChannel() override = default;

    // Fills the whole ring from the source, waiting for data, and plays from
    // its start (the offset is the source's business).
    void Play(int64_t offset) override;
    void Stop() override;
    bool CreateBuffer() override;
    // The ring loops.
    bool IsLooping() const override { return true; }

    // Under the lock: writes the source's next bytes from the write position
    // up to position upTo; true when every byte asked for was read.
    bool Refill(uint32_t upTo, bool wait);
    // Under the lock: silence from the write position up to upTo.
    void FillWithSilence(uint32_t upTo);

    MMSoundSource* GetSource() const { return source_; }
    uint32_t GetRingSize() const { return ringSize_; }
    int32_t GetFillState() const { return fillState_; }
    uint32_t GetWritePosition() const { return write_; }
    uint32_t GetEndPosition() const { return end_; }

protected:
    void SetFillState(int32_t state) { fillState_ = state; }
    void SetWritePosition(uint32_t position) { write_ = position; }
    void SetEndPosition(uint32_t position) { end_ = position; }
    // Locks n bytes from the write position and hands them to fill(bytes,
    // n), which returns how many it wrote; the write position moves on by
    // that many. False when the lock fails.
    template <class Fill>
    bool WriteRegion(uint32_t n, Fill fill);

private:
    MMSoundSource* source_;
    uint32_t ringSize_;
    int32_t fillState_ = kFillNotStarted;
    uint32_t write_ = 0;
    uint32_t end_ = 0;
};

class MMStreamedPhysicalSoundChannel;

// The refill task of a streamed channel.
class WinMMStreamedPhysicalSoundChannelTask : public AFPulseTask {
public:
    explicit WinMMStreamedPhysicalSoundChannelTask(MMStreamedPhysicalSoundChannel* channel) : channel_(channel) {}
    int32_t Pulse() override;

private:
    MMStreamedPhysicalSoundChannel* channel_;
};

// A ring kept filled from the source while it plays.
class MMStreamedPhysicalSoundChannel : public MMPermanentPhysicalSoundChannel {
public:
    static constexpr int32_t kRefillInterval = 100;

    MMStreamedPhysicalSoundChannel(MMLogicalSoundChannel* logical, MMSoundSource* source);
    // Removes the refill task, then releases the buffer.
    ~MMStreamedPhysicalSoundChannel() override;

    // Moves the source to the offset (an offset past its end wraps around),
    // fills the ring, plays, and starts a new refill task.
    void Play(int64_t offset) override;
    // Without a streaming pulse-task manager nothing would refill the ring:
    // no buffer then.
    bool CreateBuffer() override;
    // Removes the refill task from its manager and deletes it.
    void OnRelease() override;
    // On the refill task's thread: one refill step under the lock; returns
    // the milliseconds until the next.
    int32_t Pulse();

    bool HasRefillTask() const { return task_ != nullptr; }

private:
    void RemoveRefillTask();
    // Moves the source to offset bytes, wrapping past its end.
    void SeekSource(int64_t offset);

    WinMMStreamedPhysicalSoundChannelTask* task_ = nullptr;
};
