#pragma once
// PCM output: clamp each time sample to the 16-bit range (not a number
// becomes -32768), then round to the nearest integer, halves to even. The
// conversion takes no branch on the data and does not depend on the
// processor's rounding mode.
#include <cstdint>

int16_t TXCSampleToPcm(float sample);

// Writes count samples of one channel to out, stride samples apart.
void TXCWritePcm(const float* samples, int32_t count, int16_t* out, int32_t stride);

// Writes count interleaved pairs: left[i] to out[2i], right[i] to out[2i + 1].
void TXCWritePcmPairs(const float* left, const float* right, int32_t count, int16_t* out);
