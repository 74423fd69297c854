#pragma once
// The sound format word, shared by sound files, sources and channels: bits
// 0-2 the rate as a multiple of 11025 Hz (1, 2 or 4), bit 3 16-bit samples
// (else 8-bit), bit 4 stereo. And the sizes and times worked out from it.
#include <cstdint>

#include "platform/OSSound.h"

enum MMSoundFormatBits : uint32_t {
    kMMSoundRateMask = 0x07,
    kMMSound16Bit = 0x08,
    kMMSoundStereo = 0x10,
};

// 22050 Hz, 16-bit, mono: the format until the program sets its own.
inline constexpr uint32_t kMMDefaultSoundFormat = 2 | kMMSound16Bit;

inline constexpr int32_t MMSoundRateMultiple(uint32_t format)
{
    return static_cast<int32_t>(format & kMMSoundRateMask);
}
inline constexpr int32_t MMSoundRate(uint32_t format)
{
    return MMSoundRateMultiple(format) * 11025;
}
inline constexpr int32_t MMSoundChannels(uint32_t format)
{
    return (format & kMMSoundStereo) != 0 ? 2 : 1;
}
inline constexpr int32_t MMSoundBytesPerFrame(uint32_t format)
{
    return MMSoundChannels(format) * ((format & kMMSound16Bit) != 0 ? 2 : 1);
}
// floor(bytes per frame x multiple x 11025 / 25): the bytes of 40 ms.
inline constexpr int64_t MMSoundBytesPer40ms(uint32_t format)
{
    return static_cast<int64_t>(MMSoundBytesPerFrame(format)) * MMSoundRateMultiple(format) * 11025 / 25;
}

// The smallest multiple of 4096 not below bytes.
inline constexpr int64_t MMRoundUpTo4096(int64_t bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

// Milliseconds of bytes of sound: frames x 40 / (rate / 25), in integers;
// 0 for a format without a rate. Cut to the largest 32-bit value.
int32_t MMSoundDuration(uint32_t format, uint32_t bytes);
// The bytes a streamed sound keeps in memory: 37 x the bytes of 40 ms,
// taken up to a multiple of 4096.
int32_t MMSoundStreamSize(uint32_t format);
// The ring of a playing channel: 1500 ms, taken up to a multiple of 4096.
int32_t MMSoundRingSize(uint32_t format);
// The byte offset of a time: ms x the bytes of 40 ms / 40, in 64 bits,
// negative times as 0, rounded down to a whole frame.
int64_t MMSoundByteOffset(uint32_t format, int32_t ms);

// The platform's description of a format word.
OSSoundFormat MMSoundPlatformFormat(uint32_t format);
