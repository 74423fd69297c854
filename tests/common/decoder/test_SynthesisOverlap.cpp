// The long window of a stream and the overlap-add of every block type: against
// a model written out formula by formula in double precision, with a history
// and block values that are both non-zero, so that each output and history
// slot is pinned; and what each block type keeps in the history for the next.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

// Checks the overlap-add that joins a transformed block to the history left by the block before
// it. Model works out the expected output and the new history in double precision, and the
// parameterised test compares them slot by slot for types 0 to 7. The tests after it go through
// TXCTestChannel, where the history of one run feeds the next, and pin what types 1 and 2 keep and
// what types 3 and 4 take over. The last test checks the long window itself.
const double kPi = 3.14159265358979323846;

// The left methods fill the 1024 outputs from the block and the old history; the right methods
// fill the 512 history slots from the block alone. A history slot holds either a finished sample,
// already scaled by c, or a raw value that the next block's left side still has to window and
// scale.
struct Model {
    const TXCSynthesis& s;
    double c = std::sqrt(2.0) / 1024.0;

    double w(int n) const { return s.longWindow[n]; }
    double sw(int n) const { return s.shortWindow[n]; }

    void LongLeft(const std::vector<float>& x, const std::vector<float>& h, std::vector<double>& o) const
    {
        // A step fills two mirrored outputs from the same pair of inputs, so 512 steps cover all
        // 1024: i = 0 gives o[0] and o[1023] from x[512] and h[511].
        for (int i = 0; i < 512; ++i) {
            o[i] = c * (w(i) * x[512 + i] - w(1023 - i) * h[511 - i]);
            o[1023 - i] = -c * (w(1023 - i) * x[512 + i] + w(i) * h[511 - i]);
        }
    }
    void ShortLeft(const std::vector<float>& x, const std::vector<float>& h, std::vector<double>& o) const
    {
        for (int n = 0; n < 448; ++n)
            o[n] = h[n];
        for (int i = 0; i < 64; ++i) {
            // The factor 8 undoes the division by 8 in ShortRight, so both terms end up scaled by
            // c. Outputs 448 to 575 are the slope; the samples before it come finished from the
            // history, and those after it need no window.
            o[448 + i] = c * sw(i) * x[960 + i] - 8 * c * sw(127 - i) * h[511 - i];
            o[575 - i] = -c * sw(127 - i) * x[960 + i] - 8 * c * sw(i) * h[511 - i];
        }
        for (int n = 0; n < 448; ++n)
            o[576 + n] = -c * x[959 - n];
    }
    void LongRight(const std::vector<float>& x, std::vector<double>& h) const
    {
        for (int n = 0; n < 512; ++n)
            h[n] = x[n];
    }
    void ShortRight(const std::vector<float>& x, std::vector<double>& h) const
    {
        // x[511] down to x[64] become finished samples, which ShortLeft and EightShort copy out
        // unchanged as the next block's first 448 outputs.
        for (int n = 0; n < 448; ++n)
            h[n] = -c * x[511 - n];
        for (int i = 0; i < 64; ++i)
            h[448 + i] = x[i] / 8.0;
    }
    // v = overlap(P, C), 128 values.
    std::vector<double> Overlap(const double* p, const float* cw) const
    {
        std::vector<double> v(128);
        for (int i = 0; i < 64; ++i) {
            // This reads the upper half of cw; the lower half becomes p for the window after it.
            v[i] = 8 * c * (sw(i) * cw[64 + i] - sw(127 - i) * p[63 - i]);
            v[127 - i] = -8 * c * (sw(127 - i) * cw[64 + i] + sw(i) * p[63 - i]);
        }
        return v;
    }
    void EightShort(const std::vector<float>& x, const std::vector<float>& h, std::vector<double>& o,
                    std::vector<double>& hOut) const
    {
        for (int n = 0; n < 448; ++n)
            o[n] = h[n];
        std::vector<double> p(h.begin() + 448, h.end());
        std::vector<double> all;  // the eight overlaps, 1024 samples from O[448] on
        for (int win = 0; win < 8; ++win) {
            const std::vector<double> v = Overlap(p.data(), x.data() + 128 * win);
            all.insert(all.end(), v.begin(), v.end());
            p.assign(x.begin() + 128 * win, x.begin() + 128 * win + 64);
        }
        // The overlaps start at output 448, so 576 of their 1024 samples fit into this block and
        // the other 448 go into the history as finished samples.
        for (int n = 0; n < 576; ++n)
            o[448 + n] = all[n];
        for (int n = 0; n < 448; ++n)
            hOut[n] = all[576 + n];
        // Stored without the division by 8 of ShortRight, because Overlap scales window values by
        // 8c and not by c.
        for (int i = 0; i < 64; ++i)
            hOut[448 + i] = x[128 * 7 + i];
    }
};

std::vector<float> Random(int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& f : v)
        f = value(generator);
    return v;
}

class OverlapModel : public ::testing::TestWithParam<int> {};

TEST_P(OverlapModel, EveryOutputAndHistorySlotFollowsItsFormula)
{
    const int type = GetParam();
    for (uint32_t rate : {22050u, 44100u}) {  // second long window and sine window
        const auto synthesis = TXCTestSynthesis(rate, 2);
        ASSERT_NE(synthesis, nullptr);
        const Model model{*synthesis};
        const std::vector<float> x = Random(1024, 10 + unsigned(type));
        std::vector<float> history = Random(512, 20 + unsigned(type));
        // TXCOverlapAdd replaces the history in place, so the model needs a copy of the old one.
        const std::vector<float> before = history;
        std::vector<float> output(1024, 0.0f);
        TXCOverlapAdd(*synthesis, type, x.data(), history.data(), output.data());

        std::vector<double> o(1024), h(512);
        if (type == 3) {
            model.EightShort(x, before, o, h);
        } else {
            // Types 0 and 1 have a long left side, types 0 and 2 a long right side; types 4 to 7
            // are short on both.
            if (type == 0 || type == 1)
                model.LongLeft(x, before, o);
            else
                model.ShortLeft(x, before, o);
            if (type == 0 || type == 2)
                model.LongRight(x, h);
            else
                model.ShortRight(x, h);
        }
        // The tolerance is absolute near zero and relative for large values: 1e-5 at 0, about 0.01
        // at 1000.
        for (int n = 0; n < 1024; ++n)
            ASSERT_NEAR(output[n], o[n], 1e-5 * (1.0 + std::fabs(o[n]))) << "type " << type << " O[" << n << "]";
        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR(history[n], h[n], 1e-5 * (1.0 + std::fabs(h[n]))) << "type " << type << " H[" << n << "]";
    }
}

// Range leaves out its end, so this runs types 0 to 7.
INSTANTIATE_TEST_SUITE_P(BlockTypes, OverlapModel, ::testing::Range(0, 8));

TEST(Overlap, ZeroFirstFrameGivesSilenceAndLeavesHistoryZero)
{
    TXCTestChannel ch;
    ch.Run(0, std::vector<float>(1024, 0.0f));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(ch.output[i], 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(ch.history[i], 0.0f);
}

TEST(Overlap, ShortRightSideKeepsFinishedSamplesAndRawSlope)
{
    TXCTestChannel ch;
    std::vector<float> spectrum = TXCTestNoise(1024, 5, 100.0f);
    std::vector<float> x = spectrum;
    // The transform works in place, so x becomes the block values that the overlap-add gets, while
    // spectrum stays intact for Run.
    TXCDctIV(ch.synthesis->dct, x.data(), 1024);
    ch.Run(1, spectrum);
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(ch.history[448 + i], x[i] / 8.0f);
    for (int n = 0; n < 448; ++n)
        EXPECT_FLOAT_EQ(ch.history[n], -kTXCOverlapScale * x[511 - n]);
    // The next frame, eight short windows, starts with those finished samples.
    const std::vector<float> kept(ch.history.begin(), ch.history.begin() + 448);
    ch.Run(3, TXCTestNoise(1024, 6, 100.0f));
    // Compared exactly, because these samples are copied and not computed again.
    for (int n = 0; n < 448; ++n)
        ASSERT_EQ(ch.output[n], kept[n]);
}

TEST(Overlap, LongRightSideKeepsTheRawTransformHalf)
{
    TXCTestChannel ch;
    std::vector<float> spectrum = TXCTestNoise(1024, 8, 100.0f);
    std::vector<float> x = spectrum;
    TXCDctIV(ch.synthesis->dct, x.data(), 1024);
    ch.Run(2, spectrum);
    for (int n = 0; n < 512; ++n)
        ASSERT_EQ(ch.history[n], x[n]);
}

TEST(Overlap, WaveletFrameOfZerosPlaysOutTheHistory)
{
    TXCTestChannel ch;
    ch.Run(1, TXCTestNoise(1024, 9, 100.0f));
    const std::vector<float> h = ch.history;
    ch.Run(4, std::vector<float>(1024, 0.0f));
    for (int n = 0; n < 448; ++n)
        ASSERT_EQ(ch.output[n], h[n]);
    const float c = kTXCOverlapScale;
    const float* s = ch.synthesis->shortWindow;
    // With a zero block just the history term of the slope is left: i = 0 ties outputs 448 and 575
    // to h[511], and i = 63 ties 511 and 512 to h[448].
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
    // The squares of mirrored window values must add up to 1, or the aliasing of neighbouring long
    // blocks would not cancel at an even level.
    for (int n = 0; n < 1024; ++n)
        ASSERT_NEAR(double(w[n]) * w[n] + double(w[1023 - n]) * w[1023 - n], 1.0, 1e-6);
}

}  // namespace
