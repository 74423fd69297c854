#include "decoder/Fft.h"

#include <cmath>
#include <cstdio>

#include "decoder/DecoderContext.h"

void TXCFftInit(TXCFftTables& tables)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < kTXCFftMaxSize; ++k) {
        const double angle = -2.0 * pi * k / kTXCFftMaxSize;
        tables.twiddle[k].re = static_cast<float>(std::cos(angle));
        tables.twiddle[k].im = static_cast<float>(std::sin(angle));
    }
}

namespace {

inline TXCComplex Multiply(TXCComplex a, TXCComplex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Split radix, decimation in time: the even samples by a transform of n/2,
// the samples 4k+1 and 4k+3 by two transforms of n/4.
void SplitRadix(const TXCComplex* twiddle, const TXCComplex* in, int stride, TXCComplex* out, int n)
{
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    if (n == 2) {
        const TXCComplex a = in[0], b = in[stride];
        out[0] = {a.re + b.re, a.im + b.im};
        out[1] = {a.re - b.re, a.im - b.im};
        return;
    }
    const int half = n / 2, quarter = n / 4;
    SplitRadix(twiddle, in, 2 * stride, out, half);
    SplitRadix(twiddle, in + stride, 4 * stride, out + half, quarter);
    SplitRadix(twiddle, in + 3 * stride, 4 * stride, out + half + quarter, quarter);
    const int step = kTXCFftMaxSize / n;
    for (int k = 0; k < quarter; ++k) {
        const TXCComplex z1 = Multiply(twiddle[k * step], out[half + k]);
        const TXCComplex z3 = Multiply(twiddle[3 * k * step], out[half + quarter + k]);
        const TXCComplex u0 = out[k], u1 = out[k + quarter];
        const TXCComplex sum = {z1.re + z3.re, z1.im + z3.im};
        const TXCComplex difference = {z1.re - z3.re, z1.im - z3.im};
        out[k] = {u0.re + sum.re, u0.im + sum.im};
        out[k + half] = {u0.re - sum.re, u0.im - sum.im};
        // -i * difference and +i * difference
        out[k + quarter] = {u1.re + difference.im, u1.im - difference.re};
        out[k + half + quarter] = {u1.re - difference.im, u1.im + difference.re};
    }
}

}  // namespace

bool TXCFft(const TXCFftTables& tables, const TXCComplex* in, TXCComplex* out, int n)
{
    if (n < 1 || n > kTXCFftMaxSize || (n & (n - 1)) != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "oops fftinit %d\n", n);
        TXCDebugPrint(text);
        return false;
    }
    SplitRadix(tables.twiddle, in, 1, out, n);
    return true;
}
