#pragma once
// The sound device: an output (primary) format and secondary buffers of
// sample bytes that a mixer sums into that output.
//
// A buffer is a ring of bytes in its own format. While it plays, the mixer
// takes its frames from the play cursor on, converts them from the buffer's
// frequency to the output rate, applies its volume and pan and adds them to
// the output with saturation. A looping buffer wraps around its end; any
// other stops there. The owner writes into the ring through a lock of one or
// two regions (two when the range wraps past the end). The mixer never reads
// a locked region: bytes being written play as silence.
//
// Where the output goes is chosen when the device is opened: an SDL audio
// device fed from SDL's own thread, the headless sink of the tests
// (headless/OSHeadlessSound.h), or nothing. Without an audio device the
// buffers still play, into nothing, on the platform clock: their cursors
// move and they stop at their end as a listener's would.
//
// Every call is safe from any thread. The mixer's lock is held only for
// short bookkeeping and copies, never while the owner fills a locked region.
#include <cstdint>

struct OSSoundFormat {
    int32_t rate = 22050; // frames per second
    int32_t channels = 2; // 1 or 2
    int32_t bitsPerSample = 16; // 8 (unsigned) or 16 (signed, machine order)

    int32_t BytesPerFrame() const { return channels * (bitsPerSample / 8); }
    // Channels 1 or 2, 8 or 16 bits, a rate the buffers accept.
    bool IsValid() const;
};

// Status bits.
inline constexpr uint32_t OS_SOUND_STATUS_PLAYING = 0x1;
inline constexpr uint32_t OS_SOUND_STATUS_LOOPING = 0x4;

// Volume in hundredths of a decibel: 0 is the sound as stored, -10000 silence.
inline constexpr int32_t OS_SOUND_VOLUME_MAX = 0;
inline constexpr int32_t OS_SOUND_VOLUME_MIN = -10000;
// Pan in hundredths of a decibel taken off the other side: -10000 only the
// left channel, 10000 only the right, 0 both at full level.
inline constexpr int32_t OS_SOUND_PAN_LEFT = -10000;
inline constexpr int32_t OS_SOUND_PAN_RIGHT = 10000;
// Frequencies a buffer plays at; 0 asks for the buffer format's own rate.
inline constexpr uint32_t OS_SOUND_FREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t OS_SOUND_FREQUENCY_MIN = 100;
inline constexpr uint32_t OS_SOUND_FREQUENCY_MAX = 200000;
// The largest buffer.
inline constexpr uint32_t OS_SOUND_BUFFER_MAX_BYTES = 0x0FFFFFFF;

class OSSoundBuffer {
public:
    virtual ~OSSoundBuffer() = default;

    virtual OSSoundFormat GetFormat() const = 0;
    virtual uint32_t GetSize() const = 0;

    // Locks bytes from offset for writing: the first region up to the ring's
    // end, the second (null, 0 when none) from the ring's start. False when
    // bytes is 0 or above the size, offset is not inside the ring, or the
    // buffer is locked already.
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                      uint32_t* secondBytes) = 0;
    // Ends the lock; false when the buffer was not locked.
    virtual bool Unlock() = 0;

    // Plays from the play cursor; looping wraps around the end.
    virtual bool Play(bool looping) = 0;
    // Stops, keeping the play cursor.
    virtual bool Stop() = 0;
    virtual uint32_t GetStatus() = 0;
    // The play cursor (the next byte the mixer takes) and the write cursor
    // (the first byte that is safe to write, the same here: the mixer reads
    // what it plays when it plays it).
    virtual bool GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    // Moves the play cursor (down to a whole frame); false outside the ring.
    virtual bool SetCurrentPosition(uint32_t position) = 0;

    // False, and nothing changed, outside [OS_SOUND_FREQUENCY_MIN,
    // OS_SOUND_FREQUENCY_MAX] (0 aside).
    virtual bool SetFrequency(uint32_t frequency) = 0;
    virtual uint32_t GetFrequency() = 0;
    // False outside [OS_SOUND_VOLUME_MIN, OS_SOUND_VOLUME_MAX].
    virtual bool SetVolume(int32_t hundredths) = 0;
    virtual int32_t GetVolume() = 0;
    // False outside [OS_SOUND_PAN_LEFT, OS_SOUND_PAN_RIGHT].
    virtual bool SetPan(int32_t hundredths) = 0;
    virtual int32_t GetPan() = 0;
};

class OSSoundDevice {
public:
    // Ends the output. Buffers still open stay usable but play into nothing
    // and no longer move.
    virtual ~OSSoundDevice() = default;

    // The output format (the mixer always mixes 16-bit samples; an 8-bit
    // request is taken as 16-bit). False for a format that is not valid.
    virtual bool SetPrimaryFormat(const OSSoundFormat& format) = 0;
    virtual OSSoundFormat GetPrimaryFormat() const = 0;
    // A silent, stopped buffer of bytes in format, play cursor 0; null for a
    // format that is not valid, a size of 0 or above the largest, or when the
    // memory cannot be had.
    virtual OSSoundBuffer* CreateBuffer(const OSSoundFormat& format, uint32_t bytes) = 0;
    // "sdl", "headless" or "none".
    virtual const char* GetOutputName() const = 0;
};

// Opens a device: into the installed headless sink when there is one; else,
// unless the program runs headless (OS_HEADLESS_ENVIRONMENT_VARIABLE), an SDL
// audio device; else, or when SDL has no audio device, into nothing: no sound
// device means silence, not failure. Null only when memory is short.
OSSoundDevice* OSOpenSoundDevice();

// The sound conversions of the mixer, for tests: the gain of a level in
// hundredths of a decibel as a fraction of 32768 (0 dB is exactly 32768),
// and the left and right gains of a volume and a pan.
int32_t OSSoundGainQ15(int32_t hundredths);
void OSSoundChannelGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right);
