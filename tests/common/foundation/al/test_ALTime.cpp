#include <gtest/gtest.h>

#include <climits>

#include "foundation/al/ALTime.h"
#include "support/foundation/ManualTime.h"

namespace {

using ALTimeTest = ManualTimeTest;

TEST_F(ALTimeTest, ReadsThousandAtStartAndRunsWithTheClock)
{
    EXPECT_EQ(ALGetTime(), 1000);
    Advance(50);
    EXPECT_EQ(ALGetTime(), 1050);
    // A message time in the platform scale converts to the same scale.
    EXPECT_EQ(ALConvertSystemTime(ALGetClockBase()), 1000);
    EXPECT_EQ(ALConvertSystemTime(OSClockNow()), ALGetTime());
    EXPECT_EQ(ALConvertSystemTime(ALGetClockBase() - 10), 990);
}

// The platform clock wraps at 2^32 under the base; ALGetTime goes on counting.
TEST_F(ALTimeTest, PlatformClockWrapDoesNotShowInALGetTime)
{
    Clock().Set(0xFFFFFF00u);
    ALResetClockBase();
    EXPECT_EQ(ALGetTime(), 1000);
    Advance(0x200);
    EXPECT_EQ(OSClockNow(), 0x100u);
    EXPECT_EQ(ALGetTime(), 1000 + 0x200);
}

// Past 24.8 days ALGetTime passes INT_MAX and turns negative; order and
// differences stay right.
TEST_F(ALTimeTest, OrderAndDifferenceAcrossTheSignWrap)
{
    SetTime(INT_MAX - 10);
    const int32_t before = ALGetTime();
    Advance(30);
    const int32_t after = ALGetTime();
    EXPECT_LT(after, 0);
    EXPECT_TRUE(ALTimeBefore(before, after));
    EXPECT_FALSE(ALTimeBefore(after, before));
    EXPECT_FALSE(ALTimeBefore(after, after));
    EXPECT_EQ(ALTimeDifference(after, before), 30);
    EXPECT_EQ(ALTimeDifference(before, after), -30);
}

TEST(ALTimeRealClock, FollowsTheMonotonicClock)
{
    const int32_t first = ALGetTime();
    EXPECT_GE(first, 1000);
    EXPECT_EQ(ALConvertSystemTime(ALGetClockBase()), 1000);
    OSSleep(20);
    EXPECT_GE(ALTimeDifference(ALGetTime(), first), 20);
}

} // namespace
