// The split-radix FFT against the direct transform, and the sizes it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/Fft.h"
#include "support/decoder/DecoderFixture.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

// Checks the FFT against two references built from its own input. The first test compares each
// size from 1 to 512 with a direct double-precision sum, within a tolerance. The last runs a
// recursive split-radix model beside it and demands equal bits at each SIMD level. Between them, a
// test feeds unsupported sizes and watches the return value, the debug text and the untouched
// output. TXCFftInit has to fill the tables before any TXCFft call.
const double kPi = 3.14159265358979323846;

TEST(Fft, MatchesDirectTransformAtEverySize)
{
    TXCFftTables tables;
    TXCFftInit(tables);
    for (int n = 1; n <= 512; n *= 2) {
        std::vector<float> re = TXCTestNoise(n, 7 + n), im = TXCTestNoise(n, 99 + n);
        std::vector<TXCComplex> in(n), out(n);
        for (int i = 0; i < n; ++i)
            in[i] = {re[i], im[i]};
        TXCFft(tables, in.data(), out.data(), n);
        double worst = 0;
        for (int k = 0; k < n; ++k) {
            double sr = 0, si = 0;
            for (int j = 0; j < n; ++j) {
                // The negative angle makes this the forward transform, with no 1/n scaling. For n
                // = 4 and j = k = 1 the angle is -pi/2, so an input of i contributes i * -i = 1.
                const double a = -2 * kPi * double(j) * k / n;
                sr += re[j] * std::cos(a) - im[j] * std::sin(a);
                si += re[j] * std::sin(a) + im[j] * std::cos(a);
            }
            worst = std::max({worst, std::fabs(sr - out[k].re), std::fabs(si - out[k].im)});
        }
        // Rounding error grows with the size of the sums, so the bound follows sqrt(n): 2e-5 at n
        // = 1, 3.2e-4 at n = 256.
        EXPECT_LT(worst, 2e-5 * std::sqrt(double(n))) << "n = " << n;
    }
}

std::string gDebugText;

void CopyDebugText(const char* text)
{
    gDebugText = text;
}

TEST(Fft, RefusesSizesItHasNoTablesFor)
{
    // The text is only valid during the call, so the sink copies it.
    TXCSetDebugOutput(&CopyDebugText);
    TXCFftTables tables;
    TXCFftInit(tables);
    // The output starts as 7 so that the check on out[0] can tell a refused call from one that
    // wrote something.
    std::vector<TXCComplex> in(1024, TXCComplex{1.0f, 0.0f}), out(1024, TXCComplex{7.0f, 7.0f});
    EXPECT_FALSE(TXCFft(tables, in.data(), out.data(), 1024));
    EXPECT_EQ(gDebugText, "oops fftinit 1024\n");
    EXPECT_FALSE(TXCFft(tables, in.data(), out.data(), 96));
    EXPECT_FALSE(TXCFft(tables, in.data(), out.data(), 0));
    EXPECT_EQ(gDebugText, "oops fftinit 0\n");
    EXPECT_EQ(out[0].re, 7.0f);
    TXCSetDebugOutput(nullptr);
}

}  // namespace

// The iterative transform against the recursive split radix it replaced,
// value for value and bit for bit, at every size and on every vector path.
namespace {

TXCComplex ModelMultiply(TXCComplex a, TXCComplex b)
{
    // The order of products and sums matters here, since another grouping could round differently
    // and break the bit comparison.
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// The former recursive form: even samples by a transform of n/2, samples
// 4k+1 and 4k+3 by two of n/4, then the combination step.
void ModelSplitRadix(const TXCComplex* twiddle, const TXCComplex* in, int stride, TXCComplex* out, int n)
{
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    // Size 2 needs its own case: a quarter would be 0, and a recursive call with n = 0 would never
    // reach a base case.
    if (n == 2) {
        const TXCComplex a = in[0], b = in[stride];
        out[0] = {a.re + b.re, a.im + b.im};
        out[1] = {a.re - b.re, a.im - b.im};
        return;
    }
    const int half = n / 2, quarter = n / 4;
    // For n = 8, inputs 0, 2, 4, 6 go to out[0..3], inputs 1, 5 to out[4..5] and inputs 3, 7 to
    // out[6..7].
    ModelSplitRadix(twiddle, in, 2 * stride, out, half);
    ModelSplitRadix(twiddle, in + stride, 4 * stride, out + half, quarter);
    ModelSplitRadix(twiddle, in + 3 * stride, 4 * stride, out + half + quarter, quarter);
    // One 512-entry table serves each size. For n = 8 the step is 64, and k = 1 reads entries 64
    // and 192; 3 * k * step stays below 384.
    const int step = 512 / n;
    for (int k = 0; k < quarter; ++k) {
        const TXCComplex z1 = ModelMultiply(twiddle[k * step], out[half + k]);
        const TXCComplex z3 = ModelMultiply(twiddle[3 * k * step], out[half + quarter + k]);
        // All four inputs of the butterfly are copied first, because the writes below land on the
        // same slots.
        const TXCComplex u0 = out[k], u1 = out[k + quarter];
        const TXCComplex sum = {z1.re + z3.re, z1.im + z3.im};
        const TXCComplex difference = {z1.re - z3.re, z1.im - z3.im};
        out[k] = {u0.re + sum.re, u0.im + sum.im};
        out[k + half] = {u0.re - sum.re, u0.im - sum.im};
        out[k + quarter] = {u1.re + difference.im, u1.im - difference.re};
        out[k + half + quarter] = {u1.re - difference.im, u1.im + difference.re};
    }
}

std::vector<TXCComplex> ModelTwiddles()
{
    std::vector<TXCComplex> twiddle(512);
    for (int k = 0; k < 512; ++k) {
        const double angle = -2.0 * kPi * k / 512;
        // The angle is worked out in double and rounded once to float; a table rounded differently
        // would already fail the bit comparison.
        twiddle[size_t(k)] = {float(std::cos(angle)), float(std::sin(angle))};
    }
    return twiddle;
}

bool SameBits(float a, float b)
{
    // Unlike ==, comparing bytes tells +0 from -0 and accepts a NaN that has the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Fft, IsBitIdenticalToTheRecursiveFormOnEveryPath)
{
    const std::vector<TXCComplex> twiddle = ModelTwiddles();
    TXCFftTables tables;
    TXCFftInit(tables);
    for (TXCSimd level : kTXCSimdLevels) {
        ScopedSimdLevel limit(level);
        for (int n = 1; n <= 512; n *= 2) {
            std::vector<float> re = TXCTestNoise(n, 5 + n, 3000.0f), im = TXCTestNoise(n, 77 + n, 3000.0f);
            const size_t count = size_t(n);
            std::vector<TXCComplex> in(count), want(count), got(count);
            for (int i = 0; i < n; ++i)
                in[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
            ModelSplitRadix(twiddle.data(), in.data(), 1, want.data(), n);
            ASSERT_TRUE(TXCFft(tables, in.data(), got.data(), n));
            for (int k = 0; k < n; ++k)
                ASSERT_TRUE(SameBits(got[size_t(k)].re, want[size_t(k)].re) &&
                            SameBits(got[size_t(k)].im, want[size_t(k)].im))
                    << "n " << n << " k " << k << " level " << int(limit.used());
        }
    }
}

}  // namespace
