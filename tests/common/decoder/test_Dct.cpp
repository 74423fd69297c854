// The DCT-IV against a direct double model, and the sizes it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder/Dct.h"
#include "support/decoder/DecoderFixture.h"
#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

const double kPi = 3.14159265358979323846;

class DctSize : public ::testing::TestWithParam<int> {};
// The transform works in place, so x keeps the input for the model. The model sums all n products
// for each output in double precision, and the error limit scales with the largest output because
// float rounding grows with the size of the values.
TEST_P(DctSize, MatchesDirectDoubleModel)
{
    const int n = GetParam();
    auto tables = std::make_unique<TXCDctTables>();
    TXCDctInit(*tables);
    for (uint32_t seed : {1u, 2u}) {
        std::vector<float> x = TXCTestNoise(n, seed * 31 + n, 1000.0f);
        std::vector<float> y = x;
        ASSERT_TRUE(TXCDctIV(*tables, y.data(), n));
        double worst = 0, peak = 0;
        for (int k = 0; k < n; ++k) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                s += x[j] * std::cos(kPi / n * (j + 0.5) * (k + 0.5));
            worst = std::max(worst, std::fabs(s - y[k]));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LT(worst, 2e-6 * peak) << "n = " << n;
    }
    // A single coefficient gives one cosine exactly.
    std::vector<float> impulse(n, 0.0f);
    // Coefficient 3 sits at 3 + 0.5 in the cosine's argument, hence the 3.5 in the expected
    // values. A shift of the index or of the half-sample offset would show here directly.
    impulse[3] = 1.0f;
    ASSERT_TRUE(TXCDctIV(*tables, impulse.data(), n));
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(impulse[k], std::cos(kPi / n * 3.5 * (k + 0.5)), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DctSize, ::testing::Values(1024, 512, 128));

// 256 is a power of two between two supported sizes and is still refused. The false return comes
// with the first value unchanged, so a caller can tell a refusal from a transform.
TEST(Dct, RefusesOtherSizes)
{
    auto tables = std::make_unique<TXCDctTables>();
    TXCDctInit(*tables);
    std::vector<float> x(256, 1.0f);
    EXPECT_FALSE(TXCDctIV(*tables, x.data(), 256));
    EXPECT_EQ(x[0], 1.0f);
}

// The DCT-IV folds and unfolds four values at a time on the vector paths:
// every path gives the plain C++ path's values bit for bit.
TEST(Dct, EveryVectorPathGivesTheSameBits)
{
    auto tables = std::make_unique<TXCDctTables>();
    TXCDctInit(*tables);
    for (int n : {1024, 512, 128}) {
        const std::vector<float> x = TXCTestNoise(n, 900 + n, 5000.0f);
        std::vector<float> want = x;
        {
            // The inner scope ends the limit to plain C++ before the loop sets the next level, so
            // want comes from the scalar path.
            ScopedSimdLevel plain(TXCSimd::None);
            ASSERT_TRUE(TXCDctIV(*tables, want.data(), n));
        }
        for (TXCSimd level : {TXCSimd::Sse2, TXCSimd::Avx2}) {
            ScopedSimdLevel limit(level);
            std::vector<float> got = x;
            ASSERT_TRUE(TXCDctIV(*tables, got.data(), n));
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
            // different here.
            EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(float) * size_t(n)), 0)
                << "n " << n << " level " << int(limit.used());
        }
    }
}

}  // namespace
