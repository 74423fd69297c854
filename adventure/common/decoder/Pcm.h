#pragma once
// PCM output: clamp each time sample to the 16-bit range (not a number
// becomes -32768), then round to the nearest integer, halves to even.
#include <cstdint>

int16_t TXCSampleToPcm(float sample);

// Writes count samples of one channel to out, stride samples apart.
void TXCWritePcm(const float* samples, int32_t count, int16_t* out, int32_t stride);
