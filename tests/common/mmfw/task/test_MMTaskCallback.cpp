/*
 * Checks that copies of a task callback share one reference-counted callback, that a post holds
 * its own reference until the task has run, and that posting without a group or callback queues
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "mmfw/task/MMTaskCallback.h"
#include "mmfw/task/MMTaskManager.h"
#include "support/mmfw/MMTestCallbacks.h"

namespace {

TEST(MMTaskCallback, PostSharesTheCallback)
{
    MMTaskManager manager;
    MMTaskGroup group(&manager);
    int32_t calls = 0;
    const MMTaskCallback callback(&group, ALMake<MMTestFunctionCallback>([&] { ++calls; }));
    EXPECT_EQ(callback.GetCallback().GetCount(), 1);
    const MMTaskCallback copy = callback;
    EXPECT_EQ(callback.GetCallback().GetCount(), 2);
    EXPECT_EQ(copy.GetCallback().Get(), callback.GetCallback().Get());
    copy.Post();
    callback.Post();
    // Two handles plus two queued tasks make 4; running the tasks drops their references, which
    // brings it back to 2.
    EXPECT_EQ(callback.GetCallback().GetCount(), 4);
    manager.RunUntil(0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(callback.GetCallback().GetCount(), 2);

    // Without a group (or without a callback) nothing is posted.
    MMTaskCallback().Post();
    MMTaskCallback(nullptr, callback.GetCallback()).Post();
    MMTaskCallback(&group, UUCallbackRef()).Post();
    EXPECT_EQ(manager.GetTaskCount(), 0);
    EXPECT_TRUE(MMTaskCallback().IsEmpty());
    EXPECT_FALSE(callback.IsEmpty());
}

} // namespace
