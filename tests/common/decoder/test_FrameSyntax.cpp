// The frame parser: frames written bit by bit and read back, the band tables
// of the eight block types, and frames of every block type written by the
// test encoder and parsed back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "decoder/Dequant.h"
#include "decoder/Wavelet.h"
#include "support/decoder/DecoderFixture.h"
#include "support/decoder/TXCEncoder.h"

// Frames written bit by bit, read back by the frame parser.
namespace {

using txctest::BitWriter;

// Tests the frame parser with hand-written bits, then with frames from the test encoder. The
// hand-written frames keep the bitstream order: header, M/S masks if flagged, sections, scale
// factors, coefficients with their escapes. Band layouts are compared with literal lists, because
// the encoder borrows its layouts from the decoder. Random plans then go through WriteFrame and
// Parse, and ExpectParsedAs compares the decoder's state with the plan. The last tests encode PCM
// and check the spectra, and check the signal rebuilt by a reference synthesis.
void WriteCode(BitWriter& writer, int codebook, std::initializer_list<int32_t> values)
{
    // The list has to hold one whole tuple of the codebook: the callers here pass four values for
    // codebook 1, two for 15 and one for 16.
    const std::vector<int32_t> v(values);
    const txctest::CodeWord code = txctest::FindCodeWord(codebook, txctest::PackLeaf(codebook, v.data()));
    // A fatal assertion leaves this helper but not the test that called it. The test is marked as
    // failed and goes on with the codeword left out.
    ASSERT_GT(code.length, 0);
    writer.Write(code.bits, code.length);
}

void WriteScaleStep(BitWriter& writer, int32_t difference)
{
    // Callers pass the signed step itself; PackLeaf turns it into the leaf that is looked up in
    // codebook 16.
    WriteCode(writer, 16, {difference});
}

std::vector<uint8_t> Bytes(const BitWriter& writer) { return writer.Bytes(); }

// Header of a mono long block without M/S: reserved bit, type, M/S flag.
BitWriter LongHeader(int type = 0)
{
    BitWriter writer;
    writer.Write(0, 1);
    writer.Write(uint32_t(type), 3);
    // The flag follows the type directly here. A type 3 header has seven grouping bits between the
    // two.
    writer.Write(0, 1);
    return writer;
}

// GoogleTest builds a new fixture for each test, so no decoder state passes from one test to the
// next. Several Parse calls inside one test do share the same decoder.
class FrameSyntax : public ::testing::Test {
protected:
    ScopedDecoder mono{22050, 1};
    QuietDebugOutput quiet;
};

TEST_F(FrameSyntax, OneSilentSectionOf31And18CoversTheLongBlock)
{
    BitWriter w = LongHeader();
    // A section is a 4-bit codebook and a run of 5-bit length fields, where a field of all ones
    // adds 31 and asks for another. Here 31 + 18 = 49 covers the long block, and codebook 0 needs
    // neither scale factors nor coefficients.
    w.WriteBits("0000 11111 10010");
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].sectionCount, 1);
    // Section ends are exclusive, so 49 means that bands 0 to 48 are covered.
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
    // The caller gets an error code and still a full frame of samples, so the output keeps its
    // length when a frame fails.
    EXPECT_EQ(mono.Decode(&bytes, 1, kTXCDecodeNoConcealment, pcm), kTXCResultBadFrame);
    ASSERT_EQ(pcm.size(), 1024u) << "the failed frame's place is filled";
    for (int16_t s : pcm)
        ASSERT_EQ(s, 0);
    // The null check has to be fatal, as building a std::string from a null pointer on the next
    // line is undefined.
    ASSERT_NE(QuietDebugOutput::Last(), nullptr);
    EXPECT_EQ(std::string(QuietDebugOutput::Last()), "Bottomed Out");
}

TEST_F(FrameSyntax, AllOnesThatReachTheLastBandIsFollowedByAFieldThatMustBeZero)
{
    BitWriter ok = LongHeader();
    // 18 + 31 already reaches 49, but a field of all ones promises another one, so the parser
    // still reads it. A 0 keeps the total at 49; the 1 in the second frame makes it 50.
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
    // Reading past the end yields zeros, so an empty input fails the same way as 64 zero bytes.
    EXPECT_EQ(mono.Parse({}), kTXCFrameTooManySections);
    // 48 empty sections and one covering everything: 49 sections, accepted.
    BitWriter w = LongHeader();
    // An empty section does not move the band position, so only a limit on the number of sections
    // can end a run of them. This frame uses 48 empty ones and one real one, and has to stay
    // within that limit.
    for (int i = 0; i < 48; ++i)
        w.WriteBits("0000 00000");
    w.WriteBits("0000 11111 10010");
    EXPECT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->syntax[0].sectionCount, 49);
}

TEST_F(FrameSyntax, ShortBlocksUseThreeBitLengthsOver112Bands)
{
    BitWriter w;
    // These are the reserved bit, type 3, seven grouping bits, the M/S flag and codebook 0. A
    // short block has 8 windows of 14 bands, which makes 112, and a 3-bit field of 111 adds 7 and
    // continues.
    w.WriteBits("0 011 1111111 0  0000");
    for (int i = 0; i < 16; ++i)
        w.WriteBits("111");
    w.WriteBits("000");  // 16 x 7 = 112 and the closing field
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    EXPECT_EQ(mono->frame.blockType, 3);
    // A grouping bit of 1 joins a window to the one before it, so seven ones leave a single group.
    EXPECT_EQ(mono->frame.groupCount, 1);
    EXPECT_EQ(mono->syntax[0].sectionEnd[0], 112);
}

TEST_F(FrameSyntax, GroupingBitsMarkWhereGroupsEnd)
{
    BitWriter w;
    // Grouping bit i, counted from 1, is 0 where a group ends after window i. The zeros at 1, 3, 5
    // and 7 give those four ends, and the end at 8 is implied by the block.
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
    // Band 2 lies in the silent section, so no scale factor is read for it and its entry is 0.
    EXPECT_EQ(mono->syntax[0].scaleFactor[2], 0);
    const float* x = mono->channels[0].spectrum;
    // gain[20] = 10^2 / 2 = 50, and |1|^1.5 = 1 leaves it unchanged.
    EXPECT_EQ(x[0], 50.0f);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(x[3], 50.0f);
    EXPECT_EQ(x[5], -79.0f);  // gain[22] = round(10^2.2 / 2)
    EXPECT_EQ(x[6], 79.0f);
    EXPECT_EQ(mono->channels[0].quantised[5], -1);
}

// One start value and one step: first holds the seven raw bits, step the signed difference coded
// for the second band.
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
    // Both the first value and each sum have to lie in 0 to 96. The case of 127 with step -60
    // would end at 67, so its failure shows that the first value is checked before the step is
    // applied.
    for (const ScaleCase& c : cases) {
        BitWriter w = LongHeader();
        w.WriteBits("0001 00010  0000 11111 10000");
        w.WriteBits(c.first);
        WriteScaleStep(w, c.step);
        // Both bands still need their coefficients, since the accepted cases go on to read them.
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
    // Scale factor 0 has gain 0.5, hence the factor of one half in the expected spectrum values.
    w.WriteBits("0000000");
    return w;
}

TEST_F(FrameSyntax, EscapesReplaceSixteenWithAMagnitudeOfTwoToTheNPlusM)
{
    BitWriter w = EscapeFrame();
    // Codebook 15 codes pairs, and a 16 announces an escape after the codeword. The -3 fits as it
    // is, so one escape follows here.
    WriteCode(w, 15, {16, -3});
    // The ones before the first 0 are counted and 4 is added to get N, and m then has N bits. Two
    // ones give N = 6, m = 000101 = 5, and 64 + 5 = 69.
    w.WriteBits("110 000101");  // N = 6, m = 5: 69
    // Both values are escaped, so their escapes follow in order after the one codeword. The sign
    // comes from the codeword, and the escape holds just the magnitude.
    WriteCode(w, 15, {-16, 16});
    for (int i = 0; i < 16; ++i)  // N = 20 > 16: 4 high bits, then 16 low bits
        w.Write(1, 1);
    // The leading 0 ends the run of 16 ones. Then 1010 is 0xA and the 16 low bits are 0x5A5A, so m
    // = 0xA5A5A.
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
    // 26 ones give N = 30, and 2^30 + (2^30 - 1) = 2^31 - 1 just fits an int32_t. With 27 ones the
    // magnitude would start at 2^31, so the parser has to refuse it.
    for (int run : {26, 27, 40}) {
        BitWriter w = EscapeFrame();
        WriteCode(w, 15, {16, 0});
        for (int i = 0; i < run; ++i)
            w.Write(1, 1);
        w.Write(0, 1);
        w.Write(0x3FFFFFFFu, 30);  // m for N = 30: the largest magnitude 2^31 - 1
        // Band 0 has four lines, so a second pair is needed before the frame is complete.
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
    // Coded bands are numbered window by window, 14 to each, so band 2 of window 3 is 3 * 14 + 2 =
    // 44.
    const int bandIn3 = 3 * 14 + 2;  // 44
    // Sections may run across window borders. Six fields of 7 plus 2 give 44 silent bands, then
    // one coded band, then 9 * 7 + 4 = 67 silent ones: 112 in all.
    w.WriteBits("0000 111 111 111 111 111 111 010");  // 44 silent bands
    w.WriteBits("0001 001");                          // band 44: codebook 1
    w.WriteBits("0000 111 111 111 111 111 111 111 111 111 100");  // 67 silent
    // The group codes one scale factor for band 2, not one per window. As no other band is coded,
    // it is also the first value and takes seven plain bits.
    w.WriteBits("0011110");                           // scale factor 30
    // Coefficients follow the sections, not the shared mark: just the four lines of band 2 in
    // window 3 are in the stream.
    WriteCode(w, 1, {1, 1, 0, 0});
    ASSERT_EQ(mono.Parse(Bytes(w)), kTXCFrameOk);
    const TXCChannelSyntax& s = mono->syntax[0];
    EXPECT_EQ(s.bandCodebook[2], 1) << "the OR rule marks the first window's band";
    EXPECT_EQ(s.bandCodebook[bandIn3], 1);
    for (int window = 0; window < 8; ++window)
        EXPECT_EQ(s.scaleFactor[window * 14 + 2], 30) << window;
    EXPECT_EQ(s.scaleFactor[3], 0);
    const float* x = mono->channels[0].spectrum;
    // Windows lie one after another in the spectrum, 128 lines each, so the band starts at 3 * 128
    // + 8 = 392.
    const int start = 3 * 128 + 8;  // short band 2 starts at 8
    EXPECT_EQ(x[start], 500.0f);    // gain[30] = round(10^3 / 2)
    EXPECT_EQ(x[start + 1], 500.0f);
    EXPECT_EQ(x[start + 2], 0.0f);
}

TEST_F(FrameSyntax, TheMsMasksAreReadPerGroupEvenInMono)
{
    BitWriter w;
    // The single 0 is the fourth grouping bit, so the first group ends after window 4 and the
    // second after window 8.
    w.WriteBits("0 011 1110111 1");  // groups [4, 8], M/S on
    std::string masks;
    // There is one mask bit for each band of each group: 2 * 14 = 28. If the parser skipped them
    // in mono, it would take them for section data.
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

}  // namespace

// The band tables of the eight block types, written out as lists so that they
// are checked independently of the code that builds them (the test encoder
// takes its layouts from the decoder, so round trips cannot catch a wrong
// band end), and their fit to the wavelet tree's leaves.
namespace {

std::vector<int> Steps(int first, int last, int step)
{
    std::vector<int> ends;
    // The last value is included when the step lands on it: Steps(8, 24, 8) gives 8, 16, 24.
    for (int end = first; end <= last; end += step)
        ends.push_back(end);
    return ends;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<int> Shifted(std::vector<int> ends, int base)
{
    // The list arrives by value, so the shared tables keep their numbers. With base 512, an end of
    // 4 becomes 516.
    for (int& end : ends)
        end += base;
    return ends;
}

// Each entry is the exclusive end of a band and the start of the next, and the first band starts
// at 0. The last band, 880 to 1024, is 144 lines wide.
const std::vector<int> kLong = {4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,  96,
                                108, 120, 132, 144, 156, 172, 188, 204, 224, 244, 264, 288, 312, 340, 368, 400, 432,
                                464, 496, 528, 560, 592, 624, 656, 688, 720, 752, 784, 816, 848, 880, 1024};
const std::vector<int> kShort = {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 68, 80, 108, 128};

// Steps gives 64 ends and the tail adds 16, which makes 80 bands. The last end has to be 1024 so
// that the whole block is covered.
const std::vector<int> kWaveletHigh =
    Join({Steps(8, 512, 8), {528, 544, 560, 576, 592, 608, 624, 640, 672, 704, 736, 768, 832, 896, 960, 1024}});
const std::vector<int> kWaveletLow =
    Join({Steps(8, 128, 8), {144, 160, 176, 192, 208, 224, 240, 256}, Steps(264, 384, 8),
          {400, 416, 432, 448, 464, 480, 496, 512}, Steps(520, 768, 8), {800, 832, 864, 896, 928, 960, 992, 1024}});
const std::vector<int> kHybridWaveletHigh = Join({Steps(8, 256, 8), {272, 288, 304, 320, 352, 384, 448, 512}});
const std::vector<int> kHybridWaveletLow =
    Join({{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 136, 144, 152, 160, 168, 176, 184, 192, 208, 224, 240, 256},
          Steps(264, 384, 8),
          {416, 448, 480, 512}});
// This list covers the transform half of a hybrid block, so it ends at 512: 15 + 19 + 1 = 35
// bands.
const std::vector<int> kHybridTransform =
    Join({{4, 8, 12, 16, 20, 24, 28, 36, 44, 56, 68, 80, 96, 112, 128}, Steps(144, 432, 16), {512}});

std::vector<int> Ends(const uint16_t* ends, int count)
{
    return std::vector<int>(ends, ends + count);
}

// The lists are held by pointer, so cases can share one; the vectors are at namespace scope and
// outlive the tests.
struct RateCase {
    uint32_t rate;
    const std::vector<int>* wavelet;
    const std::vector<int>* hybridWavelet;
};

class BandTables : public ::testing::TestWithParam<RateCase> {};

TEST_P(BandTables, EveryBlockTypeCodesTheListedBands)
{
    const RateCase& p = GetParam();
    ScopedDecoder decoder(p.rate, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    const TXCBlockLayout* types = decoder->layouts.types;
    // The sizes are checked first, so a slip in the literal lists shows up as such and not as a
    // parser fault.
    ASSERT_EQ(kLong.size(), 49u);
    ASSERT_EQ(kWaveletHigh.size(), 80u);
    ASSERT_EQ(kWaveletLow.size(), 88u);
    ASSERT_EQ(kHybridWaveletHigh.size(), 40u);
    ASSERT_EQ(kHybridWaveletLow.size(), 44u);
    ASSERT_EQ(kHybridTransform.size(), 35u);

    // These four types share the long layout. With one window, the ends per window and the coded
    // ends are the same list.
    for (int type : {0, 1, 2, 7}) {
        const TXCBlockLayout& l = types[type];
        EXPECT_EQ(l.windowCount, 1) << type;
        EXPECT_EQ(l.lengthBits, 5) << type;
        EXPECT_EQ(Ends(l.codedBandEnds, l.codedBands), kLong) << type;
        EXPECT_EQ(Ends(l.windowBandEnds, l.bandsPerWindow), kLong) << type;
    }

    const TXCBlockLayout& s = types[3];
    EXPECT_EQ(s.windowCount, 8);
    EXPECT_EQ(s.windowLength, 128);
    EXPECT_EQ(s.lengthBits, 3);
    EXPECT_EQ(Ends(s.windowBandEnds, s.bandsPerWindow), kShort);
    std::vector<int> shortCoded;
    // The same 14 ends repeat for each window, shifted by 128: the first band of window 1 ends at
    // 132.
    for (int w = 0; w < 8; ++w)
        for (int end : kShort)
            shortCoded.push_back(128 * w + end);
    EXPECT_EQ(Ends(s.codedBandEnds, s.codedBands), shortCoded);

    // Type 5 puts the wavelet half first and type 6 puts it second; the half that comes second is
    // shifted by 512. At 44100 either type has 40 + 35 = 75 bands.
    const std::vector<int> type5 = Join({*p.hybridWavelet, Shifted(kHybridTransform, 512)});
    const std::vector<int> type6 = Join({kHybridTransform, Shifted(*p.hybridWavelet, 512)});
    const std::vector<int>* wantWavelet[3] = {p.wavelet, &type5, &type6};
    for (int type = 4; type <= 6; ++type) {
        const TXCBlockLayout& l = types[type];
        EXPECT_EQ(l.windowCount, 1) << type;
        EXPECT_EQ(l.lengthBits, 5) << type;
        EXPECT_EQ(Ends(l.codedBandEnds, l.codedBands), *wantWavelet[type - 4]) << type;
        EXPECT_EQ(Ends(l.windowBandEnds, l.bandsPerWindow), *wantWavelet[type - 4]) << type;
    }
}

// Every leaf of the synthesis tree is a whole number of coded bands: at 1024
// samples for type 4, at 512 for the wavelet half of types 5 and 6.
TEST_P(BandTables, TreeLeavesStartAndEndOnBandEdges)
{
    const RateCase& p = GetParam();
    TXCWaveletTree tree;
    ASSERT_TRUE(TXCWaveletParseTree(TXCWaveletDescriptor(p.rate), tree));
    for (int rootSize : {1024, 512}) {
        const std::vector<int>& bands = rootSize == 1024 ? *p.wavelet : *p.hybridWavelet;
        std::set<int> edges(bands.begin(), bands.end());
        // The list holds only band ends, so the start of the first leaf has to be added by hand.
        edges.insert(0);
        int leaves = 0;
        for (int i = 0; i < tree.nodeCount; ++i) {
            const TXCWaveletNode& node = tree.nodes[i];
            if (node.children != 0)
                continue;
            ++leaves;
            // Leaf offsets are stored for a root of 1024 and scaled to the smaller root: offset
            // 256 becomes 128 for a root of 512. The width comes from the shift, so a shift of 3
            // gives 128 or 64 lines.
            const int start = node.leafOffset * rootSize / 1024;
            const int end = start + (rootSize >> node.sizeShift);
            EXPECT_EQ(edges.count(start), 1u) << rootSize << " leaf at " << start;
            EXPECT_EQ(edges.count(end), 1u) << rootSize << " leaf ending at " << end;
        }
        EXPECT_EQ(leaves, tree.leafCount);
    }
}

// 44100 is checked against the high lists, and both lower rates against the same low lists.
INSTANTIATE_TEST_SUITE_P(Rates, BandTables,
                         ::testing::Values(RateCase{44100, &kWaveletHigh, &kHybridWaveletHigh},
                                           RateCase{32000, &kWaveletLow, &kHybridWaveletLow},
                                           RateCase{11025, &kWaveletLow, &kHybridWaveletLow}));

}  // namespace

// Frames of every block type written by the test encoder and parsed back.
namespace {

using txctest::BitWriter;
using txctest::ChannelFrame;
using txctest::FramePlan;

// Kinds 1 to 3 stay within 1, 4 and 15 in magnitude, which no escape is needed for. Taking the
// remainder of the engine's raw output keeps the values the same on each standard library, which
// std distributions do not promise.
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
        // One draw in eight gives 16 to 2015 and one in eight 131072 to 1179647; the other six
        // give 0 to 15.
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
        // The default group end is dropped before the random ones go in. Ends are pushed in rising
        // order and 8 closes the list, so the last group reaches the last window.
        plan.groupEnds.clear();
        for (int w = 1; w < 8; ++w)
            if (random() % 3 == 0)
                plan.groupEnds.push_back(w);
        plan.groupEnds.push_back(8);
    }
    const size_t groups = blockType == kTXCShortBlockType ? plan.groupEnds.size() : 1;
    plan.msFlag = random() % 2 == 0;
    // The mask is filled even if the flag is off; ExpectParsedAs then leaves it out of the
    // comparison.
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
                // The value moves by at most 20 from one band to the next and is held in 0 to 96,
                // the range the parser accepts.
                scale = std::clamp(scale + int(random() % 41) - 20, 0, 96);
                // All windows of a group get the same scale factor for band k, because the stream
                // has room for one. The kind is drawn anew per window, so a band can be silent in
                // one window and filled in another.
                for (int w = first; w < end; ++w) {
                    const int band = w * layout.bandsPerWindow + k;
                    channel.scaleFactors[size_t(band)] = uint8_t(scale);
                    const int kind = int(random() % 5);
                    // This also works at window borders: the last band of a window ends where the
                    // next window starts.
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

void ExpectParsedAs(const ScopedDecoder& decoder, const FramePlan& plan, uint32_t rate)
{
    const TXCBlockLayout& layout = txctest::LayoutsFor(rate).types[plan.blockType];
    EXPECT_EQ(decoder->frame.blockType, plan.blockType);
    if (plan.blockType == kTXCShortBlockType) {
        // The count has to match before the ends are compared, so this check is fatal.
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
                // A scale factor is compared only where a line is not zero. A silent band carries
                // none in the stream and parses as 0, while the plan still holds a random value
                // for it.
                if (channel.quantised[size_t(i)] != 0) {
                    ASSERT_EQ(syntax.scaleFactor[band], channel.scaleFactors[size_t(band)]) << "band " << band;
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

class RoundTrip : public ::testing::TestWithParam<std::tuple<int, uint32_t, int>> {};

TEST_P(RoundTrip, EncodedFramesParseBackToTheSameValues)
{
    const auto [blockType, rate, channels] = GetParam();
    ScopedDecoder decoder(rate, uint16_t(channels));
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // The seed depends on the parameters alone, so a failing case can be repeated: type 3 at 44100
    // with two channels gives 3000 + 1000 + 2 = 4002.
    std::mt19937 random(uint32_t(blockType * 1000 + int(rate % 1000) * 10 + channels));
    for (int round = 0; round < 12; ++round) {
        const FramePlan plan = RandomFrame(random, blockType, rate, channels);
        BitWriter writer;
        ASSERT_TRUE(txctest::WriteFrame(writer, plan, rate));
        ASSERT_EQ(decoder.Parse(writer.Bytes()), kTXCFrameOk) << "round " << round;
        // The parser stops exactly where the writer stopped.
        const TXCBitReader& reader = decoder->reader;
        // Bytes taken, real or past the end, times 8, less the bits still held in the reader,
        // gives the bits used. Four bytes taken with 12 bits left would mean a frame of 20 bits.
        EXPECT_EQ((reader.bytesConsumed + reader.bytesPastEnd) * 8 - uint32_t(reader.bits), writer.BitCount());
        ExpectParsedAs(decoder, plan, rate);
        // A fatal failure inside ExpectParsedAs returns only from that helper, so the loop has to
        // look for it and stop here.
        if (HasFailure())
            return;
    }
}

// Range leaves out its upper end, so types 0 to 7 run with two rates and two channel counts: 32
// cases.
INSTANTIATE_TEST_SUITE_P(EveryBlockType, RoundTrip,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Values(22050u, 44100u),
                                            ::testing::Values(1, 2)));

TEST(RoundTripSections, EveryCodebookCarriesABandItFits)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    // The row number is the codebook. Row 0 is a filler, as codebook 0 carries no values, and row
    // 15 has 16 and -40000 to force escapes.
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
        channel.scaleFactors[size_t(band)] = uint8_t(10 + codebook);
        channel.sections.push_back({codebook, 1});
    }
    // The sections have to add up to the 49 long bands, so the 34 left over are one silent
    // section.
    channel.sections.push_back({0, 49 - 15});
    BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    ASSERT_EQ(decoder.Parse(writer.Bytes()), kTXCFrameOk);
    ExpectParsedAs(decoder, plan, 22050);
    // Equal values alone would not show which codebook carried them, so the parsed section list is
    // checked too.
    for (int codebook = 1; codebook <= 15; ++codebook)
        EXPECT_EQ(decoder->syntax[0].sectionCodebook[codebook - 1], codebook);

    // A codebook that cannot hold the band's values is refused by the writer.
    plan.channels[0].sections[0].codebook = 2;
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
    // Each parsed frame overwrites the decoder's state, so after the call only the last plan can
    // be compared.
    FramePlan last;
    for (int type : {1, 3, 7, 2}) {
        last = RandomFrame(random, type, 44100, 2);
        ASSERT_TRUE(txctest::WriteFrame(writer, last, 44100));
        writer.AlignToByte();
    }
    std::vector<int16_t> pcm;
    const std::vector<uint8_t> bytes = writer.Bytes();
    EXPECT_EQ(decoder.Decode(&bytes, 4, kTXCDecodeNoConcealment, pcm), kTXCResultOk);
    // Four frames of 1024 samples for each of two channels.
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
    // Only the first tuple is not zero. The other 255 tuples of the 1024 lines are one 0 bit each,
    // which leaves at least 31 zero bytes at the end of the frame.
    plan.channels[0].quantised[0] = 1;
    plan.channels[0].quantised[1] = 1;
    BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    std::vector<uint8_t> bytes = writer.Bytes();
    ASSERT_EQ(txctest::FindCodeWord(1, 0).length, 1);
    ASSERT_EQ(txctest::FindCodeWord(1, 0).bits, 0u);
    size_t cut = bytes.size();
    // All trailing zero bytes go, including any the writer used for padding, so the decoder has to
    // supply them itself.
    while (cut > 0 && bytes[cut - 1] == 0)
        --cut;
    ASSERT_LT(cut + 20, bytes.size()) << "the frame should end in many zero bytes";
    bytes.resize(cut);
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&bytes, 1, kTXCDecodeNoConcealment, pcm), kTXCResultOk);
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
    // Each frame overlaps the one before by 1024 samples, and frame 0 starts with silence. The
    // 1500 samples span two blocks, and one more frame completes the overlap of the last.
    ASSERT_EQ(frames.size(), 3u);
    ScopedDecoder decoder(22050, 2);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::vector<double> block(2048, 0.0);
    // The first half of the block stays zero for the silence before the signal. The second half
    // takes the left channel out of the interleaved pairs, to match channel 0 below.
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
    std::vector<double> y(N);
    for (int n = 0; n < N; ++n) {
        double sum = 0;
        // The plain double sum costs about a million cosines per block, but it shares no code with
        // the decoder's fast transform.
        for (int k = 0; k < N; ++k)
            sum += double(spectrum[k]) * std::cos(pi / N * (k + 0.5) * (n + 0.5));
        y[size_t(n)] = sum;
    }
    const double c = std::sqrt(2.0) / N;
    out.assign(N, 0.0);
    for (int i = 0; i < N / 2; ++i) {
        // Each pass makes one sample from either end of the block out of the same two inputs. For
        // i = 0 these are y[512] and history[511], weighted by w[0] and w[1023], with the weights
        // swapped for out[1023].
        out[size_t(i)] = c * (w[size_t(i)] * y[size_t(N / 2 + i)] - w[size_t(N - 1 - i)] * history[size_t(N / 2 - 1 - i)]);
        out[size_t(N - 1 - i)] =
            -c * (w[size_t(N - 1 - i)] * y[size_t(N / 2 + i)] + w[size_t(i)] * history[size_t(N / 2 - 1 - i)]);
    }
    // The first half of y is saved only now, since the loop above still reads the previous block's
    // half.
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
    ASSERT_EQ(frames.size(), 4u);
    ScopedDecoder decoder(44100, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::vector<double> history(512, 0.0), out;
    double error = 0, energy = 0;
    for (size_t t = 0; t < frames.size(); ++t) {
        ASSERT_EQ(decoder.Parse(frames[t]), kTXCFrameOk);
        // Frame 0 is synthesised too, though its output is not compared: it fills the history that
        // frame 1 overlaps with.
        ReferenceLongSynthesis(decoder->channels[0].spectrum, history, out);
        // Frame t gives back samples 1024 (t - 1) to 1024 t.
        for (size_t i = 0; i < 1024 && t > 0; ++i) {
            const size_t index = (t - 1) * 1024 + i;
            // The last frame covers samples 2048 to 3071, and the 572 beyond the end of the signal
            // have to come back as silence.
            const double expected = index < count ? double(pcm[index]) : 0.0;
            error += (out[i] - expected) * (out[i] - expected);
            energy += expected * expected;
        }
    }
    // An error energy of 1e-4 of the signal's is 40 dB below it. A wrong sign, scale or window
    // order on either side would far exceed that.
    EXPECT_LT(error, energy * 1e-4) << "reconstruction below 40 dB";
}

}  // namespace
