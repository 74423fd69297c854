// The synthesis tables of a stream, and one channel's frame from spectrum to
// time samples.
#include "decoder/Synthesis.h"

#include "decoder/DecoderContext.h"
#include "decoder/WaveletBlock.h"
#include "decoder/generated/DecoderConstants.h"

TXCSynthesis* TXCSynthesisCreate(TXCDecoder* decoder, uint32_t sampleRate, uint16_t channelCount)
{
    auto* synthesis = static_cast<TXCSynthesis*>(TXCDecoderAllocate(decoder, sizeof(TXCSynthesis)));
    if (synthesis == nullptr)
        return nullptr;
    // On failure the block goes back to the decoder here, so the caller has nothing to free.
    if (!TXCSynthesisInit(*synthesis, sampleRate, channelCount)) {
        TXCDecoderRelease(decoder, synthesis);
        return nullptr;
    }
    return synthesis;
}

void TXCSynthesisFree(TXCDecoder* decoder, TXCSynthesis* synthesis)
{
    TXCDecoderRelease(decoder, synthesis);
}

bool TXCSynthesisInit(TXCSynthesis& synthesis, uint32_t sampleRate, uint16_t channelCount)
{
    synthesis.sampleRate = sampleRate;
    synthesis.channelCount = channelCount;
    synthesis.longWindow = TXCLongWindow(sampleRate, channelCount);
    synthesis.shortWindow = kTXCShortWindow;
    // The DCT tables come first because the wavelet setup is handed a pointer to their FFT part.
    TXCDctInit(synthesis.dct);
    return TXCWaveletInit(synthesis.wavelet, sampleRate, &synthesis.dct.fft);
}

void TXCSynthesiseChannel(TXCSynthesis* synthesis, int32_t blockType, float* spectrum, float* history, float* output)
{
    bool ok = synthesis != nullptr && blockType >= 0 && blockType <= 7;
    float* x = ok ? synthesis->block : nullptr;
    if (ok) {
        for (int i = 0; i < kTXCSamplesPerFrame; ++i)
            x[i] = spectrum[i];
        switch (blockType) {
        case 3:
            // Each window is transformed in place on its own 128 coefficients; window 2 covers 256
            // to 383.
            for (int w = 0; w < 8; ++w)
                TXCDctIV(synthesis->dct, x + 128 * w, 128);
            break;
        case 4:
        case 5:
        case 6:
            ok = TXCWaveletBlock(*synthesis, blockType, x);
            break;
        // Types 0, 1, 2 and 7 share one full-length transform and differ only in the slopes that
        // TXCOverlapAdd picks.
        default:
            TXCDctIV(synthesis->dct, x, 1024);
            break;
        }
    }
    // A null synthesis, a type out of range or a failed wavelet block gives a silent frame. The
    // history is left as it was, so the next frame that succeeds overlaps with the half block kept
    // before the failure.
    if (!ok) {
        for (int i = 0; i < kTXCSamplesPerFrame; ++i)
            output[i] = 0.0f;
        return;
    }
    TXCOverlapAdd(*synthesis, blockType, x, history, output);
}
