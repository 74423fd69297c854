/*
 * Checks when timer and paint messages are produced and what they carry. A manual clock replaces
 * the real one in the timer tests, so time moves only when a test advances it. That clock is a
 * local object, so each of these tests must put the clock source back before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "WindowLayerTest.h"
#include "platform/OSClock.h"

namespace {

using namespace windowlayertest;

using WindowTimersAndPaint = WindowLayer;

TEST_F(WindowTimersAndPaint, TimersComeWhenDueOnTheManualClock)
{
    OSManualClock clock(10000);
    OSSetClockSource(&clock);
    ASSERT_TRUE(OSSetTimer(frame, 7, 100));
    harness.PumpMessages();
    EXPECT_TRUE(SeenFor(frame, OSM_TIMER).empty());
    // Set at 10000 for 100, the timer is due at 10100; at 10099 it must stay silent.
    clock.Advance(99);
    harness.PumpMessages();
    EXPECT_TRUE(SeenFor(frame, OSM_TIMER).empty());
    clock.Advance(1);
    harness.PumpMessages();
    ASSERT_EQ(SeenFor(frame, OSM_TIMER).size(), 1u);
    EXPECT_EQ(OSGetWindowMessageTime(), 10100u);
    EXPECT_EQ(SeenFor(frame, OSM_TIMER)[0].wparam, 7u);
    // The clock has not moved since, so a second pump brings nothing. The timer repeats, though,
    // and is due again 100 later.
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 1u);
    clock.Advance(100);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 2u);
    EXPECT_TRUE(OSKillTimer(frame, 7));
    clock.Advance(500);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 2u);
    // A timer due far ahead lets a wait return when the clock reaches it.
    OSSetTimer(frame, 8, 50);
    std::thread mover([&clock] { clock.Advance(50); });
    EXPECT_TRUE(OSWaitWindowMessage(-1));
    mover.join();
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 3u);
    OSKillTimer(frame, 8);
    OSSetClockSource(nullptr);
}

TEST_F(WindowTimersAndPaint, ATimerRestartedFromAnotherThreadWakesItsOwner)
{
    OSManualClock clock(10000);
    OSSetClockSource(&clock);
    std::atomic<OSWindowHandle> window{nullptr};
    std::atomic<OSThreadId> owner{0};
    std::thread thread([&] {
        OSWindowHandle w = OSCreateWindow(kClass, OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr);
        OSSetTimer(w, 3, 100000);
        // Stored before the owner id, on which the test thread spins: once that is nonzero, the
        // window handle is there to be read.
        window = w;
        owner = OSGetCurrentThreadId();
        OSMessage m;
        while (OSGetWindowMessage(m))
            OSDispatchMessage(m);
        OSDestroyWindow(w);
    });
    while (owner.load() == 0)
        std::this_thread::yield();
    // Let the owner settle into its wait for the far timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reusing id 3 replaces the far timer, moving its due time from 110000 to 10005. The owner
    // must notice this while it waits, or the new time would pass unseen.
    ASSERT_TRUE(OSSetTimer(window.load(), 3, 5));
    clock.Advance(5);
    EXPECT_TRUE(WaitSeen(window.load(), OSM_TIMER));
    OSPostThreadMessage(owner.load(), OSMessageQuit, 0);
    // The owner's loop must have ended before the clock it runs on is taken away.
    thread.join();
    OSSetClockSource(nullptr);
}

TEST_F(WindowTimersAndPaint, PaintComesAfterPostedMessagesUntilValidated)
{
    // Shown at creation, the frame is invalid as a whole.
    OSRect all;
    ASSERT_TRUE(OSGetUpdateRect(frame, &all));
    EXPECT_EQ(all, (OSRect{0, 0, 640, 480}));
    // Beginning to paint validates the frame, so it starts clean for the rectangles below.
    OSBeginPaint(frame, nullptr);
    EXPECT_FALSE(OSGetUpdateRect(frame, nullptr));
    OSRect first{10, 10, 20, 20};
    OSInvalidateRect(frame, &first, false);
    OSRect extra{30, 5, 40, 15};
    OSInvalidateRect(frame, &extra, false);
    // Posted after both invalidations, yet it is taken out first.
    OSPostMessage(frame, 0x9002, 0, 0);
    OSMessage m;
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, 0x9002u);
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, OSM_PAINT);
    OSRect paint;
    ASSERT_TRUE(OSBeginPaint(frame, &paint));
    // Both rectangles merge into the smallest one around them: left 10, top 5 from the second,
    // right 40, bottom 20 from the first.
    EXPECT_EQ(paint, (OSRect{10, 5, 40, 20}));
    OSEndPaint(frame);
    EXPECT_FALSE(OSPeekWindowMessage(m, true));
}

} // namespace
