// Stereo processing: M/S bands by their masks, and the sum channel of mix mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/Synthesis.h"

namespace {

// Runs TXCStereoProcess in place on two channels of 1024 values and compares chosen values
// exactly. The parameterised test uses one long window with three bands and varies mode, flag and
// mask. The other test uses eight short windows in two groups, to show that a mask entry belongs
// to one group and one band.
struct StereoCase {
    const char* name;
    TXCChannelMode channelMode;
    bool msFlag;
    uint8_t maskBit;
    float a, b;        // values in band 2
    float wantA, wantB;
};

class Stereo : public ::testing::TestWithParam<StereoCase> {};

TEST_P(Stereo, ProcessesOnlyMaskedBands)
{
    const StereoCase& p = GetParam();
    // These are band ends, not widths: band 2 covers values 8 to 1023, and the checks read its
    // first and last value.
    static const uint16_t bands[3] = {4, 8, 1024};
    uint8_t mask[3] = {0, 0, p.maskBit};
    uint8_t groupEnds[1] = {1};
    TXCStereoFrame frame{0, p.channelMode, p.msFlag, mask, groupEnds, 1, 1, 1024, bands, 3};
    std::vector<float> a(1024, 0.0f), b(1024, 0.0f);
    a[0] = 5.0f;  // band 0, never masked
    b[0] = 7.0f;
    for (int i = 8; i < 1024; ++i) {
        a[i] = p.a;
        b[i] = p.b;
    }
    TXCStereoProcess(frame, a.data(), b.data());
    EXPECT_EQ(a[8], p.wantA);
    EXPECT_EQ(b[8], p.wantB);
    EXPECT_EQ(a[1023], p.wantA);
    EXPECT_EQ(b[1023], p.wantB);
    EXPECT_EQ(a[0], 5.0f);
    // Mix mode without the flag adds a to b even where the mask is 0: 5 + 7 = 12.
    EXPECT_EQ(b[0], p.channelMode == TXCChannelMode::Mix && !p.msFlag ? 12.0f : 7.0f);
}

// M/S turns a = 1, b = 3 into b - a = 2 and a + b = 4; mixing changes b alone, to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stereo,
    ::testing::Values(StereoCase{"MsMasked", TXCChannelMode::Separate, true, 1, 1.0f, 3.0f, 2.0f, 4.0f},
                      StereoCase{"MsZeroMask", TXCChannelMode::Separate, true, 0, 1.0f, 3.0f, 1.0f, 3.0f},
                      StereoCase{"NoMsFlag", TXCChannelMode::Separate, false, 1, 1.0f, 3.0f, 1.0f, 3.0f},
                      StereoCase{"MixWithoutMs", TXCChannelMode::Mix, false, 0, 1.0f, 3.0f, 1.0f, 4.0f},
                      StereoCase{"MixWithMs", TXCChannelMode::Mix, true, 1, 1.0f, 3.0f, 1.0f, 3.0f}),
    [](const ::testing::TestParamInfo<StereoCase>& c) { return std::string(c.param.name); });

TEST(Stereo, ShortWindowsFollowTheirGroupsMask)
{
    // Two groups: windows 0-2 and 3-7; only the second group's band 1 is M/S.
    static const uint16_t bands[2] = {64, 128};
    // The index is group * 2 + band, so the last entry is group 1, band 1.
    uint8_t mask[4] = {0, 0, 0, 1};
    uint8_t groupEnds[2] = {3, 8};
    TXCStereoFrame frame{3, TXCChannelMode::Separate, true, mask, groupEnds, 2, 8, 128, bands, 2};
    std::vector<float> a(1024, 1.0f), b(1024, 3.0f);
    TXCStereoProcess(frame, a.data(), b.data());
    // Value 10 of a window lies in band 0, value 100 in band 1.
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(a[128 * w + 10], 1.0f) << w;
        EXPECT_EQ(a[128 * w + 100], w >= 3 ? 2.0f : 1.0f) << w;
        EXPECT_EQ(b[128 * w + 100], w >= 3 ? 4.0f : 3.0f) << w;
    }
}

}  // namespace
