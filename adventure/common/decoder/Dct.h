#pragma once
// Unnormalised DCT-IV of 1024, 512 or 128 values through a complex FFT of
// half the size:
//   Y[n] = sum over k of X[k] cos(pi / N (k + 1/2)(n + 1/2)).
#include "decoder/Fft.h"

struct TXCDctTables {
    TXCFftTables fft;
    // pre[k] = exp(-i pi (k + 1/4) / N), post[k] = exp(-i pi k / N), k < N/2.
    TXCComplex pre1024[512], post1024[512];
    TXCComplex pre512[256], post512[256];
    TXCComplex pre128[64], post128[64];
    // Scratch of the transform being computed.
    TXCComplex folded[512];
    TXCComplex spectrum[512];
};

void TXCDctInit(TXCDctTables& tables);

// In place; n is 1024, 512 or 128 (any other size is ignored and returns false).
bool TXCDctIV(TXCDctTables& tables, float* values, int n);
