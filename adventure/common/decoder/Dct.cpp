/*
 * Computes an in-place DCT-IV of 1024, 512 or 128 values in three steps: the input is folded and
 * rotated into N/2 complex numbers, these go through an FFT of that length, and the result is
 * rotated again and unfolded into N real outputs. Fold and unfold exist as scalar loops and as
 * SSE2 versions, chosen at run time. The rotation factors are shared, but the scratch arrays lie
 * in the caller's TXCDctTables, so two transforms must not use the same tables at once. TXCDctInit
 * has to run before TXCDctIV.
 */
#include "decoder/Dct.h"

#include <cmath>

#include "decoder/Simd.h"

#if TXC_HAVE_X86_SIMD
#include <immintrin.h>
#endif

namespace {

// Angles are worked out in double and only the results are narrowed to float. For n = 128 and k =
// 32 the post angle is -pi/4, which gives about (0.7071, -0.7071).
void FillRotations(float* preRe, float* preIm, float* postRe, float* postIm, int n)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < n / 2; ++k) {
        const double a = -pi * (k + 0.25) / n;
        const double b = -pi * k / n;
        preRe[k] = static_cast<float>(std::cos(a));
        preIm[k] = static_cast<float>(std::sin(a));
        postRe[k] = static_cast<float>(std::cos(b));
        postIm[k] = static_cast<float>(std::sin(b));
    }
}

// Fills the inherited arrays in its constructor, so a single static object can be built on first
// use while callers see only the plain base struct.
struct BuiltDctRotations : TXCDctRotations {
    BuiltDctRotations()
    {
        FillRotations(pre1024Re, pre1024Im, post1024Re, post1024Im, 1024);
        FillRotations(pre512Re, pre512Im, post512Re, post512Im, 512);
        FillRotations(pre128Re, pre128Im, post128Re, post128Im, 128);
    }
};

struct Rotation {
    const float* preRe;
    const float* preIm;
    const float* postRe;
    const float* postIm;
};

// z[k] = (X[2k] + i X[N - 1 - 2k]) pre[k], from k on (scalar).
void Fold(const Rotation& r, const float* x, float* re, float* im, int n, int k)
{
    for (; k < n / 2; ++k) {
        const float a = x[2 * k], b = x[n - 1 - 2 * k];
        re[k] = a * r.preRe[k] - b * r.preIm[k];
        im[k] = a * r.preIm[k] + b * r.preRe[k];
    }
}

// Y[2k] = Re(Z[k] post[k]), Y[N - 1 - 2k] = -Im(Z[k] post[k]), from k on.
void Unfold(const Rotation& r, const float* re, const float* im, float* y, int n, int k)
{
    for (; k < n / 2; ++k) {
        const float a = re[k] * r.postRe[k] - im[k] * r.postIm[k];
        const float b = re[k] * r.postIm[k] + im[k] * r.postRe[k];
        y[2 * k] = a;
        y[n - 1 - 2 * k] = -b;
    }
}

#if TXC_HAVE_X86_SIMD

// Fold four values of k at a time; returns where it stopped.
int FoldSse2(const Rotation& r, const float* x, float* re, float* im, int n)
{
    // The accepted sizes give n / 2 = 512, 256 or 64, all multiples of 4, so the loop covers every
    // k and the scalar Fold called afterwards has nothing left to do.
    int k = 0;
    for (; k + 4 <= n / 2; k += 4) {
        // X[2k .. 2k + 6] (even places) and X[N - 1 - 2k] down to X[N - 7 - 2k].
        const __m128 low = _mm_loadu_ps(x + 2 * k), high = _mm_loadu_ps(x + 2 * k + 4);
        const __m128 a = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 back = _mm_loadu_ps(x + n - 8 - 2 * k), backHigh = _mm_loadu_ps(x + n - 4 - 2 * k);
        // Picks the odd places in falling order. With n = 128 and k = 0, backHigh holds
        // X[124..127] and back X[120..123], so b becomes X[127], X[125], X[123], X[121].
        const __m128 b = _mm_shuffle_ps(backHigh, back, _MM_SHUFFLE(1, 3, 1, 3));
        const __m128 pr = _mm_loadu_ps(r.preRe + k), pi = _mm_loadu_ps(r.preIm + k);
        _mm_storeu_ps(re + k, _mm_sub_ps(_mm_mul_ps(a, pr), _mm_mul_ps(b, pi)));
        _mm_storeu_ps(im + k, _mm_add_ps(_mm_mul_ps(a, pi), _mm_mul_ps(b, pr)));
    }
    return k;
}

// Unfold four values of k at a time: first the rotated values (the real
// parts and the negated imaginary parts, in place), then the interleave.
void UnfoldSse2(const Rotation& r, float* re, float* im, float* y, int n)
{
    const int half = n / 2;
    // Only the sign bit is set in -0.0f, so the xor below negates each value.
    const __m128 sign = _mm_set1_ps(-0.0f);
    // There is no scalar tail here: n / 2 must be a multiple of 4.
    for (int k = 0; k < half; k += 4) {
        const __m128 zr = _mm_loadu_ps(re + k), zi = _mm_loadu_ps(im + k);
        const __m128 pr = _mm_loadu_ps(r.postRe + k), pi = _mm_loadu_ps(r.postIm + k);
        const __m128 a = _mm_sub_ps(_mm_mul_ps(zr, pr), _mm_mul_ps(zi, pi));
        const __m128 b = _mm_add_ps(_mm_mul_ps(zr, pi), _mm_mul_ps(zi, pr));
        _mm_storeu_ps(re + k, a);
        _mm_storeu_ps(im + k, _mm_xor_ps(b, sign));
    }
    // Y[2k + 1] = Y[N - 1 - 2k'] with k' = N/2 - 1 - k.
    for (int k = 0; k < half; k += 4) {
        const __m128 even = _mm_loadu_ps(re + k);
        // Odd outputs come from the far end of im, which is why the interleave needs a second pass
        // after all rotations. With n = 128 and k = 0 this loads im[60..63]; reversed, im[63]
        // lands in Y[1] and im[62] in Y[3].
        const __m128 odd = _mm_loadu_ps(im + half - 4 - k);
        const __m128 oddReversed = _mm_shuffle_ps(odd, odd, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(y + 2 * k, _mm_unpacklo_ps(even, oddReversed));
        _mm_storeu_ps(y + 2 * k + 4, _mm_unpackhi_ps(even, oddReversed));
    }
}

#endif

}  // namespace

const TXCDctRotations& TXCSharedDctRotations()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const BuiltDctRotations rotations;
    return rotations;
}

void TXCDctInit(TXCDctTables& tables)
{
    TXCFftInit(tables.fft);
    tables.rotations = &TXCSharedDctRotations();
}

bool TXCDctIV(TXCDctTables& tables, float* values, int n)
{
    // Both this check and an unknown size return before anything is written, so values keeps its
    // contents on failure.
    if (tables.rotations == nullptr || tables.fft.plan == nullptr)
        return false;
    const TXCDctRotations& t = *tables.rotations;
    Rotation r;
    switch (n) {
    case 1024:
        r = {t.pre1024Re, t.pre1024Im, t.post1024Re, t.post1024Im};
        break;
    case 512:
        r = {t.pre512Re, t.pre512Im, t.post512Re, t.post512Im};
        break;
    case 128:
        r = {t.pre128Re, t.pre128Im, t.post128Re, t.post128Im};
        break;
    default:
        return false;
    }
#if TXC_HAVE_X86_SIMD
    if (TXCSimdLevel() != TXCSimd::None) {
        const int k = FoldSse2(r, values, tables.foldedRe, tables.foldedIm, n);
        Fold(r, values, tables.foldedRe, tables.foldedIm, n, k);
        TXCFftSplit(*tables.fft.plan, tables.foldedRe, tables.foldedIm, tables.spectrumRe, tables.spectrumIm, n / 2);
        UnfoldSse2(r, tables.spectrumRe, tables.spectrumIm, values, n);
        return true;
    }
#endif
    Fold(r, values, tables.foldedRe, tables.foldedIm, n, 0);
    TXCFftSplit(*tables.fft.plan, tables.foldedRe, tables.foldedIm, tables.spectrumRe, tables.spectrumIm, n / 2);
    Unfold(r, tables.spectrumRe, tables.spectrumIm, values, n, 0);
    return true;
}
