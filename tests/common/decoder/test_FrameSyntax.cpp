// Frames written bit by bit, read back by the frame parser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/decoder/DecoderFixture.h"
#include "decoder/Dequant.h"
#include "support/decoder/TXCEncoder.h"

namespace {

using txctest::BitWriter;

void WriteCode(BitWriter& writer, int codebook, std::initializer_list<int32_t> values)
{
    const std::vector<int32_t> v(values);
    const txctest::CodeWord code = txctest::FindCodeWord(codebook, txctest::PackLeaf(codebook, v.data()));
    ASSERT_GT(code.length, 0);
    writer.Write(code.bits, code.length);
}

void WriteScaleStep(BitWriter& writer, int32_t difference)
{
    WriteCode(writer, 16, {difference});
}

std::vector<uint8_t> Bytes(const BitWriter& writer) { return writer.Bytes(); }

// Header of a mono long block without M/S: reserved bit, type, M/S flag.
BitWriter LongHeader(int type = 0)
{
    BitWriter writer;
    writer.Write(0, 1);
    writer.Write(uint32_t(type), 3);
    writer.Write(0, 1);
    return writer;
}

class FrameSyntax : public ::testing::Test {
protected:
    ScopedDecoder mono{22050, 1};
    QuietDebugOutput quiet;
};

TEST_F(FrameSyntax, OneSilentSectionOf31And18CoversTheLongBlock)
{
    BitWriter w = LongHeader();
    w.WriteBits("0000 11111 10010");
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].sectionCount, 1);
    EXPECT_EQ(mono->syntax[0].sectionEnd[0], 49);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(mono->channels[0].spectrum[i], 0.0f);

    std::vector<int16_t> pcm;
    const std::vector<uint8_t> bytes = Bytes(w);
    EXPECT_EQ(mono.Decode(&bytes, 1, kTXCDecodeNoConcealment, pcm), kTXCResultOk);
    ASSERT_EQ(pcm.size(), 1024u);
    for (int16_t s : pcm)
        ASSERT_EQ(s, 0);
}

TEST_F(FrameSyntax, SectionsThatOverrunTheBandsFailAndLeaveSilence)
{
    BitWriter w = LongHeader();
    w.WriteBits("0000 11111 11111");  // 31 + 31: past 49 bands
    EXPECT_EQ(mono.Parse(Bytes(w)), kTXCFrameSectionsOverrun);

    std::vector<int16_t> pcm;
    const std::vector<uint8_t> bytes = Bytes(w);
    EXPECT_EQ(mono.Decode(&bytes, 1, kTXCDecodeNoConcealment, pcm), kTXCResultBadFrame);
    ASSERT_EQ(pcm.size(), 1024u) << "the failed frame's place is filled";
    for (int16_t s : pcm)
        ASSERT_EQ(s, 0);
    ASSERT_NE(QuietDebugOutput::Last(), nullptr);
    EXPECT_EQ(std::string(QuietDebugOutput::Last()), "Bottomed Out");
}

TEST_F(FrameSyntax, AllOnesThatReachTheLastBandIsFollowedByAFieldThatMustBeZero)
{
    BitWriter ok = LongHeader();
    ok.WriteBits("0000 10010  0000 11111 00000");  // 18, then 31 + 0
    EXPECT_EQ(mono.Parse(Bytes(ok)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].sectionCount, 2);

    BitWriter bad = LongHeader();
    bad.WriteBits("0000 10010  0000 11111 00001");
    EXPECT_EQ(mono.Parse(Bytes(bad)), kTXCFrameSectionsOverrun);
}

TEST_F(FrameSyntax, ZeroLengthSectionsNeverHang)
{
    // All zeros: a long block of endless empty sections of codebook 0.
    EXPECT_EQ(mono.Parse(std::vector<uint8_t>(64, 0)), kTXCFrameTooManySections);
    EXPECT_EQ(mono.Parse({}), kTXCFrameTooManySections);
    // 48 empty sections and one covering everything: 49 sections, accepted.
    BitWriter w = LongHeader();
    for (int i = 0; i < 48; ++i)
        w.WriteBits("0000 00000");
    w.WriteBits("0000 11111 10010");
    EXPECT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].sectionCount, 49);
}

TEST_F(FrameSyntax, ShortBlocksUseThreeBitLengthsOver112Bands)
{
    BitWriter w;
    w.WriteBits("0 011 1111111 0  0000");
    for (int i = 0; i < 16; ++i)
        w.WriteBits("111");
    w.WriteBits("000");  // 16 x 7 = 112 and the closing field
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->frame.blockType, 3);
    EXPECT_EQ(mono->frame.groupCount, 1);
    EXPECT_EQ(mono->syntax[0].sectionEnd[0], 112);
}

TEST_F(FrameSyntax, GroupingBitsMarkWhereGroupsEnd)
{
    BitWriter w;
    w.WriteBits("0 011 0101010  0  0000");
    for (int i = 0; i < 16; ++i)
        w.WriteBits("111");
    w.WriteBits("000");
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    ASSERT_EQ(mono->frame.groupCount, 5);
    const int expected[5] = {1, 3, 5, 7, 8};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(mono->frame.groupEnds[g], expected[g]);
}

TEST_F(FrameSyntax, ScaleFactorsStepFromTheFirstSevenBitValue)
{
    BitWriter w = LongHeader();
    w.WriteBits("0001 00010  0000 11111 10000");  // codebook 1 on 2 bands, silence on 47
    w.WriteBits("0010100");                       // 20
    WriteScaleStep(w, 62 - 60);                   // codebook-16 value 62: 20 + 2 = 22
    WriteCode(w, 1, {1, 0, 0, 1});
    WriteCode(w, 1, {0, -1, 1, 0});
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].scaleFactor[0], 20);
    EXPECT_EQ(mono->syntax[0].scaleFactor[1], 22);
    EXPECT_EQ(mono->syntax[0].scaleFactor[2], 0);
    const float* x = mono->channels[0].spectrum;
    EXPECT_EQ(x[0], 50.0f);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(x[3], 50.0f);
    EXPECT_EQ(x[5], -79.0f);  // gain[22] = round(10^2.2 / 2)
    EXPECT_EQ(x[6], 79.0f);
    EXPECT_EQ(mono->channels[0].quantised[5], -1);
}

struct ScaleCase {
    const char* first;
    int32_t step;
    TXCFrameError expected;
};

TEST_F(FrameSyntax, ScaleFactorsOutsideZeroTo96Fail)
{
    const ScaleCase cases[] = {
        {"1100000", 0, kTXCFrameOk},                   // 96
        {"1100000", 1, kTXCFrameScaleFactorRange},     // 96 + 1 = 97
        {"1011111", 1, kTXCFrameOk},                   // 95 + 1 = 96
        {"1100001", 0, kTXCFrameScaleFactorRange},     // a first value of 97
        {"1111111", -60, kTXCFrameScaleFactorRange},   // 127
        {"0000000", -1, kTXCFrameScaleFactorRange},    // 0 - 1
        {"0111100", -60, kTXCFrameOk},                 // 60 - 60 = 0
    };
    for (const ScaleCase& c : cases) {
        BitWriter w = LongHeader();
        w.WriteBits("0001 00010  0000 11111 10000");
        w.WriteBits(c.first);
        WriteScaleStep(w, c.step);
        WriteCode(w, 1, {0, 0, 0, 0});
        WriteCode(w, 1, {0, 0, 0, 0});
        EXPECT_EQ(mono.Parse(Bytes(w)), c.expected) << c.first << " " << c.step;
    }
}

// Codebook 15 on one band of four coefficients, scale factor 0.
BitWriter EscapeFrame()
{
    BitWriter w = LongHeader();
    w.WriteBits("1111 00001  0000 11111 10001");  // escape codebook on band 0, silence on 48
    w.WriteBits("0000000");
    return w;
}

TEST_F(FrameSyntax, EscapesReplaceSixteenWithAMagnitudeOfTwoToTheNPlusM)
{
    BitWriter w = EscapeFrame();
    WriteCode(w, 15, {16, -3});
    w.WriteBits("110 000101");  // N = 6, m = 5: 69
    WriteCode(w, 15, {-16, 16});
    for (int i = 0; i < 16; ++i)  // N = 20 > 16: 4 high bits, then 16 low bits
        w.Write(1, 1);
    w.WriteBits("0  1010 0101101001011010");
    w.WriteBits("0 0000");  // N = 4, m = 0: 16
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    const int32_t* q = mono->channels[0].quantised;
    EXPECT_EQ(q[0], 69);
    EXPECT_EQ(q[1], -3);
    EXPECT_EQ(q[2], -((1 << 20) + 0xA5A5A));
    EXPECT_EQ(q[3], 16);
    const float* x = mono->channels[0].spectrum;
    EXPECT_EQ(x[0], float(0.5 * (69.0 * std::sqrt(69.0))));
    EXPECT_EQ(x[2], -0.5f * TXCPowerOneAndHalf((1u << 20) + 0xA5A5Au));
}

TEST_F(FrameSyntax, AnEscapeRunLongerThan26Fails)
{
    for (int run : {26, 27, 40}) {
        BitWriter w = EscapeFrame();
        WriteCode(w, 15, {16, 0});
        for (int i = 0; i < run; ++i)
            w.Write(1, 1);
        w.Write(0, 1);
        w.Write(0x3FFFFFFFu, 30);  // m for N = 30: the largest magnitude 2^31 - 1
        WriteCode(w, 15, {0, 0});
        const TXCFrameError result = mono.Parse(Bytes(w));
        if (run == 26) {
            ASSERT_EQ(result, kTXCFrameOk);
            EXPECT_EQ(mono->channels[0].quantised[0], 0x7FFFFFFF);
        } else {
            EXPECT_EQ(result, kTXCFrameEscapeTooLong) << run;
        }
    }
    // A block that ends inside the run: the zeros after it end the run.
    BitWriter cut = EscapeFrame();
    WriteCode(cut, 15, {16, 0});
    cut.WriteBits("1111");
    cut.AlignToByte();
    EXPECT_EQ(mono.Parse(Bytes(cut)), kTXCFrameOk);
}

TEST_F(FrameSyntax, AGroupCodesAScaleFactorForABandCodedInAnyOfItsWindows)
{
    // One group of eight windows; band 2 is silent in window 0 but coded in
    // window 3, so the first window's band 2 gets a scale factor all share.
    BitWriter w;
    w.WriteBits("0 011 1111111 0");
    const int bandIn3 = 3 * 14 + 2;  // 44
    w.WriteBits("0000 111 111 111 111 111 111 010");  // 44 silent bands
    w.WriteBits("0001 001");                          // band 44: codebook 1
    w.WriteBits("0000 111 111 111 111 111 111 111 111 111 100");  // 67 silent
    w.WriteBits("0011110");                           // scale factor 30
    WriteCode(w, 1, {1, 1, 0, 0});
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    const TXCChannelSyntax& s = mono->syntax[0];
    EXPECT_EQ(s.bandCodebook[2], 1) << "the OR rule marks the first window's band";
    EXPECT_EQ(s.bandCodebook[bandIn3], 1);
    for (int window = 0; window < 8; ++window)
        EXPECT_EQ(s.scaleFactor[window * 14 + 2], 30) << window;
    EXPECT_EQ(s.scaleFactor[3], 0);
    const float* x = mono->channels[0].spectrum;
    const int start = 3 * 128 + 8;  // short band 2 starts at 8
    EXPECT_EQ(x[start], 500.0f);    // gain[30] = round(10^3 / 2)
    EXPECT_EQ(x[start + 1], 500.0f);
    EXPECT_EQ(x[start + 2], 0.0f);
}

TEST_F(FrameSyntax, TheMsMasksAreReadPerGroupEvenInMono)
{
    BitWriter w;
    w.WriteBits("0 011 1110111 1");  // groups [4, 8], M/S on
    std::string masks;
    for (int i = 0; i < 28; ++i)
        masks += (i % 3 == 0) ? '1' : '0';
    w.WriteBits(masks.c_str());
    w.WriteBits("0000");
    for (int i = 0; i < 16; ++i)
        w.WriteBits("111");
    w.WriteBits("000");
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_TRUE(mono->frame.msFlag);
    ASSERT_EQ(mono->frame.groupCount, 2);
    EXPECT_EQ(mono->frame.groupEnds[0], 4);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(mono->frame.msMask[i], i % 3 == 0 ? 1 : 0) << i;
}

TEST(Gains, FollowTheTwoRoundedFormulas)
{
    EXPECT_EQ(TXCGain(0), 0.5);
    EXPECT_EQ(TXCGain(10), 5.0);
    EXPECT_EQ(TXCGain(19), std::round(16.0 * std::pow(10.0, 1.9)) / 32.0);
    EXPECT_EQ(TXCGain(20), 50.0);
    EXPECT_EQ(TXCGain(96), 1990535853.0);
    // 97 is the first index whose gain would pass 2^31 - 1.
    EXPECT_LE(std::pow(10.0, 9.6) / 2.0, 2147483647.0);
    EXPECT_GT(std::pow(10.0, 9.7) / 2.0, 2147483647.0);
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    for (int i = 0; i <= 96; ++i)
        EXPECT_EQ(decoder->gains[i], float(TXCGain(i))) << i;
    EXPECT_EQ(decoder->powers[4], 8.0f);
    EXPECT_EQ(TXCPower(decoder->powers, 10000), 1000000.0f);
    EXPECT_EQ(TXCPower(decoder->powers, 9999), TXCPowerOneAndHalf(9999));
}

}  // namespace
