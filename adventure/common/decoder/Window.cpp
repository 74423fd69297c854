/*
 * Chooses a stream's long window and fills it from a table or a rising quarter sine.
 */
#include <cmath>

#include "decoder/SynthesisTables.h"
#include "decoder/generated/DecoderConstants.h"

bool TXCUsesSecondLongWindow(uint32_t sampleRate, uint16_t channelCount)
{
    return sampleRate < 24001 || (channelCount == 1 && sampleRate <= 32000);
}

void TXCChooseLongWindow(float* window, uint32_t sampleRate, uint16_t channelCount)
{
    if (TXCUsesSecondLongWindow(sampleRate, channelCount)) {
        for (int n = 0; n < 1024; ++n)
            window[n] = kTXCSecondLongWindow[n];
        return;
    }
    const double pi = 3.14159265358979323846;
    // Entries n and 1023 - n are sine and cosine of one angle, so their squares sum to 1.
    for (int n = 0; n < 1024; ++n)
        window[n] = static_cast<float>(std::sin(pi * (n + 0.5) / 2048.0));
}
