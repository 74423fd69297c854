#pragma once
// Split-radix complex FFT of up to 512 points, out of place.
#include <cstdint>

struct TXCComplex {
    float re;
    float im;
};

constexpr int kTXCFftMaxSize = 512;

struct TXCFftTables {
    // twiddle[k] = exp(-2 pi i k / 512)
    TXCComplex twiddle[kTXCFftMaxSize];
};

void TXCFftInit(TXCFftTables& tables);

// Forward DFT: out[k] = sum over j of in[j] exp(-2 pi i j k / n). n is a power
// of two from 1 to 512; in and out must not overlap. Any other size is
// refused (debug text "oops fftinit <n>") and leaves out untouched.
bool TXCFft(const TXCFftTables& tables, const TXCComplex* in, TXCComplex* out, int n);
