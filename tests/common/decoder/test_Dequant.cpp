// The gains and the |q|^1.5 table of the dequantiser.
#include <gtest/gtest.h>

#include <cmath>

#include "decoder/Dequant.h"
#include "support/decoder/DecoderFixture.h"

namespace {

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
