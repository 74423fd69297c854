#pragma once
// Unnormalised DCT-IV of 1024, 512 or 128 values through a complex FFT of
// half the size:
//   Y[n] = sum over k of X[k] cos(pi / N (k + 1/2)(n + 1/2)).
#include "decoder/Fft.h"

// pre[k] = exp(-i pi (k + 1/4) / N), post[k] = exp(-i pi k / N), k < N/2, for
// the three sizes, split into real and imaginary parts: the same for every
// stream, built once per process.
struct TXCDctRotations {
    float pre1024Re[512], pre1024Im[512], post1024Re[512], post1024Im[512];
    float pre512Re[256], pre512Im[256], post512Re[256], post512Im[256];
    float pre128Re[64], pre128Im[64], post128Re[64], post128Im[64];
};

const TXCDctRotations& TXCSharedDctRotations();

struct TXCDctTables {
    TXCFftTables fft;
    const TXCDctRotations* rotations = nullptr;
    // Scratch of the transform being computed.
    float foldedRe[512], foldedIm[512];
    float spectrumRe[512], spectrumIm[512];
};

void TXCDctInit(TXCDctTables& tables);

// In place; n is 1024, 512 or 128 (any other size is ignored and returns false).
bool TXCDctIV(TXCDctTables& tables, float* values, int n);
