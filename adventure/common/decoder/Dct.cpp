#include "decoder/Dct.h"

#include <cmath>

namespace {

void FillRotations(TXCComplex* pre, TXCComplex* post, int n)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < n / 2; ++k) {
        const double a = -pi * (k + 0.25) / n;
        const double b = -pi * k / n;
        pre[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        post[k] = {static_cast<float>(std::cos(b)), static_cast<float>(std::sin(b))};
    }
}

}  // namespace

void TXCDctInit(TXCDctTables& tables)
{
    TXCFftInit(tables.fft);
    FillRotations(tables.pre1024, tables.post1024, 1024);
    FillRotations(tables.pre512, tables.post512, 512);
    FillRotations(tables.pre128, tables.post128, 128);
}

bool TXCDctIV(TXCDctTables& tables, float* values, int n)
{
    const TXCComplex* pre;
    const TXCComplex* post;
    switch (n) {
    case 1024:
        pre = tables.pre1024;
        post = tables.post1024;
        break;
    case 512:
        pre = tables.pre512;
        post = tables.post512;
        break;
    case 128:
        pre = tables.pre128;
        post = tables.post128;
        break;
    default:
        return false;
    }
    const int half = n / 2;
    for (int k = 0; k < half; ++k) {
        const float re = values[2 * k], im = values[n - 1 - 2 * k];
        tables.folded[k] = {re * pre[k].re - im * pre[k].im, re * pre[k].im + im * pre[k].re};
    }
    if (!TXCFft(tables.fft, tables.folded, tables.spectrum, half))
        return false;
    for (int k = 0; k < half; ++k) {
        const TXCComplex z = tables.spectrum[k];
        const float re = z.re * post[k].re - z.im * post[k].im;
        const float im = z.re * post[k].im + z.im * post[k].re;
        values[2 * k] = re;
        values[n - 1 - 2 * k] = -im;
    }
    return true;
}
