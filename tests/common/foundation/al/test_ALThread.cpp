#include <gtest/gtest.h>

#include <atomic>

#include "foundation/al/ALThread.h"
#include "platform/OSEvent.h"
#include "platform/OSMessageQueue.h"

namespace {

TEST(ALMainThread, StandsForTheMainThread)
{
    // Test bodies run on the main thread.
    EXPECT_EQ(ALThreadSlot::Get(), &ALGetMainThread());
    EXPECT_EQ(ALGetMainThread().GetThreadId(), OSGetCurrentThreadId());
    EXPECT_EQ(ALGetPlatform(), ALPlatformSupported);
}

// A user thread whose body records where it ran and waits to be let go.
class RecordingThread : public ALUserThread {
public:
    void Run() override
    {
        ranOn = OSGetCurrentThreadId();
        slot = ALThreadSlot::Get();
        entered.Set();
        release.Wait();
        runs.fetch_add(1);
    }

    std::atomic<OSThreadId> ranOn{0};
    std::atomic<ALThread*> slot{nullptr};
    std::atomic<int> runs{0};
    OSEvent entered;
    OSEvent release;
};

TEST(ALUserThread, RunsItsBodyOnceOnItsOwnThreadAfterStart)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.HasThread());
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_NE(thread.GetThreadId(), OSGetCurrentThreadId());
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_FALSE(thread.Join()); // not started: nothing to wait for
    EXPECT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    thread.entered.Wait();
    EXPECT_EQ(thread.ranOn.load(), thread.GetThreadId());
    EXPECT_EQ(thread.slot.load(), &thread);
    thread.release.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_TRUE(thread.Join()); // ended: at once
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(ALUserThread, DestroyedWithoutStartNeverRuns)
{
    std::atomic<int> runs{0};
    struct Counting : ALUserThread {
        explicit Counting(std::atomic<int>& r) : runs(r) {}
        void Run() override { runs.fetch_add(1); }
        std::atomic<int>& runs;
    };
    delete ALMake<Counting>(runs);
    // Make sure a thread that would have run has had every chance to.
    Counting other(runs);
    other.Start();
    other.Join();
    EXPECT_EQ(runs.load(), 1);
}

// Deleting a started thread whose body still runs would leave the body on
// freed members: the destructor refuses it loudly instead of waiting. Owners
// stop the body and join before they delete.
OSEvent gSlowEntered;
OSEvent gSlowRelease;

TEST(ALUserThreadDeathTest, DeletingAThreadWhoseBodyStillRunsIsRefused)
{
    struct Slow : ALUserThread {
        void Run() override
        {
            gSlowEntered.Set();
            gSlowRelease.Wait(3000);
        }
    };
    EXPECT_DEATH(
        {
            auto* thread = ALMake<Slow>();
            thread->Start();
            gSlowEntered.Wait();
            delete thread;
        },
        "broken rule: .*running");
    // Started but not yet in its body counts as running too.
    EXPECT_DEATH(
        {
            auto* thread = ALMake<Slow>();
            thread->Start();
            delete thread;
        },
        "broken rule: .*running");
}

// A body that has returned needs no Join before the delete.
TEST(ALUserThread, ThreadWhoseBodyReturnedIsDeletedWithoutAJoin)
{
    std::atomic<int> runs{0};
    struct Quick : ALUserThread {
        explicit Quick(std::atomic<int>& r) : runs(r) {}
        void Run() override { runs.fetch_add(1); }
        std::atomic<int>& runs;
    };
    auto* thread = ALMake<Quick>(runs);
    thread->Start();
    while (!thread->HasEnded())
        OSYieldThread();
    delete thread;
    EXPECT_EQ(runs.load(), 1);
}

// The window thread joins the stage thread while the stage thread sends to
// it: the join serves the send.
TEST(ALUserThread, JoinServesSendsFromTheJoinedThread)
{
    struct Sender : ALUserThread {
        void Run() override
        {
            int64_t r = 0;
            ok = OSSendMessage(target, OSMakeMessage(nullptr, 0x8006, 20), &r);
            result = r;
        }
        OSThreadId target = 0;
        std::atomic<bool> ok{false};
        std::atomic<int64_t> result{0};
    };
    OSSetThreadMessageHandler([](const OSMessage& m, void*) -> int64_t { return static_cast<int64_t>(m.wparam) + 1; },
                              nullptr);
    Sender sender;
    sender.target = OSGetCurrentThreadId();
    sender.Start();
    EXPECT_TRUE(sender.Join());
    OSSetThreadMessageHandler(nullptr, nullptr);
    EXPECT_TRUE(sender.ok.load());
    EXPECT_EQ(sender.result.load(), 21);
}

} // namespace
