// FFT, DCT-IV, stereo processing and the overlap-add of the block types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/SynthesisTables.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

const double kPi = 3.14159265358979323846;

std::vector<float> Noise(int n, uint32_t seed, float scale = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-scale, scale);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}

TEST(Fft, MatchesDirectTransformAtEverySize)
{
    TXCFftTables tables;
    TXCFftInit(tables);
    for (int n = 1; n <= 512; n *= 2) {
        std::vector<float> re = Noise(n, 7 + n), im = Noise(n, 99 + n);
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

class DctSize : public ::testing::TestWithParam<int> {};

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

TEST_P(DctSize, MatchesDirectDoubleModel)
{
    const int n = GetParam();
    auto tables = std::make_unique<TXCDctTables>();
    TXCDctInit(*tables);
    for (uint32_t seed : {1u, 2u}) {
        std::vector<float> x = Noise(n, seed * 31 + n, 1000.0f);
        std::vector<float> y = x;
        ASSERT_TRUE(TXCDctIV(*tables, y.data(), n));
        double worst = 0, peak = 0;
        for (int k = 0; k < n; ++k) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                s += x[j] * std::cos(kPi / n * (j + 0.5) * (k + 0.5));
            worst = std::max(worst, std::fabs(s - y[k]));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LT(worst, 2e-6 * peak) << "n = " << n;
    }
    // A single coefficient gives one cosine exactly.
    std::vector<float> impulse(n, 0.0f);
    impulse[3] = 1.0f;
    ASSERT_TRUE(TXCDctIV(*tables, impulse.data(), n));
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(impulse[k], std::cos(kPi / n * 3.5 * (k + 0.5)), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DctSize, ::testing::Values(1024, 512, 128));

TEST(Dct, RefusesOtherSizes)
{
    auto tables = std::make_unique<TXCDctTables>();
    TXCDctInit(*tables);
    std::vector<float> x(256, 1.0f);
    EXPECT_FALSE(TXCDctIV(*tables, x.data(), 256));
    EXPECT_EQ(x[0], 1.0f);
}

// ---------------------------------------------------------------- stereo

struct StereoCase {
    const char* name;
    int32_t channelMode;
    bool msFlag;
    uint8_t maskBit;
    float a, b;        // values in band 2
    float wantA, wantB;
};

class Stereo : public ::testing::TestWithParam<StereoCase> {};

TEST_P(Stereo, ProcessesOnlyMaskedBands)
{
    const StereoCase& p = GetParam();
    static const uint16_t bands[3] = {4, 8, 1024};
    uint8_t mask[3] = {0, 0, p.maskBit};
    uint8_t groupEnds[1] = {1};
    TXCStereoFrame frame{0, p.channelMode, p.msFlag, mask, groupEnds, 1, 1, 1024, bands, 3};
    std::vector<float> a(1024, 0.0f), b(1024, 0.0f);
    a[0] = 5.0f;  // band 0, never masked
    b[0] = 7.0f;
    for (int i = 8; i < 1024; ++i) {
        a[i] = p.a;
        b[i] = p.b;
    }
    TXCStereoProcess(frame, a.data(), b.data());
    EXPECT_EQ(a[8], p.wantA);
    EXPECT_EQ(b[8], p.wantB);
    EXPECT_EQ(a[1023], p.wantA);
    EXPECT_EQ(b[1023], p.wantB);
    EXPECT_EQ(a[0], 5.0f);
    EXPECT_EQ(b[0], p.channelMode == 1 && !p.msFlag ? 12.0f : 7.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stereo,
    ::testing::Values(StereoCase{"MsMasked", 0, true, 1, 1.0f, 3.0f, 2.0f, 4.0f},
                      StereoCase{"MsZeroMask", 0, true, 0, 1.0f, 3.0f, 1.0f, 3.0f},
                      StereoCase{"NoMsFlag", 0, false, 1, 1.0f, 3.0f, 1.0f, 3.0f},
                      StereoCase{"MixWithoutMs", 1, false, 0, 1.0f, 3.0f, 1.0f, 4.0f},
                      StereoCase{"MixWithMs", 1, true, 1, 1.0f, 3.0f, 1.0f, 3.0f}),
    [](const ::testing::TestParamInfo<StereoCase>& c) { return std::string(c.param.name); });

TEST(Stereo, ShortWindowsFollowTheirGroupsMask)
{
    // Two groups: windows 0-2 and 3-7; only the second group's band 1 is M/S.
    static const uint16_t bands[2] = {64, 128};
    uint8_t mask[4] = {0, 0, 0, 1};
    uint8_t groupEnds[2] = {3, 8};
    TXCStereoFrame frame{3, 0, true, mask, groupEnds, 2, 8, 128, bands, 2};
    std::vector<float> a(1024, 1.0f), b(1024, 3.0f);
    TXCStereoProcess(frame, a.data(), b.data());
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(a[128 * w + 10], 1.0f) << w;
        EXPECT_EQ(a[128 * w + 100], w >= 3 ? 2.0f : 1.0f) << w;
        EXPECT_EQ(b[128 * w + 100], w >= 3 ? 4.0f : 3.0f) << w;
    }
}

// ---------------------------------------------------------------- overlap-add

struct Channel {
    std::unique_ptr<TXCSynthesis> synthesis = TXCTestSynthesis(22050, 1);
    std::vector<float> history = std::vector<float>(512, 0.0f);
    std::vector<float> output = std::vector<float>(1024, 0.0f);
    void Run(int type, std::vector<float> spectrum)
    {
        TXCSynthesiseChannel(synthesis.get(), type, spectrum.data(), history.data(), output.data());
    }
};

TEST(Overlap, ZeroFirstFrameGivesSilenceAndLeavesHistoryZero)
{
    Channel ch;
    ch.Run(0, std::vector<float>(1024, 0.0f));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(ch.output[i], 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(ch.history[i], 0.0f);
}

TEST(Overlap, ShortRightSideKeepsFinishedSamplesAndRawSlope)
{
    Channel ch;
    std::vector<float> spectrum = Noise(1024, 5, 100.0f);
    std::vector<float> x = spectrum;
    TXCDctIV(ch.synthesis->dct, x.data(), 1024);
    ch.Run(1, spectrum);
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(ch.history[448 + i], x[i] / 8.0f);
    for (int n = 0; n < 448; ++n)
        EXPECT_FLOAT_EQ(ch.history[n], -kTXCOverlapScale * x[511 - n]);
    // The next frame, eight short windows, starts with those finished samples.
    const std::vector<float> kept(ch.history.begin(), ch.history.begin() + 448);
    ch.Run(3, Noise(1024, 6, 100.0f));
    for (int n = 0; n < 448; ++n)
        ASSERT_EQ(ch.output[n], kept[n]);
}

TEST(Overlap, LongRightSideKeepsTheRawTransformHalf)
{
    Channel ch;
    std::vector<float> spectrum = Noise(1024, 8, 100.0f);
    std::vector<float> x = spectrum;
    TXCDctIV(ch.synthesis->dct, x.data(), 1024);
    ch.Run(2, spectrum);
    for (int n = 0; n < 512; ++n)
        ASSERT_EQ(ch.history[n], x[n]);
}

TEST(Overlap, WaveletFrameOfZerosPlaysOutTheHistory)
{
    Channel ch;
    ch.Run(1, Noise(1024, 9, 100.0f));
    const std::vector<float> h = ch.history;
    ch.Run(4, std::vector<float>(1024, 0.0f));
    for (int n = 0; n < 448; ++n)
        ASSERT_EQ(ch.output[n], h[n]);
    const float c = kTXCOverlapScale;
    const float* s = ch.synthesis->shortWindow;
    for (int i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(ch.output[448 + i], -8.0f * c * s[127 - i] * h[511 - i]);
        EXPECT_FLOAT_EQ(ch.output[575 - i], -8.0f * c * s[i] * h[511 - i]);
    }
    for (int n = 576; n < 1024; ++n)
        ASSERT_EQ(ch.output[n], 0.0f);
}

TEST(Overlap, LongWindowFollowsRateAndChannels)
{
    EXPECT_TRUE(TXCUsesSecondLongWindow(11025, 2));
    EXPECT_TRUE(TXCUsesSecondLongWindow(24000, 2));
    EXPECT_FALSE(TXCUsesSecondLongWindow(32000, 2));
    EXPECT_TRUE(TXCUsesSecondLongWindow(32000, 1));
    EXPECT_FALSE(TXCUsesSecondLongWindow(44100, 1));
    float w[1024];
    TXCChooseLongWindow(w, 44100, 2);
    EXPECT_FLOAT_EQ(w[0], static_cast<float>(std::sin(kPi * 0.5 / 2048)));
    for (int n = 0; n < 1024; ++n)
        ASSERT_NEAR(double(w[n]) * w[n] + double(w[1023 - n]) * w[1023 - n], 1.0, 1e-6);
}

TEST(Overlap, UnknownBlockTypeGivesSilence)
{
    Channel ch;
    ch.Run(1, Noise(1024, 10, 100.0f));
    const std::vector<float> h = ch.history;
    std::vector<float> spectrum = Noise(1024, 11);
    TXCSynthesiseChannel(ch.synthesis.get(), 8, spectrum.data(), ch.history.data(), ch.output.data());
    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ(ch.output[n], 0.0f);
    EXPECT_EQ(ch.history, h);
}

}  // namespace
