// PLACEHOLDER synthesis stage, to be deleted when the real stereo processing,
// inverse transform and wavelet synthesis land (they implement the functions
// of DecoderSynthesis.h). It keeps the decoder linking and runnable: stereo
// processing follows the M/S and mix rules, but every channel synthesises to
// silence and the history is left untouched.
#include "decoder/DecoderSynthesis.h"

struct TXCSynthesis {
    uint32_t sampleRate;
    uint16_t channelCount;
};

TXCSynthesis* TXCSynthesisCreate(TXCDecoder* decoder, uint32_t sampleRate, uint16_t channelCount)
{
    auto* synthesis = static_cast<TXCSynthesis*>(TXCDecoderAllocate(decoder, sizeof(TXCSynthesis)));
    if (synthesis == nullptr)
        return nullptr;
    synthesis->sampleRate = sampleRate;
    synthesis->channelCount = channelCount;
    return synthesis;
}

void TXCSynthesisFree(TXCDecoder* decoder, TXCSynthesis* synthesis)
{
    TXCDecoderRelease(decoder, synthesis);
}

void TXCStereoProcess(const TXCStereoFrame& frame, float* a, float* b)
{
    if (frame.channelMode == 1) {
        if (!frame.msFlag)
            for (int i = 0; i < kTXCFrameLength; ++i)
                b[i] += a[i];
        return;
    }
    if (!frame.msFlag)
        return;
    int window = 0;
    for (int g = 0; g < frame.groupCount; ++g) {
        const uint8_t* mask = frame.msMask + g * frame.bandsPerWindow;
        for (; window < frame.groupEnds[g]; ++window) {
            int start = 0;
            for (int band = 0; band < frame.bandsPerWindow; ++band) {
                const int end = frame.bandEnds[band];
                if (mask[band] != 0)
                    for (int i = window * frame.windowLength + start; i < window * frame.windowLength + end; ++i) {
                        const float sum = b[i] + a[i];
                        const float difference = b[i] - a[i];
                        b[i] = sum;
                        a[i] = difference;
                    }
                start = end;
            }
        }
    }
}

void TXCSynthesiseChannel(TXCSynthesis*, int32_t, float*, float*, float* output)
{
    for (int i = 0; i < kTXCFrameLength; ++i)
        output[i] = 0.0f;
}
