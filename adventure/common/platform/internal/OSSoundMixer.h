#pragma once
// The mixer behind the sound device: the buffers of one device and the sum
// of the playing ones in the output format.
//
// Buffers that play at the output rate are added to the output as they are.
// The others are gathered by frequency: the buffers of one frequency are
// summed at that frequency, with their levels applied, and the sum goes
// through one resampler of that frequency into the output. Resampling is
// linear, so this is the sum of the resampled buffers, at the cost of one
// resampler per frequency instead of one per buffer.
//
// One lock guards the mixer and every buffer's state. It is held for
// bookkeeping and while a mix copies and converts the frames it takes, never
// while an owner writes into a locked region. Lock order: the list of
// clock-driven mixers, then a mixer's lock, then the headless sink's lock.
//
// Two kinds of drive: an SDL audio device pulls frames from SDL's thread
// (Mix); otherwise the mixer is clock-driven and catches up with the platform
// clock whenever a buffer is touched or the sink asks, into the sink when
// there is one, else by moving the cursors only.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/OSSound.h"

class OSHeadlessSoundSink;
class OSSoundMixerBuffer;

class OSSoundMixer : public std::enable_shared_from_this<OSSoundMixer> {
public:
    static constexpr int32_t kChunkFrames = 1024;
    // The most input frames a resampling pass takes.
    static constexpr int32_t kInputFrames = 4096;

    OSSoundMixer();
    ~OSSoundMixer();
    OSSoundMixer(const OSSoundMixer&) = delete;
    OSSoundMixer& operator=(const OSSoundMixer&) = delete;

    // Fills frames of output (interleaved 16-bit in the output format) with
    // the sum of the playing buffers, moving their cursors. Takes the lock.
    void Mix(int16_t* out, int32_t frames);

    // Clock drive: from now on the mixer catches up on the clock, into sink
    // (when not null). Under the lock.
    void StartClockDriveLocked(OSHeadlessSoundSink* sink);
    void StopClockDriveLocked();
    bool IsClockDrivenLocked() const { return clockDriven_; }
    // Mixes (or, without a sink, skips) what fell due up to now.
    void CatchUpLocked();

    void SetOutputFormatLocked(const OSSoundFormat& format);
    const OSSoundFormat& GetOutputFormatLocked() const { return output_; }

    void AddLocked(OSSoundMixerBuffer* buffer);
    void RemoveLocked(OSSoundMixerBuffer* buffer);

    std::mutex& Mutex() { return mutex_; }

private:
    // The buffers of one frequency other than the output rate.
    struct Group {
        uint32_t frequency = 0;
        struct soxr* resampler = nullptr;
        // Input frames given since the last buffer of the group stopped.
        int64_t quietFrames = 0;
        bool playing = false;
    };

    void MixLocked(int16_t* out, int32_t frames);
    // Adds the resampled groups to sum_ for frames of output.
    void MixGroupsLocked(int32_t frames);
    void MixGroupLocked(Group& group, int32_t frames);
    void SkipLocked(int64_t frames);
    // Where the clock drive stands at the clock reading now.
    void RebaseLocked(uint32_t now);
    Group* FindGroupLocked(uint32_t frequency);
    void DropGroupsLocked();

    std::mutex mutex_;
    OSSoundFormat output_;
    std::vector<OSSoundMixerBuffer*> buffers_;
    std::vector<int32_t> sum_;
    std::vector<int16_t> chunk_;
    std::vector<Group> groups_;
    std::vector<float> groupIn_;
    std::vector<float> groupOut_;
    bool clockDriven_ = false;
    OSHeadlessSoundSink* sink_ = nullptr;
    // The clock reading of the last catch-up, the part of a frame left over
    // from it (in 1/1000 frames), and the frame the next catch-up starts at
    // (a frame of the sink's timeline when there is a sink).
    uint32_t lastClock_ = 0;
    int64_t units_ = 0;
    int64_t framesDone_ = 0;
};

// A buffer of the mixer. Its state is guarded by the mixer's lock.
class OSSoundMixerBuffer final : public OSSoundBuffer {
public:
    // Null when the memory cannot be had.
    static OSSoundMixerBuffer* Create(std::shared_ptr<OSSoundMixer> mixer, const OSSoundFormat& format,
                                      uint32_t bytes);
    ~OSSoundMixerBuffer() override;

    OSSoundFormat GetFormat() const override { return format_; }
    uint32_t GetSize() const override { return size_; }
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes) override;
    bool Unlock() override;
    bool Play(bool looping) override;
    bool Stop() override;
    uint32_t GetStatus() override;
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    bool SetCurrentPosition(uint32_t position) override;
    bool SetFrequency(uint32_t frequency) override;
    uint32_t GetFrequency() override;
    bool SetVolume(int32_t hundredths) override;
    int32_t GetVolume() override;
    bool SetPan(int32_t hundredths) override;
    int32_t GetPan() override;

    // Under the mixer's lock.
    bool IsPlayingLocked() const { return playing_; }
    uint32_t GetFrequencyLocked() const { return frequency_; }
    // At the output rate: adds the next frames, with the buffer's levels,
    // into sum (interleaved in the output's channels) and moves the cursor.
    void MixDirectLocked(int32_t* sum, int32_t frames, const OSSoundFormat& output);
    // At its own frequency: adds the next frames (silence past the end of a
    // buffer that does not loop), with its levels, into sum (interleaved in
    // the output's channels), leaving the cursor where it is.
    void AccumulateLocked(float* sum, int32_t frames, const OSSoundFormat& output);
    // Moves the cursor by frames; a buffer that does not loop stops at its
    // end (cursor 0).
    void AdvanceLocked(int64_t frames);
    // Moves the cursor as frames of output would, without mixing.
    void SkipLocked(int64_t frames, const OSSoundFormat& output);

private:
    OSSoundMixerBuffer(std::shared_ptr<OSSoundMixer> mixer, const OSSoundFormat& format, uint32_t bytes,
                       uint8_t* data);

    // Takes the lock and catches the mixer up with the clock.
    class Access;

    // Copies up to count frames from the cursor into converted_ (16-bit, the
    // buffer's channels) without moving it; locked bytes read as silence.
    // Returns the frames copied (fewer only at the end of a buffer that
    // does not loop).
    int32_t PeekFramesLocked(int32_t count);
    // Whether bytes [offset, offset + n) of the ring (no wrap) touch the
    // locked region.
    bool OverlapsLockLocked(uint32_t offset, uint32_t n) const;
    bool IsLockedByteLocked(uint32_t offset) const;
    void ConvertLocked(uint32_t offset, uint32_t frames, int16_t* out) const;
    void UpdateGainsLocked();

    std::shared_ptr<OSSoundMixer> mixer_;
    OSSoundFormat format_;
    uint32_t size_;
    uint32_t frameBytes_;
    // The ring: the whole frames of the buffer.
    uint32_t ringBytes_;
    std::unique_ptr<uint8_t[]> data_;

    uint32_t play_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    uint32_t frequency_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    // Q15 gains: 32768 passes a sample unchanged.
    int32_t gainLeft_ = 32768;
    int32_t gainRight_ = 32768;
    int32_t gainMono_ = 32768;
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
    uint32_t lockBytes_ = 0;
    std::vector<int16_t> converted_;
    // Skipping without mixing: source frames owed, in units of 1 / output rate.
    uint64_t skipRemainder_ = 0;
};

// Keeps the list of clock-driven mixers that the headless sink catches up.
void OSRegisterClockMixer(const std::shared_ptr<OSSoundMixer>& mixer);
void OSUnregisterClockMixer(const OSSoundMixer* mixer);
// Catches up every registered mixer.
void OSCatchUpClockMixers();

// SDL output (sdl/OSSdlSound.cpp): opens an SDL audio device in format that
// pulls from mixer on SDL's audio thread; null when SDL has no audio device.
struct OSSdlSoundOutput;
OSSdlSoundOutput* OSSdlOpenSoundOutput(const OSSoundFormat& format, const std::shared_ptr<OSSoundMixer>& mixer);
// Closes it; when it returns, the callback no longer runs.
void OSSdlCloseSoundOutput(OSSdlSoundOutput* output);
