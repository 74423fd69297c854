/*
 * Checks that a callback set can cancel all callbacks made from it in one step, both from outside
 * and from within one of them. Cancelling drops the pending tasks in both groups used and leaves a
 * copy held elsewhere inert. The tests move time by hand, so posted tasks wait for RunUntil.
 */
#include <gtest/gtest.h>

#include "mmfw/task/MMSelfCallbacks.h"
#include "mmfw/task/MMTaskManager.h"

namespace {

struct Counter {
    void Count() { ++calls; }
    int calls = 0;
};

TEST(MMSelfCallbacks, CancelAllRemovesPostedTasksAndDisarmsEveryCopy)
{
    MMTaskManager manager;
    MMTaskGroup group(&manager);
    MMTaskGroup other(&manager);
    Counter counter;
    // Outlives the set below, so the last post goes through a copy whose set is already destroyed.
    MMTaskCallback kept;
    {
        MMSelfCallbacks callbacks;
        kept = callbacks.Make(&group, UUMakeCallback(&counter, &Counter::Count));
        const MMTaskCallback timed = callbacks.Make(&other, UUMakeCallback(&counter, &Counter::Count));
        kept.Post();
        manager.RunUntil(1);
        EXPECT_EQ(counter.calls, 1);
        kept.Post();
        other.ScheduleAt(timed.GetCallback(), 50);
        EXPECT_EQ(manager.GetTaskCount(), 2);
        callbacks.CancelAll();
        EXPECT_EQ(manager.GetTaskCount(), 0);
        EXPECT_EQ(callbacks.GetCount(), 0);
    }
    // A copy kept elsewhere does nothing once cancelled.
    kept.Post();
    manager.RunUntil(100);
    EXPECT_EQ(counter.calls, 1);
}

// A callback may cancel its own set while it runs (its owner goes).
TEST(MMSelfCallbacks, ACallbackMayCancelItsOwnSet)
{
    MMTaskManager manager;
    MMTaskGroup group(&manager);
    struct Owner {
        void Go()
        {
            ++calls;
            callbacks.CancelAll();
        }
        MMSelfCallbacks callbacks;
        int calls = 0;
    } owner;
    const MMTaskCallback go = owner.callbacks.Make(&group, UUMakeCallback(&owner, &Owner::Go));
    go.Post();
    // Still queued when the first one runs; CancelAll must remove it, so calls stays at 1.
    go.Post();
    manager.RunUntil(1);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

} // namespace
