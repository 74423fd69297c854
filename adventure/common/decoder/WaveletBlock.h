#pragma once
// X of the wavelet block (type 4) and the two hybrid blocks (types 5 and 6):
// tree synthesis, a DCT-IV half and the cross-fade around the middle, in
// place of the DCT-IV output of the other block types.
#include <cstdint>

#include "decoder/Synthesis.h"

// Builds X (1024 values) of a wavelet (4) or hybrid (5, 6) block in place of
// the DCT-IV output: coefficients in, X out (may be the same array).
bool TXCWaveletBlock(TXCSynthesis& synthesis, int32_t blockType, float* coefficients);

// The rotation around the middle of a hybrid block: for i below 64, with
// u = x[448 + i] and v = x[575 - i], x[448 + i] = u s[127 - i] - v s[i] and
// x[575 - i] = v s[127 - i] + u s[i].
void TXCCrossFade(const float* shortWindow, float* x);
