// Wavelet-packet trees: their descriptors, stages and synthesis, and the
// encoder's tree analysis as its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "decoder/Wavelet.h"
#include "support/decoder/DecoderFixture.h"
#include "support/decoder/analysis/Analysis.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

// Checks the wavelet trees from the descriptor up to the finished signal. The first tests parse
// descriptors and look at the resulting nodes: leaf order, filters and mirroring. The next ones
// run the whole synthesis, first with impulses to show that it is orthonormal, then with the fast
// and the direct root stage on the same input. A single stage is then compared with a model in
// double precision, and the encoder's tree analysis has to return the coefficients that the
// synthesis was given.
struct LeafRun {
    int size;
    int count;
};

// The runs must agree with the leaf count and fill the block: for 44100, 8 * 16 + 4 * 32 + 4 * 64
// + 2 * 128 + 256 = 1024 values in 8 + 4 + 4 + 2 + 1 = 19 leaves.
struct TreeCase {
    uint32_t rate;
    int leaves;
    std::vector<LeafRun> runs;  // at N = 1024, in frequency order
};

class Tree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(Tree, LeavesFillTheBlockInFrequencyOrder)
{
    const TreeCase& p = GetParam();
    TXCWaveletTree tree;
    ASSERT_TRUE(TXCWaveletParseTree(TXCWaveletDescriptor(p.rate), tree));
    EXPECT_EQ(tree.leafCount, p.leaves);
    std::vector<int> sizes;
    int offset = 0;
    // Leaves are met in node order and offset sums their sizes so far, so a gap, an overlap or a
    // leaf out of order shows up as a wrong leafOffset.
    for (int i = 0; i < tree.nodeCount; ++i)
        if (tree.nodes[i].children == 0) {
            EXPECT_EQ(tree.nodes[i].leafOffset, offset);
            // The shift is relative to the whole block: a leaf of 16 values out of 1024 has a
            // shift of 6.
            sizes.push_back(1024 >> tree.nodes[i].sizeShift);
            offset += sizes.back();
        }
    std::vector<int> want;
    for (const LeafRun& r : p.runs)
        want.insert(want.end(), r.count, r.size);
    EXPECT_EQ(sizes, want);
    EXPECT_EQ(sizes.back(), 256);  // the highest quarter is one leaf
}

INSTANTIATE_TEST_SUITE_P(Rates, Tree,
                         ::testing::Values(TreeCase{44100, 19, {{16, 8}, {32, 4}, {64, 4}, {128, 2}, {256, 1}}},
                                           TreeCase{22050, 23, {{16, 8}, {32, 8}, {64, 6}, {256, 1}}}));

TEST(Tree, MirroredChildrenSwapTheirFilters)
{
    TXCWaveletTree tree;
    ASSERT_TRUE(TXCWaveletParseTree(TXCWaveletDescriptor(44100), tree));
    const TXCWaveletNode& root = tree.nodes[0];
    ASSERT_EQ(root.children, 4);
    // Second quarter: a four-band node reached through f1, so mirrored; its
    // leaves pass through f3, f2, f1, f0.
    const TXCWaveletNode& second = tree.nodes[root.childIndex[1]];
    EXPECT_EQ(second.children, 4);
    EXPECT_EQ(second.filter, 1);
    EXPECT_TRUE(second.mirrored);
    // A mirrored node hands out its filters from the highest down, so child j gets 3 - j. The
    // leaves still lie in rising order, from the start of the second quarter: 256, 320, 384, 448.
    for (int j = 0; j < 4; ++j) {
        const TXCWaveletNode& leaf = tree.nodes[second.childIndex[j]];
        EXPECT_EQ(leaf.children, 0);
        EXPECT_EQ(leaf.filter, 3 - j);
        EXPECT_EQ(leaf.leafOffset, 256 + 64 * j);
    }
    // Third quarter: a two-band node through f2, not mirrored: lp then hp.
    const TXCWaveletNode& third = tree.nodes[root.childIndex[2]];
    EXPECT_EQ(third.children, 2);
    EXPECT_EQ(third.filter, 2);
    EXPECT_FALSE(third.mirrored);
    EXPECT_EQ(tree.nodes[third.childIndex[0]].filter, 0);
    EXPECT_EQ(tree.nodes[third.childIndex[1]].filter, 1);
    // First quarter, first two-band node under it: reached through f0 then
    // lp; its second child goes through hp and so is mirrored.
    const TXCWaveletNode& first = tree.nodes[root.childIndex[0]];
    const TXCWaveletNode& low = tree.nodes[first.childIndex[0]];
    // A child is mirrored when either its parent is mirrored or its filter is odd, but not both.
    // Here low is reached through even filters and stays unmirrored, and its second child, through
    // filter 1, is mirrored.
    EXPECT_FALSE(low.mirrored);
    EXPECT_TRUE(tree.nodes[low.childIndex[1]].mirrored);
    // A mirrored node's first child passes through its highest filter.
    const TXCWaveletNode& m = tree.nodes[first.childIndex[1]];  // through f1: mirrored
    EXPECT_TRUE(m.mirrored);
    EXPECT_EQ(tree.nodes[m.childIndex[0]].filter, 1);
    EXPECT_FALSE(tree.nodes[m.childIndex[0]].mirrored);  // mirrored parent, odd filter
}

TEST(Tree, RefusesMalformedDescriptors)
{
    TXCWaveletTree tree;
    // A digit is a node's number of children, with 0 for a leaf, and the string must end exactly
    // when the tree is complete. 4000 stops one leaf short and 2000 has one leaf too many, while
    // 40000 and 22000 below come out even.
    for (const char* bad : {"", "4", "4000", "2000", "4000x", "400000", "3", "4422002002200200200200400002000 ",
                            "22222222220000000000000000000"})
        EXPECT_FALSE(TXCWaveletParseTree(bad, tree)) << '"' << bad << '"';
    EXPECT_FALSE(TXCWaveletParseTree(nullptr, tree));
    EXPECT_TRUE(TXCWaveletParseTree("40000", tree));
    EXPECT_TRUE(TXCWaveletParseTree("22000", tree));
}

struct SynthesisCase {
    uint32_t rate;
    int n;
};

class TreeSynthesis : public ::testing::TestWithParam<SynthesisCase> {};

// Impulses at every position: unit energy and mutually orthogonal outputs,
// i.e. the whole tree is an orthonormal transform.
TEST_P(TreeSynthesis, ImpulsesGiveAnOrthonormalBasis)
{
    const SynthesisCase& p = GetParam();
    auto s = TXCTestSynthesis(p.rate, 2);
    ASSERT_NE(s, nullptr);
    const int n = p.n;
    // Row k holds the output for an impulse at position k; at n = 1024 that is 1,048,576 floats,
    // about 4 MB.
    std::vector<float> basis(size_t(n) * n);
    std::vector<float> in(n, 0.0f);
    for (int k = 0; k < n; ++k) {
        in[k] = 1.0f;
        ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data(), &basis[size_t(k) * n], n));
        // Cleared again so that the next round has a single impulse in the same buffer.
        in[k] = 0.0f;
    }
    double worstNorm = 0, worstDot = 0;
    for (int a = 0; a < n; ++a) {
        const float* x = &basis[size_t(a) * n];
        // Starting at a is enough, because the dot product is symmetric; b = a gives the energy of
        // the row.
        for (int b = a; b < n; ++b) {
            const float* y = &basis[size_t(b) * n];
            double d = 0;
            for (int i = 0; i < n; ++i)
                d += double(x[i]) * y[i];
            if (a == b)
                worstNorm = std::max(worstNorm, std::fabs(d - 1.0));
            else
                worstDot = std::max(worstDot, std::fabs(d));
        }
    }
    // Float arithmetic and the 40-tap pair (orthogonal to about 1e-6).
    EXPECT_LT(worstNorm, 2e-5);
    EXPECT_LT(worstDot, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(TreesAndSizes, TreeSynthesis,
                         ::testing::Values(SynthesisCase{44100, 1024}, SynthesisCase{44100, 512},
                                           SynthesisCase{22050, 1024}, SynthesisCase{22050, 512}));

// The root stage by fast convolution gives what the direct stage gives.
TEST_P(TreeSynthesis, FastRootStageEqualsTheDirectStage)
{
    const SynthesisCase& p = GetParam();
    auto s = TXCTestSynthesis(p.rate, 2);
    // Fails if the fast path is not switched on by default, since the test sets the flag itself
    // from here on.
    ASSERT_TRUE(s->wavelet.fastRoot);
    std::mt19937 random(p.n + p.rate);
    std::uniform_real_distribution<float> d(-1000, 1000);
    std::vector<float> in(p.n), fast(p.n), direct(p.n);
    for (int round = 0; round < 3; ++round) {
        for (float& v : in)
            v = d(random);
        // Zeroes the middle of each quarter of the input. At 1024 a quarter has 256 values, and
        // positions 0 to 20 and 236 to 255 of it are kept.
        if (round == 2)  // boundary inputs only
            for (int i = 0; i < p.n; ++i)
                if (i % (p.n / 4) > 20 && i % (p.n / 4) < p.n / 4 - 20)
                    in[i] = 0.0f;
        s->wavelet.fastRoot = true;
        ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data(), fast.data(), p.n));
        s->wavelet.fastRoot = false;
        ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data(), direct.data(), p.n));
        double peak = 0, worst = 0;
        for (int i = 0; i < p.n; ++i) {
            peak = std::max(peak, double(std::fabs(direct[i])));
            worst = std::max(worst, double(std::fabs(fast[i] - direct[i])));
        }
        // The limit is relative to the largest direct output, because the inputs reach 1000 and
        // float errors grow with them.
        EXPECT_LT(worst, 1e-5 * peak) << round;
    }
}

TEST(TreeSynthesis, RefusesOtherSizesWithoutEndingTheProcess)
{
    QuietDebugOutput quiet;
    auto s = TXCTestSynthesis(22050, 1);
    std::vector<float> in(1024, 1.0f), out(1024, 0.0f);
    EXPECT_FALSE(TXCWaveletSynthesise(s->wavelet, in.data(), out.data(), 256));
    // Read before the next call, so the message belongs to the refused size 256.
    EXPECT_STREQ(QuietDebugOutput::Last(), "Fast WT Not Implemented\n");
    EXPECT_FALSE(TXCWaveletSynthesise(s->wavelet, in.data(), out.data(), 2048));
    // A refused call must leave the output as it was.
    EXPECT_EQ(out[0], 0.0f);
}

// One stage against a direct double model of the three steps.
TEST(Stage, MatchesDirectModel)
{
    auto s = TXCTestSynthesis(44100, 2);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> d(-1, 1);
    struct Case {
        int children, size, filter;
    } cases[] = {{2, 16, 0}, {2, 16, 1}, {2, 32, 1}, {2, 64, 0}, {2, 256, 1}, {4, 128, 2}, {4, 1024, 3}, {4, 256, 0}};
    for (const Case& c : cases) {
        // The filter set depends on the number of children and the stage size, and c.filter picks
        // one from it, so it must stay below c.children.
        const TXCStageFilter& f = TXCWaveletStageFilters(s->wavelet, c.children, c.size)[c.filter];
        // n is the number of inputs and m the number of places where all t taps fit into the
        // output in steps of c.children. With 8 taps, size 16 and two children, m would be (16 -
        // 8) / 2 + 1 = 5 of the 8 inputs, which leaves 3 for the two edges.
        const int n = c.size / c.children, t = f.taps, m = (c.size - t) / c.children + 1;
        ASSERT_EQ(f.c1 + m + f.c2, n);
        std::vector<float> x(n), y(c.size, 0.0f);
        for (float& v : x)
            v = d(random);
        std::vector<double> want(c.size, 0.0);
        // The first c1 inputs have a row of their own, added to the first t outputs.
        for (int j = 0; j < f.c1; ++j)
            for (int i = 0; i < t; ++i)
                want[i] += double(x[j]) * f.rows[j * t + i];
        // The inner inputs share the filter h, laid down backwards: input k covers outputs
        // c.children * k to c.children * k + t - 1.
        for (int k = 0; k < m; ++k)
            for (int i = 0; i < t; ++i)
                want[t - 1 + c.children * k - i] += double(x[f.c1 + k]) * f.h[i];
        // The last c2 inputs use the rows after the first c1 and are added to the last t outputs.
        for (int k = 0; k < f.c2; ++k)
            for (int i = 0; i < t; ++i)
                want[c.size - t + i] += double(x[f.c1 + m + k]) * f.rows[(f.c1 + k) * t + i];
        ASSERT_TRUE(TXCWaveletStage(f, c.children, x.data(), y.data(), c.size));
        for (int i = 0; i < c.size; ++i)
            ASSERT_NEAR(y[i], want[i], 1e-5) << c.children << " " << c.size << " " << i;
    }
}

TEST(AnalysisRoundTrip, TreeAnalysisInvertsTheSynthesis)
{
    for (uint32_t rate : {22050u, 44100u}) {
        TXCAnalysis analysis(rate, 2);
        TXCSynthesis& synthesis = const_cast<TXCSynthesis&>(analysis.Synthesis());
        for (int n : {512, 1024}) {
            std::vector<float> c(n), y(n), back(n);
            // Gives varied values between -1 and 1 without a random generator, so the absolute
            // limit below fits.
            for (int i = 0; i < n; ++i)
                c[i] = std::cos(0.1f * i * i);
            ASSERT_TRUE(TXCWaveletSynthesise(synthesis.wavelet, c.data(), y.data(), n));
            ASSERT_TRUE(analysis.TreeAnalysis(y.data(), back.data(), n));
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(back[i], c[i], 2e-5) << rate << " " << n << " " << i;
        }
    }
}


}  // namespace
