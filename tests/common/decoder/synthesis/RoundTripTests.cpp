// Whole sounds through the test encoder (every block type) and the decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/decoder/DecoderFixture.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace {

// A sweep over the whole band with noise and clicks, per channel a little
// different so that stereo coding has something to do.
std::vector<int16_t> TestPcm(size_t samples, int channels, uint32_t rate, uint32_t seed, double level = 1.0)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 800.0 * level);
    std::vector<int16_t> pcm(samples * size_t(channels));
    const double pi = 3.14159265358979323846;
    double phase = 0;
    for (size_t i = 0; i < samples; ++i) {
        const double f = 40.0 + (rate / 2.0 - 40.0) * double(i) / samples;
        phase += 2 * pi * f / rate;
        for (int c = 0; c < channels; ++c) {
            double v = 9000.0 * level * std::sin(phase + c) + noise(random);
            if (i % 2500 == 700)
                v += 9000.0 * level;
            pcm[i * size_t(channels) + size_t(c)] = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return pcm;
}

// Decodes the blocks and drops the first frame (the lag of one frame).
std::vector<int16_t> DecodeAll(const std::vector<std::vector<uint8_t>>& blocks, uint32_t rate, int channels,
                               uint32_t flags = kTXCDecodeNoConcealment)
{
    ScopedDecoder decoder(rate, uint16_t(channels));
    EXPECT_EQ(decoder.result(), kTXCResultOk);
    std::vector<int16_t> all, pcm;
    for (const auto& block : blocks) {
        EXPECT_EQ(decoder.Decode(&block, 1, flags, pcm), kTXCResultOk);
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    const size_t frame = 1024 * size_t(channels);
    if (all.size() < frame)
        return {};
    return std::vector<int16_t>(all.begin() + long(frame), all.end());
}

struct Quality {
    double snr;       // dB
    int32_t worst;    // largest sample error
};

Quality Compare(const std::vector<int16_t>& want, const std::vector<int16_t>& got)
{
    double signal = 0, error = 0;
    int32_t worst = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        const double d = double(got[i]) - want[i];
        signal += double(want[i]) * want[i];
        error += d * d;
        worst = std::max(worst, int32_t(std::fabs(d)));
    }
    if (got.size() < want.size())
        return {0.0, 65535};
    return {error == 0 ? 200.0 : 10.0 * std::log10(signal / error), worst};
}

// The finest scale factor (gain 0.5) with the |q|^1.5 law leaves a step of
// 0.75 (2 |x|)^(1/3) at a coefficient x. Long transforms carry a sample at
// about 32 times its size, the short ones at about 11 times, the wavelet tree
// at 1.4 times, so a loud signal is coded within 2 steps of 16-bit output by
// long blocks, 3 by short ones and only about 15 by wavelet and hybrid
// blocks; those reach 2 steps on quiet signals.
struct Sequence {
    const char* name;
    std::vector<int32_t> types;
    int32_t loudWorst;  // largest error for a signal of about 10^4
    double loudSnr;     // and the signal-to-noise ratio it keeps, in dB
};

const Sequence kSequences[] = {
    {"long", {0}, 2, 78},         {"long_short", {1, 2}, 2, 78}, {"eight_short", {3}, 3, 75},
    {"wavelet", {4}, 16, 65},     {"hybrid_low", {5}, 16, 67},   {"hybrid_high", {6}, 16, 67},
    {"short_edges", {7}, 2, 78},  {"mixed", {0, 1, 3, 4, 5, 6, 7, 2, 0, 1, 7, 3, 2}, 16, 72}};

struct Format {
    uint32_t rate;
    int channels;
};

class SoundRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(SoundRoundTrip, FineScaleFactorsKeepTheFormatsPrecision)
{
    const Format f = GetParam();
    const size_t samples = 14 * 1024 + 300;
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 1);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        encoding.maxMagnitude = 8191;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        ASSERT_EQ(blocks.size(), 16u) << seq.name;
        const Quality q = Compare(pcm, DecodeAll(blocks, f.rate, f.channels));
        EXPECT_LE(q.worst, seq.loudWorst) << seq.name;
        EXPECT_GE(q.snr, seq.loudSnr) << seq.name;
    }
}

TEST_P(SoundRoundTrip, FineScaleFactorsOnAQuietSignalStayWithinTwoSteps)
{
    const Format f = GetParam();
    const size_t samples = 8 * 1024;
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 3, 1.0 / 256);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        EXPECT_LE(Compare(pcm, DecodeAll(blocks, f.rate, f.channels)).worst, 2) << seq.name;
    }
}

TEST_P(SoundRoundTrip, CoarseQuantisationKeepsTheNoiseFloor)
{
    const Format f = GetParam();
    const size_t samples = 14 * 1024;
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 2);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        encoding.maxMagnitude = 7;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        ASSERT_FALSE(blocks.empty()) << seq.name;
        const Quality q = Compare(pcm, DecodeAll(blocks, f.rate, f.channels));
        // Largest magnitude 7 per band: each band's peak is coded to within
        // about a tenth, which keeps the error some 20 dB below the signal.
        EXPECT_GE(q.snr, 19.0) << seq.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundRoundTrip,
                         ::testing::Values(Format{11025, 1}, Format{22050, 2}, Format{44100, 2}),
                         [](const ::testing::TestParamInfo<Format>& p) {
                             return std::to_string(p.param.rate) + (p.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST(RoundTripStereo, MidSideCodingGivesBothChannelsBack)
{
    const size_t samples = 10 * 1024;
    for (uint32_t rate : {22050u, 44100u}) {
        const std::vector<int16_t> pcm = TestPcm(samples, 2, rate, 11);
        for (const Sequence& seq : kSequences) {
            txctest::BlockEncoding encoding;
            encoding.types = seq.types;
            encoding.midSide = true;
            const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, 2, rate, encoding);
            ASSERT_FALSE(blocks.empty());
            const Quality q = Compare(pcm, DecodeAll(blocks, rate, 2));
            // Each output adds the errors of both coded channels.
            EXPECT_LE(q.worst, 2 * seq.loudWorst) << rate << " " << seq.name;
            EXPECT_GE(q.snr, seq.loudSnr - 4) << rate << " " << seq.name;
        }
    }
}

// Mix mode synthesises only the second coded channel: without M/S it is
// made the sum L + R, with M/S it already is B = (L + R) / 2 and stays so.
TEST(RoundTripStereo, MixModeSendsTheSecondChannelToBothOutputs)
{
    const size_t samples = 6 * 1024;
    const std::vector<int16_t> pcm = TestPcm(samples, 2, 22050, 12);
    for (bool midSide : {false, true}) {
        txctest::BlockEncoding encoding;
        encoding.types = {1, 3, 7, 2};
        encoding.midSide = midSide;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, 2, 22050, encoding);
        const std::vector<int16_t> out = DecodeAll(blocks, 22050, 2, kTXCDecodeNoConcealment | kTXCDecodeMix);
        ASSERT_EQ(out.size(), pcm.size());
        int32_t worst = 0;
        for (size_t i = 0; i < samples; ++i) {
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
            const int32_t sum = int32_t(pcm[2 * i]) + pcm[2 * i + 1];
            const int32_t want = midSide ? int32_t(std::lround(sum / 2.0)) : std::clamp(sum, -32768, 32767);
            worst = std::max(worst, std::abs(out[2 * i] - want));
        }
        EXPECT_LE(worst, 3) << midSide;
    }
}

TEST(RoundTripEncoder, RefusesBrokenSequences)
{
    const std::vector<int16_t> pcm = TestPcm(2048, 1, 22050, 13);
    txctest::BlockEncoding encoding;
    encoding.types = {0, 3};  // a short left side after a long right side
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
    encoding.types = {1, 1};
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
    encoding.types = {8};
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
}

}  // namespace
