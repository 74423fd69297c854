/*
 * Fills a caller-owned synthesis for one stream; the wavelet tables keep a pointer into its own
 * DCT tables, so it must stay at its address.
 */
#include "decoder/SynthesisTables.h"
#include "decoder/generated/DecoderConstants.h"

bool TXCSynthesisInit(TXCSynthesis& synthesis, uint32_t sampleRate, uint16_t channelCount)
{
    synthesis.sampleRate = sampleRate;
    synthesis.channelCount = channelCount;
    TXCChooseLongWindow(synthesis.longWindow, sampleRate, channelCount);
    for (int n = 0; n < 128; ++n)
        synthesis.shortWindow[n] = kTXCShortWindow[n];
    TXCDctInit(synthesis.dct);
    return TXCWaveletInit(synthesis.wavelet, sampleRate, &synthesis.dct.fft);
}
