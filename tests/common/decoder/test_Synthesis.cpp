// The whole synthesis of a channel. The encoder's forward transforms against
// it: without quantisation every block type, in every allowed sequence, gives
// the signal back (one frame late); and a block type it does not know gives
// silence.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/decoder/analysis/Analysis.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

std::vector<float> TestSignal(int frames, uint32_t rate, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 1500.0f);
    std::vector<float> v(size_t(frames) * 1024);
    const double pi = 3.14159265358979323846;
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Sweep from 50 Hz to the Nyquist frequency over the signal, plus noise
        // and a few clicks, which short and wavelet blocks are for.
        const double f = 50.0 + (rate / 2.0 - 50.0) * double(i) / v.size();
        phase += 2 * pi * f / rate;
        v[i] = static_cast<float>(8000.0 * std::sin(phase)) + noise(random);
        if (i % 3000 == 1500)
            v[i] += 12000.0f;
    }
    return v;
}

struct Sequence {
    const char* name;
    std::vector<int32_t> types;  // repeated over the blocks
};

struct RoundTripCase {
    uint32_t rate;
    uint16_t channels;
};

class AnalysisRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AnalysisRoundTrip, EveryBlockTypeReconstructs)
{
    const RoundTripCase& p = GetParam();
    const Sequence sequences[] = {
        {"long", {0}},         {"long then short", {1, 2}}, {"eight short", {3}}, {"wavelet", {4}},
        {"hybrid low", {5}},   {"hybrid high", {6}},         {"short edges", {7}},
        {"mixed", {0, 1, 3, 4, 5, 6, 7, 2, 0, 0, 1, 7, 3, 2}}};
    const int frames = 14;
    const std::vector<float> signal = TestSignal(frames, p.rate, p.rate);
    TXCAnalysis analysis(p.rate, p.channels);
    ASSERT_TRUE(analysis.IsValid());
    for (const Sequence& seq : sequences) {
        std::vector<int32_t> types(frames + 1);
        for (int g = 0; g <= frames; ++g)
            types[g] = seq.types[g % seq.types.size()];
        for (int g = 1; g <= frames; ++g)
            ASSERT_TRUE(TXCAnalysis::MayFollow(types[g - 1], types[g])) << seq.name << " " << g;
        TXCSynthesis& synthesis = const_cast<TXCSynthesis&>(analysis.Synthesis());
        std::vector<float> history(512, 0.0f), output(1024), coefficients(1024);
        double worst = 0;
        for (int g = 0; g <= frames; ++g) {
            analysis.AnalyseBlock(signal.data(), frames, g, types[g], coefficients.data());
            TXCSynthesiseChannel(&synthesis, types[g], coefficients.data(), history.data(), output.data());
            for (int i = 0; i < 1024; ++i) {
                const float want = g == 0 ? 0.0f : signal[size_t(g - 1) * 1024 + i];
                worst = std::max(worst, double(std::fabs(output[i] - want)));
            }
        }
        // Well inside one step of 16-bit output for a signal of about 10^4.
        EXPECT_LT(worst, 0.08) << seq.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AnalysisRoundTrip,
                         ::testing::Values(RoundTripCase{11025, 1}, RoundTripCase{22050, 2},
                                           RoundTripCase{44100, 2}));

TEST(Overlap, UnknownBlockTypeGivesSilence)
{
    TXCTestChannel ch;
    ch.Run(1, TXCTestNoise(1024, 10, 100.0f));
    const std::vector<float> h = ch.history;
    std::vector<float> spectrum = TXCTestNoise(1024, 11);
    TXCSynthesiseChannel(ch.synthesis.get(), 8, spectrum.data(), ch.history.data(), ch.output.data());
    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ(ch.output[n], 0.0f);
    EXPECT_EQ(ch.history, h);
}

}  // namespace
