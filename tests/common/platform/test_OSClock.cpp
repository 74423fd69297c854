/*
 * Checks that a manual clock replaces the real one, wraps at 32 bits and ends a sleep on another
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ClockSteps.h"
#include "support/platform/ManualClock.h"
#include "support/platform/ThreadHelpers.h"
#include "platform/OSClock.h"

namespace {

TEST(OSManualClock, SetAdvanceAndWrap)
{
    OSManualClock clock(0xFFFFFFF0u);
    OSSetClockSource(&clock);
    EXPECT_TRUE(OSClockIsManual());
    EXPECT_EQ(OSClockNow(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 overflows 32 bits and leaves 0x10.
    clock.Advance(0x20);
    EXPECT_EQ(OSClockNow(), 0x10u);
    clock.Set(77);
    EXPECT_EQ(OSClockNow(), 77u);
    OSSetClockSource(nullptr);
    EXPECT_FALSE(OSClockIsManual());
}

TEST(OSSleep, EndsWhenTheManualClockPassesIt)
{
    ManualClockScope scope(100);
    std::atomic<bool> finished{false};
    std::atomic<uint32_t> ended{0};
    TestThread sleeper([&] {
        const uint32_t began = OSClockNow();
        OSSleep(250);
        ended = OSClockNow() - began;
        finished = true;
    });
    // The clock must keep moving from this thread until the sleeper reports back, or the sleep
    // never ends.
    AdvanceUntil(scope.clock, finished, 25);
    sleeper.Join();
    EXPECT_GE(ended.load(), 250u);
}

} // namespace
