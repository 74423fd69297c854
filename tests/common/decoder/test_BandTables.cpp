// The band tables of the eight block types, written out as lists so that they
// are checked independently of the code that builds them (the test encoder
// takes its layouts from the decoder, so round trips cannot catch a wrong
// band end), and their fit to the wavelet tree's leaves.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/decoder/DecoderFixture.h"
#include "decoder/Wavelet.h"

namespace {

// Lists first, first + step and so on up to and including last, so Steps(8, 128, 8) gives the 16
// ends 8, 16, ..., 128. A last that is off the grid is not added, and step has to be positive for
// the loop to end.
std::vector<int> Steps(int first, int last, int step)
{
    std::vector<int> ends;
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

// Works on its own copy of the list, so the shared tables keep their values while types 5 and 6
// place them in the upper half of the block.
std::vector<int> Shifted(std::vector<int> ends, int base)
{
    for (int& end : ends)
        end += base;
    return ends;
}

// Each entry is the end of a band, exclusive, and the next band starts there; the first band
// starts at 0. The widths grow from 4 coefficients at the bottom to 144 (880 to 1024) at the top.
const std::vector<int> kLong = {4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,  96,
                                108, 120, 132, 144, 156, 172, 188, 204, 224, 244, 264, 288, 312, 340, 368, 400, 432,
                                464, 496, 528, 560, 592, 624, 656, 688, 720, 752, 784, 816, 848, 880, 1024};
// Ends within one window of 128 coefficients. The block of eight windows repeats them per window,
// which makes 8 * 14 = 112 coded bands.
const std::vector<int> kShort = {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 68, 80, 108, 128};

// 64 bands of 8 up to 512, then 8 of 16, 4 of 32 and 4 of 64 coefficients: 80 in all.
const std::vector<int> kWaveletHigh =
    Join({Steps(8, 512, 8), {528, 544, 560, 576, 592, 608, 624, 640, 672, 704, 736, 768, 832, 896, 960, 1024}});
// The width does not grow steadily here: it goes 8, 16, 8, 16, 8, 32 over the block, with 16 + 8 +
// 16 + 8 + 32 + 8 = 88 bands.
const std::vector<int> kWaveletLow =
    Join({Steps(8, 128, 8), {144, 160, 176, 192, 208, 224, 240, 256}, Steps(264, 384, 8),
          {400, 416, 432, 448, 464, 480, 496, 512}, Steps(520, 768, 8), {800, 832, 864, 896, 928, 960, 992, 1024}});
const std::vector<int> kHybridWaveletHigh = Join({Steps(8, 256, 8), {272, 288, 304, 320, 352, 384, 448, 512}});
const std::vector<int> kHybridWaveletLow =
    Join({{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 136, 144, 152, 160, 168, 176, 184, 192, 208, 224, 240, 256},
          Steps(264, 384, 8),
          {416, 448, 480, 512}});
// The transform half of the hybrid blocks, counted from 0 to 512 whichever half it lands in. The
// last band is the widest, 432 to 512.
const std::vector<int> kHybridTransform =
    Join({{4, 8, 12, 16, 20, 24, 28, 36, 44, 56, 68, 80, 96, 112, 128}, Steps(144, 432, 16), {512}});

// Copies the 16-bit table into a vector, so that one comparison covers both the number of bands
// and each end.
std::vector<int> Ends(const uint16_t* ends, int count)
{
    return std::vector<int>(ends, ends + count);
}

// Holds the addresses of the expected tables, which live as long as the program, so several rates
// can share one table.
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
    // The lengths of the lists are pinned first, so a slip in a Steps range above shows up as a
    // wrong list and not as a wrong decoder.
    ASSERT_EQ(kLong.size(), 49u);
    ASSERT_EQ(kWaveletHigh.size(), 80u);
    ASSERT_EQ(kWaveletLow.size(), 88u);
    ASSERT_EQ(kHybridWaveletHigh.size(), 40u);
    ASSERT_EQ(kHybridWaveletLow.size(), 44u);
    ASSERT_EQ(kHybridTransform.size(), 35u);

    // These four types share one band table. With a single window, the coded bands and the bands
    // of the window are the same list, so both are held against kLong.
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
    // Coded ends run through the whole block, window after window: the third band of window 2 ends
    // at 128 * 2 + 12 = 268.
    std::vector<int> shortCoded;
    for (int w = 0; w < 8; ++w)
        for (int end : kShort)
            shortCoded.push_back(128 * w + end);
    EXPECT_EQ(Ends(s.codedBandEnds, s.codedBands), shortCoded);

    // The two hybrids hold the same halves in opposite order. At 44100 Hz type 5 has 40 wavelet
    // bands and then 35 transform bands, the first of which ends at 512 + 4 = 516.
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
        // The tables list ends and leave out the start of the first band, so 0 is added for the
        // leaf that begins the block.
        std::set<int> edges(bands.begin(), bands.end());
        edges.insert(0);
        int leaves = 0;
        for (int i = 0; i < tree.nodeCount; ++i) {
            const TXCWaveletNode& node = tree.nodes[i];
            if (node.children != 0)
                continue;
            ++leaves;
            // Leaf offsets are stored on the 1024 scale, while the size is a shift of the root. A
            // leaf with offset 256 and shift 3 covers 256 to 384 of 1024, and 128 to 192 of 512.
            const int start = node.leafOffset * rootSize / 1024;
            const int end = start + (rootSize >> node.sizeShift);
            EXPECT_EQ(edges.count(start), 1u) << rootSize << " leaf at " << start;
            EXPECT_EQ(edges.count(end), 1u) << rootSize << " leaf ending at " << end;
        }
        EXPECT_EQ(leaves, tree.leafCount);
    }
}

// 32000 and 11025 Hz share the low-rate tables, and 44100 Hz takes the high-rate ones.
INSTANTIATE_TEST_SUITE_P(Rates, BandTables,
                         ::testing::Values(RateCase{44100, &kWaveletHigh, &kHybridWaveletHigh},
                                           RateCase{32000, &kWaveletLow, &kHybridWaveletLow},
                                           RateCase{11025, &kWaveletLow, &kHybridWaveletLow}));

}  // namespace
