/*
 * Exercises an event that keeps at most one signal and hands it to a single wait, first on one
 * thread, then across two. Timed waits are checked against a manual clock and then the real one,
 * with elapsed time always taken as an unsigned 32-bit difference.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ClockSteps.h"
#include "platform/OSClock.h"
#include "platform/OSEvent.h"
#include "support/platform/ManualClock.h"
#include "support/platform/ThreadHelpers.h"

namespace {

TEST(OSEvent, AutoResetTakesOneSignal)
{
    OSEvent event;
    EXPECT_FALSE(event.Wait(0));
    // Signals do not add up: two calls of Set before a wait satisfy one wait, and the next one
    // times out.
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    OSEvent initially(true);
    EXPECT_TRUE(initially.Wait(0));
    initially.Set();
    initially.Reset();
    EXPECT_FALSE(initially.Wait(0));
}

TEST(OSEvent, SetWakesAWaiterOnAnotherThread)
{
    OSEvent event;
    std::atomic<bool> got{false};
    // Set may run before the waiter reaches Wait. The signal stays until it is taken, so either
    // order ends the wait.
    TestThread waiter([&] { got = event.Wait(OSInfinite); });
    event.Set();
    waiter.Join();
    EXPECT_TRUE(got.load());
}

// A timed wait under the manual clock ends only when the clock has been moved
// past its deadline, and the deadline is reached across the 32-bit wrap.
TEST(OSEvent, TimedWaitRunsOnTheManualClock)
{
    // The second start lies 256 ms before the wrap, so a 500 ms wait has its deadline at 244.
    for (uint32_t start : {5000u, 0xFFFFFF00u}) {
        ManualClockScope scope(start);
        std::atomic<bool> finished{false};
        // Starts as true so that the false expected below must come from Wait.
        std::atomic<bool> result{true};
        std::atomic<uint32_t> began{0};
        std::atomic<uint32_t> ended{0};
        OSEvent event;
        TestThread waiter([&] {
            began = OSClockNow();
            result = event.Wait(500);
            ended = OSClockNow();
            finished = true;
        });
        AdvanceUntil(scope.clock, finished);
        waiter.Join();
        EXPECT_FALSE(result.load());
        // Unsigned subtraction stays right across the wrap: from 0xFFFFFF00 to 244 it gives 500.
        EXPECT_GE(ended.load() - began.load(), 500u) << "start " << start;
    }
}

TEST(OSEvent, TimedWaitOnTheRealClock)
{
    OSEvent event;
    const uint32_t began = OSClockNow();
    EXPECT_FALSE(event.Wait(20));
    EXPECT_GE(OSClockNow() - began, 20u);
}

} // namespace
