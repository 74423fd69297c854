// Frames of every block type written by the test encoder and parsed back.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "support/decoder/DecoderFixture.h"
#include "support/decoder/TXCEncoder.h"

namespace {

using txctest::BitWriter;
using txctest::ChannelFrame;
using txctest::FramePlan;

// Kinds 1 to 3 draw evenly from -1 to 1, -4 to 4 and -15 to 15. Any other kind gives, one time in
// eight each, a magnitude of 16 to 2015 or one from 131072 up to 1179647, and otherwise 0 to 15,
// with a random sign.
int32_t RandomValue(std::mt19937& random, int kind)
{
    switch (kind) {
    case 1:
        return int32_t(random() % 3) - 1;
    case 2:
        return int32_t(random() % 9) - 4;
    case 3:
        return int32_t(random() % 31) - 15;
    default: {
        // Mostly ordinary values with a few escapes, some far above 2^16.
        const uint32_t pick = random() % 8;
        const int32_t magnitude = pick == 0 ? int32_t(16 + random() % 2000)
                                  : pick == 1 ? int32_t((1u << 17) + random() % (1u << 20))
                                              : int32_t(random() % 16);
        return random() % 2 == 0 ? magnitude : -magnitude;
    }
    }
}

// A random frame: groups, masks, and per band a silent or a filled band with
// a scale factor whose steps stay within 60.
FramePlan RandomFrame(std::mt19937& random, int blockType, uint32_t rate, int channels)
{
    const TXCBlockLayout& layout = txctest::LayoutsFor(rate).types[blockType];
    FramePlan plan;
    plan.blockType = blockType;
    plan.channelCount = channels;
    if (blockType == kTXCShortBlockType) {
        plan.groupEnds.clear();
        // Each boundary between windows is kept with odds of one in three, and 8 is always added
        // last, so the ends rise strictly and cover all eight windows. Ends of 3, 5 and 8 mean
        // windows 0 to 2, 3 to 4 and 5 to 7.
        for (int w = 1; w < 8; ++w)
            if (random() % 3 == 0)
                plan.groupEnds.push_back(w);
        plan.groupEnds.push_back(8);
    }
    const size_t groups = blockType == kTXCShortBlockType ? plan.groupEnds.size() : 1;
    plan.msFlag = random() % 2 == 0;
    // One mask entry per band of each group, not per window. It is filled even when msFlag is off,
    // and ExpectParsedAs then leaves it out of the comparison.
    plan.msMask.resize(groups * size_t(layout.bandsPerWindow));
    for (uint8_t& bit : plan.msMask)
        bit = uint8_t(random() % 2);
    for (int c = 0; c < channels; ++c) {
        ChannelFrame& channel = plan.channels[c];
        int scale = int(random() % 97);
        int first = 0;
        for (size_t g = 0; g < groups; ++g) {
            const int end = blockType == kTXCShortBlockType ? plan.groupEnds[g] : 1;
            for (int k = 0; k < layout.bandsPerWindow; ++k) {
                // The factor moves by at most 20 per band and stays within 0 to 96, so 90 plus a
                // step of 15 is held at 96. It carries over from the last band of one group to the
                // first band of the next.
                scale = std::clamp(scale + int(random() % 41) - 20, 0, 96);
                // Windows of one group share the factor of band k, but each window draws its own
                // kind, so a group can mix silent and filled windows.
                for (int w = first; w < end; ++w) {
                    // Bands are numbered window by window. For the other block types the only
                    // window is 0 and this is simply k.
                    const int band = w * layout.bandsPerWindow + k;
                    channel.scaleFactors[size_t(band)] = uint8_t(scale);
                    const int kind = int(random() % 5);
                    const int start = band == 0 ? 0 : layout.codedBandEnds[band - 1];
                    for (int i = start; i < layout.codedBandEnds[band]; ++i)
                        channel.quantised[size_t(i)] = kind == 0 ? 0 : RandomValue(random, kind);
                }
            }
            first = end;
        }
    }
    return plan;
}

// Compares the decoder's state after a parse with the plan that was written. The ASSERT macros
// return only from this helper, so a caller that goes on to more work has to look at HasFailure
// itself.
void ExpectParsedAs(const ScopedDecoder& decoder, const FramePlan& plan, uint32_t rate)
{
    const TXCBlockLayout& layout = txctest::LayoutsFor(rate).types[plan.blockType];
    EXPECT_EQ(decoder->frame.blockType, plan.blockType);
    if (plan.blockType == kTXCShortBlockType) {
        // The count has to match before the loop below indexes the parsed ends.
        ASSERT_EQ(decoder->frame.groupCount, int(plan.groupEnds.size()));
        for (size_t g = 0; g < plan.groupEnds.size(); ++g)
            EXPECT_EQ(decoder->frame.groupEnds[g], plan.groupEnds[g]);
    } else {
        EXPECT_EQ(decoder->frame.groupCount, 1);
    }
    EXPECT_EQ(decoder->frame.msFlag, plan.msFlag);
    if (plan.msFlag) {
        for (size_t i = 0; i < plan.msMask.size(); ++i)
            ASSERT_EQ(decoder->frame.msMask[i], plan.msMask[i]) << "mask " << i;
    }
    for (int c = 0; c < plan.channelCount; ++c) {
        const ChannelFrame& channel = plan.channels[c];
        const TXCChannelBuffers& buffers = decoder->channels[c];
        const TXCChannelSyntax& syntax = decoder->syntax[c];
        for (int band = 0; band < layout.codedBands; ++band) {
            const int start = band == 0 ? 0 : layout.codedBandEnds[band - 1];
            for (int i = start; i < layout.codedBandEnds[band]; ++i) {
                ASSERT_EQ(buffers.quantised[i], channel.quantised[size_t(i)]) << "channel " << c << " line " << i;
                // Scale factors are compared only on nonzero lines. RandomFrame also assigns
                // factors to silent bands, and what the parser holds for those is left open.
                if (channel.quantised[size_t(i)] != 0) {
                    ASSERT_EQ(syntax.scaleFactor[band], channel.scaleFactors[size_t(band)]) << "band " << band;
                    // Exact float equality is intended: the parsed line must match the helper's
                    // dequantised value with no tolerance.
                    ASSERT_EQ(buffers.spectrum[i],
                              txctest::Dequantised(channel.scaleFactors[size_t(band)], channel.quantised[size_t(i)]))
                        << "line " << i;
                } else {
                    ASSERT_EQ(buffers.spectrum[i], 0.0f);
                }
            }
        }
    }
}

// The parameters are block type, sample rate and channel count, in that order.
class RoundTrip : public ::testing::TestWithParam<std::tuple<int, uint32_t, int>> {};

TEST_P(RoundTrip, EncodedFramesParseBackToTheSameValues)
{
    const auto [blockType, rate, channels] = GetParam();
    ScopedDecoder decoder(rate, uint16_t(channels));
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // The seed depends only on the parameters, so a failure repeats on every run, and each
    // combination gets its own sequence. Type 3 at 22050 with two channels gives 3000 + 500 + 2 =
    // 3502.
    std::mt19937 random(uint32_t(blockType * 1000 + int(rate % 1000) * 10 + channels));
    // All twelve frames go through the same decoder, so values left over from an earlier frame
    // would show as a mismatch in a later one.
    for (int round = 0; round < 12; ++round) {
        const FramePlan plan = RandomFrame(random, blockType, rate, channels);
        BitWriter writer;
        ASSERT_TRUE(txctest::WriteFrame(writer, plan, rate));
        ASSERT_EQ(decoder.Parse(writer.Bytes()), kTXCFrameOk) << "round " << round;
        // The parser stops exactly where the writer stopped.
        const TXCBitReader& reader = decoder->reader;
        // The position is the bytes taken, including those counted past the end, less the bits
        // still held. Ten bytes with 5 bits held means bit 75.
        EXPECT_EQ((reader.bytesConsumed + reader.bytesPastEnd) * 8 - uint32_t(reader.bits), writer.BitCount());
        ExpectParsedAs(decoder, plan, rate);
        // Stops after the first bad frame, since a failed ASSERT inside the helper does not end
        // this test.
        if (HasFailure())
            return;
    }
}

// Range excludes its upper bound, so types 0 to 7 run at two rates and two channel counts, 32
// cases in all.
INSTANTIATE_TEST_SUITE_P(EveryBlockType, RoundTrip,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Values(22050u, 44100u),
                                            ::testing::Values(1, 2)));

TEST(RoundTripSections, EveryCodebookCarriesABandItFits)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // Rows are indexed by codebook number; row 0 is a placeholder that the loop skips. The last
    // row puts 16 and -40000 beside 15 and -15, so codebook 15 is tried with values on both sides
    // of that magnitude.
    const int32_t samples[16][4] = {
        {}, {1, -1, 0, 0}, {0, 1, 1, 0}, {2, -2, 1, 1}, {-2, 0, 0, 2}, {3, -3, 2, 0}, {-3, 1, 0, 0},
        {4, 0, -4, 2}, {-4, 4, 1, 1}, {5, -5, 0, 1}, {-5, 3, 2, 2}, {7, -7, 6, 0}, {10, -10, 9, 1},
        {12, -12, 0, 5}, {13, -13, 1, 1}, {16, -40000, 15, -15},
    };
    FramePlan plan;
    ChannelFrame& channel = plan.channels[0];
    for (int codebook = 1; codebook <= 15; ++codebook) {
        const int band = codebook - 1;
        const int start = band == 0 ? 0 : kTXCLongBandEnds[band - 1];
        for (int j = 0; j < 4; ++j)
            channel.quantised[size_t(start + j)] = samples[codebook][j];
        // Factors run from 11 to 25, different for each band, so a factor stored under the wrong
        // band is noticed.
        channel.scaleFactors[size_t(band)] = uint8_t(10 + codebook);
        channel.sections.push_back({codebook, 1});
    }
    // The fifteen one-band sections and this one of 34 must add up to the 49 bands.
    channel.sections.push_back({0, 49 - 15});
    BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    ASSERT_EQ(decoder.Parse(writer.Bytes()), kTXCFrameOk);
    ExpectParsedAs(decoder, plan, 22050);
    for (int codebook = 1; codebook <= 15; ++codebook)
        EXPECT_EQ(decoder->syntax[0].sectionCodebook[codebook - 1], codebook);

    // A codebook that cannot hold the band's values is refused by the writer.
    plan.channels[0].sections[0].codebook = 2;
    // Only the first section and its first value change; everything else in the plan was accepted
    // above, so the refusal comes from this pair.
    plan.channels[0].quantised[0] = 2;
    BitWriter refused;
    EXPECT_FALSE(txctest::WriteFrame(refused, plan, 22050));
}

// Frames of one call follow each other on byte boundaries.
TEST(RoundTripFrames, SeveralFramesOfOneBlockDecodeInOrder)
{
    ScopedDecoder decoder(44100, 2);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::mt19937 random(7);
    BitWriter writer;
    // Overwritten on each pass, so after the loop it holds the type 2 frame, the one whose parsed
    // state the decoder still has after Decode.
    FramePlan last;
    for (int type : {1, 3, 7, 2}) {
        last = RandomFrame(random, type, 44100, 2);
        ASSERT_TRUE(txctest::WriteFrame(writer, last, 44100));
        writer.AlignToByte();
    }
    std::vector<int16_t> pcm;
    const std::vector<uint8_t> bytes = writer.Bytes();
    EXPECT_EQ(decoder.Decode(&bytes, 4, kTXCDecodeNoConcealment, pcm), kTXCResultOk);
    // Each frame yields 1024 samples for each of two channels, 2048 values.
    EXPECT_EQ(pcm.size(), 4u * 2048u);
    EXPECT_EQ(decoder->frameCounter, 4u);
    ExpectParsedAs(decoder, last, 44100);
}

// A block that stops early reads as if it went on with zero bytes.
TEST(RoundTripFrames, AShortBlockDecodesAsIfFollowedByZeros)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    FramePlan plan;
    plan.channels[0].sections.push_back({1, 49});  // all zeros: codeword 0 of codebook 1
    plan.channels[0].quantised[0] = 1;
    plan.channels[0].quantised[1] = 1;
    BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    std::vector<uint8_t> bytes = writer.Bytes();
    // The test rests on this codeword being a single 0 bit: only then does the long run of zero
    // values end the frame in zero bytes that can be cut off.
    ASSERT_EQ(txctest::FindCodeWord(1, 0).length, 1);
    ASSERT_EQ(txctest::FindCodeWord(1, 0).bits, 0u);
    size_t cut = bytes.size();
    while (cut > 0 && bytes[cut - 1] == 0)
        --cut;
    // Without a long enough zero tail the cut would remove little and the test would prove almost
    // nothing.
    ASSERT_LT(cut + 20, bytes.size()) << "the frame should end in many zero bytes";
    bytes.resize(cut);
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&bytes, 1, kTXCDecodeNoConcealment, pcm), kTXCResultOk);
    // Parses the shortened block once more so that the values, and not just the result code, are
    // compared with the plan.
    ASSERT_EQ(decoder.Parse(bytes), kTXCFrameOk);
    ExpectParsedAs(decoder, plan, 22050);
}

// A PCM signal encoded to long blocks gives frames the decoder parses, with
// the spectrum the forward transform made, to the quantiser's precision.
TEST(RoundTripPcm, EncodedPcmParsesIntoItsQuantisedSpectra)
{
    std::vector<int16_t> pcm(2 * 1500);
    for (size_t i = 0; i < 1500; ++i) {
        pcm[2 * i] = int16_t(8000.0 * std::sin(0.05 * double(i)));
        pcm[2 * i + 1] = int16_t((i * 37) % 2001) - 1000;
    }
    const auto frames = txctest::EncodePcm(pcm.data(), 1500, 2, 22050, 15);
    // 1500 samples fill two blocks of 1024, and one more frame is needed because each block
    // overlaps the next.
    ASSERT_EQ(frames.size(), 3u);
    ScopedDecoder decoder(22050, 2);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // Frame 0 covers 1024 zeros followed by the first 1024 samples, so only the upper half is
    // filled, from the even positions that hold channel 0.
    std::vector<double> block(2048, 0.0);
    for (size_t i = 0; i < 1024; ++i)
        block[1024 + i] = pcm[2 * i];
    std::vector<float> expected(1024);
    txctest::ForwardLongTransform(block.data(), txctest::SineWindow(), expected.data());
    ASSERT_EQ(decoder.Parse(frames[0]), kTXCFrameOk);
    double error = 0, energy = 0;
    for (int i = 0; i < 1024; ++i) {
        const double d = double(decoder->channels[0].spectrum[i]) - double(expected[size_t(i)]);
        error += d * d;
        energy += double(expected[size_t(i)]) * double(expected[size_t(i)]);
    }
    EXPECT_GT(energy, 0.0);
    // The quantiser makes the spectra differ, so the squared error is bounded relative to the
    // signal's energy instead of line by line.
    EXPECT_LT(error, energy * 0.01) << "quantisation noise above -20 dB";
    for (const auto& bytes : frames) {
        std::vector<int16_t> out;
        EXPECT_EQ(decoder.Decode(&bytes, 1, kTXCDecodeNoConcealment, out), kTXCResultOk);
        EXPECT_EQ(out.size(), 2048u);
    }
}

}  // namespace

namespace {

// The long-block synthesis written straight from its formulas (DCT-IV of
// 1024, sine window, overlap with the previous block's first half), used
// only to pin the encoder's forward transform to the decoder's convention.
void ReferenceLongSynthesis(const float* spectrum, std::vector<double>& history, std::vector<double>& out)
{
    constexpr int N = 1024;
    const double pi = 3.14159265358979323846;
    const std::vector<double> w = txctest::SineWindow();
    // A direct double sum, about a million cosines per frame; slow, but it shares no
    // fast-transform code with what it checks.
    std::vector<double> y(N);
    for (int n = 0; n < N; ++n) {
        double sum = 0;
        for (int k = 0; k < N; ++k)
            sum += double(spectrum[k]) * std::cos(pi / N * (k + 0.5) * (n + 0.5));
        y[size_t(n)] = sum;
    }
    const double c = std::sqrt(2.0) / N;
    out.assign(N, 0.0);
    // Each pass makes two mirrored outputs from one new value and one kept value. For i = 0,
    // out[0] and out[1023] both use y[512] and history[511] with the window weights exchanged, so
    // the old block fades out as the new one fades in.
    for (int i = 0; i < N / 2; ++i) {
        out[size_t(i)] = c * (w[size_t(i)] * y[size_t(N / 2 + i)] - w[size_t(N - 1 - i)] * history[size_t(N / 2 - 1 - i)]);
        out[size_t(N - 1 - i)] =
            -c * (w[size_t(N - 1 - i)] * y[size_t(N / 2 + i)] + w[size_t(i)] * history[size_t(N / 2 - 1 - i)]);
    }
    // Must follow the output loop, which still reads the previous block's values. Only the first
    // half of y is kept, as the second half has just been used.
    for (int i = 0; i < N / 2; ++i)
        history[size_t(i)] = y[size_t(i)];
}

TEST(RoundTripPcm, TheFrontEndInvertsTheLongBlockSynthesis)
{
    const size_t count = 2500;
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
        pcm[i] = int16_t(9000.0 * std::sin(0.02 * double(i)) + 3000.0 * std::sin(0.7 * double(i)));
    const auto frames = txctest::EncodePcm(pcm.data(), count, 1, 44100, 4000);
    // 2500 samples span three blocks, plus the extra frame that completes the last overlap.
    ASSERT_EQ(frames.size(), 4u);
    ScopedDecoder decoder(44100, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // The history starts at zero, matching the silence before the first sample, and has to hold
    // 512 entries.
    std::vector<double> history(512, 0.0), out;
    double error = 0, energy = 0;
    // Frames must be taken in order, because the history passes from each one to the next. Frame 0
    // is synthesised too, although its output is not compared, since frame 1 needs its half.
    for (size_t t = 0; t < frames.size(); ++t) {
        ASSERT_EQ(decoder.Parse(frames[t]), kTXCFrameOk);
        ReferenceLongSynthesis(decoder->channels[0].spectrum, history, out);
        // Frame t gives back samples 1024 (t - 1) to 1024 t.
        for (size_t i = 0; i < 1024 && t > 0; ++i) {
            const size_t index = (t - 1) * 1024 + i;
            // The signal counts as zero past its end: in frame 3, i = 452 gives index 2500, the
            // first position beyond the input.
            const double expected = index < count ? double(pcm[index]) : 0.0;
            error += (out[i] - expected) * (out[i] - expected);
            energy += expected * expected;
        }
    }
    EXPECT_LT(error, energy * 1e-4) << "reconstruction below 40 dB";
}

}  // namespace
