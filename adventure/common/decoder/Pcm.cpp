#include "decoder/Pcm.h"

#include <cmath>

int16_t TXCSampleToPcm(float sample)
{
    if (sample > 32767.0f)
        return 32767;
    if (!(sample >= -32768.0f))  // also not a number
        return -32768;
    // Round to nearest, halves to even, whatever the current rounding mode.
    const float floor = std::floor(sample);
    const float fraction = sample - floor;  // exact for |sample| below 2^24
    float rounded = floor;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(floor, 2.0f) != 0.0f))
        rounded = floor + 1.0f;
    if (rounded > 32767.0f)
        rounded = 32767.0f;
    return int16_t(rounded);
}

void TXCWritePcm(const float* samples, int32_t count, int16_t* out, int32_t stride)
{
    for (int32_t i = 0; i < count; ++i)
        out[i * stride] = TXCSampleToPcm(samples[i]);
}
