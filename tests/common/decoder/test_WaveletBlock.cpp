// X of the wavelet and hybrid blocks: the cross-fade, the energy of each
// block type and its steps in order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "decoder/WaveletBlock.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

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
