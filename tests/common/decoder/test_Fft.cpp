// The split-radix FFT against the direct transform, and the sizes it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/Fft.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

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
                const double a = -2 * kPi * double(j) * k / n;
                sr += re[j] * std::cos(a) - im[j] * std::sin(a);
                si += re[j] * std::sin(a) + im[j] * std::cos(a);
            }
            worst = std::max({worst, std::fabs(sr - out[k].re), std::fabs(si - out[k].im)});
        }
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
