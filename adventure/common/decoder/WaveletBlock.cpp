/*
 * Builds the 1024 values of wavelet and hybrid blocks in place. Hybrids treat one half with the
 * tree and the other with a DCT-IV, then blend the middle; all three types end with a full
 * reversal.
 */
#include "decoder/WaveletBlock.h"

namespace {

// Tree synthesis of n coefficients at x, in place through the scratch block.
bool TreeInPlace(TXCSynthesis& synthesis, float* x, int n)
{
    // The tree cannot write over its own input, hence the scratch block.
    if (!TXCWaveletSynthesise(synthesis.wavelet, x, synthesis.blockScratch, n))
        return false;
    for (int i = 0; i < n; ++i)
        x[i] = synthesis.blockScratch[i] * 512.0f;
    return true;
}

// DCT-IV of 512 values in place, then reversed and doubled.
void TransformHalf(TXCSynthesis& synthesis, float* x)
{
    TXCDctIV(synthesis.dct, x, 512);
    for (int i = 0; i < 256; ++i) {
        const float a = x[i], b = x[511 - i];
        x[i] = 2.0f * b;
        x[511 - i] = 2.0f * a;
    }
}

}  // namespace

void TXCCrossFade(const float* s, float* x)
{
    for (int i = 0; i < 64; ++i) {
        // Pairs run from 448 and 575 inwards to 511 and 512; both values are read before either is
        // replaced.
        const float u = x[448 + i], v = x[575 - i];
        x[448 + i] = u * s[127 - i] - v * s[i];
        x[575 - i] = v * s[127 - i] + u * s[i];
    }
}

bool TXCWaveletBlock(TXCSynthesis& synthesis, int32_t blockType, float* x)
{
    switch (blockType) {
    case 4:
        if (!TreeInPlace(synthesis, x, 1024))
            return false;
        break;
    case 5:
        if (!TreeInPlace(synthesis, x, 512))
            return false;
        TransformHalf(synthesis, x + 512);
        TXCCrossFade(synthesis.shortWindow, x);
        break;
    case 6:
        TransformHalf(synthesis, x);
        if (!TreeInPlace(synthesis, x + 512, 512))
            return false;
        TXCCrossFade(synthesis.shortWindow, x);
        break;
    default:
        return false;
    }
    // The reversal must follow the cross-fade, which expects the halves in their original order.
    for (int j = 0; j < 512; ++j) {
        const float a = x[j];
        x[j] = x[1023 - j];
        x[1023 - j] = a;
    }
    return true;
}
