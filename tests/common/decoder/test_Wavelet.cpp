// Wavelet-packet trees, their stages and the hybrid blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/decoder/DecoderFixture.h"
#include "decoder/SynthesisTables.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

struct LeafRun {
    int size;
    int count;
};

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
    for (int i = 0; i < tree.nodeCount; ++i)
        if (tree.nodes[i].children == 0) {
            EXPECT_EQ(tree.nodes[i].leafOffset, offset);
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
    std::vector<float> basis(size_t(n) * n);
    std::vector<float> in(n, 0.0f);
    for (int k = 0; k < n; ++k) {
        in[k] = 1.0f;
        ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data(), &basis[size_t(k) * n], n));
        in[k] = 0.0f;
    }
    double worstNorm = 0, worstDot = 0;
    for (int a = 0; a < n; ++a) {
        const float* x = &basis[size_t(a) * n];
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
    ASSERT_TRUE(s->wavelet.fastRoot);
    std::mt19937 random(p.n + p.rate);
    std::uniform_real_distribution<float> d(-1000, 1000);
    std::vector<float> in(p.n), fast(p.n), direct(p.n);
    for (int round = 0; round < 3; ++round) {
        for (float& v : in)
            v = d(random);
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
        EXPECT_LT(worst, 1e-5 * peak) << round;
    }
}

TEST(TreeSynthesis, RefusesOtherSizesWithoutEndingTheProcess)
{
    QuietDebugOutput quiet;
    auto s = TXCTestSynthesis(22050, 1);
    std::vector<float> in(1024, 1.0f), out(1024, 0.0f);
    EXPECT_FALSE(TXCWaveletSynthesise(s->wavelet, in.data(), out.data(), 256));
    EXPECT_STREQ(QuietDebugOutput::Last(), "Fast WT Not Implemented\n");
    EXPECT_FALSE(TXCWaveletSynthesise(s->wavelet, in.data(), out.data(), 2048));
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
        const TXCStageFilter& f = TXCWaveletStageFilters(s->wavelet, c.children, c.size)[c.filter];
        const int n = c.size / c.children, t = f.taps, m = (c.size - t) / c.children + 1;
        ASSERT_EQ(f.c1 + m + f.c2, n);
        std::vector<float> x(n), y(c.size, 0.0f);
        for (float& v : x)
            v = d(random);
        std::vector<double> want(c.size, 0.0);
        for (int j = 0; j < f.c1; ++j)
            for (int i = 0; i < t; ++i)
                want[i] += double(x[j]) * f.rows[j * t + i];
        for (int k = 0; k < m; ++k)
            for (int i = 0; i < t; ++i)
                want[t - 1 + c.children * k - i] += double(x[f.c1 + k]) * f.h[i];
        for (int k = 0; k < f.c2; ++k)
            for (int i = 0; i < t; ++i)
                want[c.size - t + i] += double(x[f.c1 + m + k]) * f.rows[(f.c1 + k) * t + i];
        ASSERT_TRUE(TXCWaveletStage(f, c.children, x.data(), y.data(), c.size));
        for (int i = 0; i < c.size; ++i)
            ASSERT_NEAR(y[i], want[i], 1e-5) << c.children << " " << c.size << " " << i;
    }
}

TEST(Hybrid, CrossFadeIsARotation)
{
    auto s = TXCTestSynthesis(22050, 1);
    std::vector<float> x(1024);
    for (int i = 0; i < 1024; ++i)
        x[i] = std::sin(0.37f * i) * 100.0f;
    const std::vector<float> before = x;
    TXCCrossFade(s->shortWindow, x.data());
    for (int i = 0; i < 64; ++i) {
        const double e0 = double(before[448 + i]) * before[448 + i] + double(before[575 - i]) * before[575 - i];
        const double e1 = double(x[448 + i]) * x[448 + i] + double(x[575 - i]) * x[575 - i];
        EXPECT_NEAR(e1, e0, 1e-5 * e0 + 1e-9) << i;
    }
    for (int i = 0; i < 448; ++i)
        ASSERT_EQ(x[i], before[i]);
    for (int i = 576; i < 1024; ++i)
        ASSERT_EQ(x[i], before[i]);
}

// Types 4, 5 and 6 build X from orthogonal pieces: the energy of X is fixed
// by the coefficients (512^2 for tree samples, 2^2 * 256 for the transform half).
TEST(Hybrid, BlockEnergyFollowsTheCoefficients)
{
    auto s = TXCTestSynthesis(44100, 2);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> d(-1, 1);
    for (int type : {4, 5, 6}) {
        std::vector<float> x(1024);
        for (float& v : x)
            v = d(random);
        double want = 0;
        for (int i = 0; i < 1024; ++i) {
            const bool tree = type == 4 || (type == 5 ? i < 512 : i >= 512);
            want += double(x[i]) * x[i] * (tree ? 512.0 * 512.0 : 4.0 * 256.0);
        }
        ASSERT_TRUE(TXCWaveletBlock(*s, type, x.data()));
        double got = 0;
        for (float v : x)
            got += double(v) * v;
        EXPECT_NEAR(got / want, 1.0, 1e-4) << type;
    }
    std::vector<float> x(1024, 0.0f);
    EXPECT_FALSE(TXCWaveletBlock(*s, 3, x.data()));
}

// X of types 4, 5 and 6 follows its steps in order: tree halves scaled by
// 512, the transform half reversed and doubled, the cross-fade around the
// middle, then the whole block reversed.
TEST(Hybrid, BlockFollowsItsStepsInOrder)
{
    for (uint32_t rate : {44100u, 22050u}) {
        auto s = TXCTestSynthesis(rate, 2);
        ASSERT_NE(s, nullptr);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> d(-1, 1);
        for (int type : {4, 5, 6}) {
            std::vector<float> in(1024);
            for (float& v : in)
                v = d(random);
            std::vector<float> want(1024);
            if (type == 4) {
                ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data(), want.data(), 1024));
                for (float& v : want)
                    v *= 512.0f;
            } else {
                const int treeAt = type == 5 ? 0 : 512, dctAt = type == 5 ? 512 : 0;
                ASSERT_TRUE(TXCWaveletSynthesise(s->wavelet, in.data() + treeAt, want.data() + treeAt, 512));
                for (int i = 0; i < 512; ++i)
                    want[treeAt + i] *= 512.0f;
                std::vector<float> half(in.begin() + dctAt, in.begin() + dctAt + 512);
                ASSERT_TRUE(TXCDctIV(s->dct, half.data(), 512));
                for (int i = 0; i < 512; ++i)
                    want[dctAt + i] = 2.0f * half[511 - i];
                const float* sw = s->shortWindow;
                for (int i = 0; i < 64; ++i) {
                    const float u = want[448 + i], v = want[575 - i];
                    want[448 + i] = u * sw[127 - i] - v * sw[i];
                    want[575 - i] = v * sw[127 - i] + u * sw[i];
                }
            }
            std::vector<float> x = in;
            ASSERT_TRUE(TXCWaveletBlock(*s, type, x.data()));
            for (int j = 0; j < 1024; ++j)
                ASSERT_NEAR(x[j], want[1023 - j], 1e-4f * (1.0f + std::fabs(want[1023 - j])))
                    << rate << " type " << type << " X[" << j << "]";
        }
    }
}

}  // namespace
