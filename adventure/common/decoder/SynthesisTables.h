#pragma once
// The synthesis side's own tables and scratch space, built once per decoder.
#include "decoder/Dct.h"
#include "decoder/Synthesis.h"
#include "decoder/Wavelet.h"

struct TXCSynthesis {
    uint32_t sampleRate;
    uint16_t channelCount;
    // Long window of this stream (second long window or sine window), 1024
    // values; short window, 128 values.
    float longWindow[1024];
    float shortWindow[128];
    TXCDctTables dct;
    TXCWaveletTables wavelet;
    float blockScratch[1024];
    // The block being transformed: a copy of the channel's spectrum, so that
    // the spectrum itself stays as parsed.
    float block[1024];
};

// Fills the tables of a synthesis for this stream (the storage comes from
// the caller). False when the wavelet tree could not be built.
bool TXCSynthesisInit(TXCSynthesis& synthesis, uint32_t sampleRate, uint16_t channelCount);

// c = sqrt(2) / 1024
constexpr float kTXCOverlapScale = 0.00138106798f;

// Block types whose left (earlier) and right (later) slopes are long: 0 and
// 1 on the left, 0 and 2 on the right; the others have short slopes.
inline bool TXCLeftSlopeIsLong(int32_t type)
{
    return type == 0 || type == 1;
}
inline bool TXCRightSlopeIsLong(int32_t type)
{
    return type == 0 || type == 2;
}

// Fills `window` with the long window a stream of this rate and channel
// count uses: the second long window below 24001 Hz or for mono up to
// 32000 Hz, otherwise the sine window.
void TXCChooseLongWindow(float* window, uint32_t sampleRate, uint16_t channelCount);
bool TXCUsesSecondLongWindow(uint32_t sampleRate, uint16_t channelCount);

// Builds X (1024 values) of a wavelet (4) or hybrid (5, 6) block in place of
// the DCT-IV output: coefficients in, X out (may be the same array).
bool TXCWaveletBlock(TXCSynthesis& synthesis, int32_t blockType, float* coefficients);

// The rotation around the middle of a hybrid block: for i below 64, with
// u = x[448 + i] and v = x[575 - i], x[448 + i] = u s[127 - i] - v s[i] and
// x[575 - i] = v s[127 - i] + u s[i].
void TXCCrossFade(const float* shortWindow, float* x);

// Overlap-add of one block's X with the history: writes the 1024 outputs and
// updates the history. blockType 0 to 7; type 3 expects X to hold the eight
// short DCT-IV outputs one after another.
void TXCOverlapAdd(const TXCSynthesis& synthesis, int32_t blockType, const float* x, float* history, float* output);
