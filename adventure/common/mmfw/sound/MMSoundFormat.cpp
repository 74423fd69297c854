/*
 * Works out times, buffer sizes and byte offsets from a format word in integer arithmetic, with
 * 64-bit products so that large sounds do not overflow.
 */
#include "mmfw/sound/MMSoundFormat.h"

#include <climits>

int32_t MMSoundDuration(uint32_t format, uint32_t bytes)
{
    const int64_t per25 = MMSoundRate(format) / 25;
    if (per25 == 0)
        return 0;
    const int64_t frames = bytes / static_cast<uint32_t>(MMSoundBytesPerFrame(format));
    const int64_t ms = frames * 40 / per25;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

int32_t MMSoundStreamSize(uint32_t format)
{
    return static_cast<int32_t>(MMRoundUpTo4096(1500 / 40 * MMSoundBytesPer40ms(format)));
}

int32_t MMSoundRingSize(uint32_t format)
{
    // Multiplying before dividing keeps the half step that MMSoundStreamSize drops: 22050 Hz
    // 16-bit mono gives 1764 * 1500 / 40 = 66150, so 69632, against 37 * 1764 = 65268, so 65536
    // there.
    return static_cast<int32_t>(MMRoundUpTo4096(MMSoundBytesPer40ms(format) * 1500 / 40));
}

int64_t MMSoundByteOffset(uint32_t format, int32_t ms)
{
    if (ms <= 0)
        return 0;
    const int64_t bytes = static_cast<int64_t>(ms) * MMSoundBytesPer40ms(format) / 40;
    return bytes - bytes % MMSoundBytesPerFrame(format);
}

OSSoundFormat MMSoundPlatformFormat(uint32_t format)
{
    return {MMSoundRate(format), MMSoundChannels(format), (format & kMMSound16Bit) != 0 ? 16 : 8};
}
