#include <gtest/gtest.h>

#include <atomic>

#include "foundation/al/ALThread.h"
#include "platform/OSEvent.h"
#include "platform/OSMessageQueue.h"
#include "support/platform/ThreadHelpers.h"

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

// Deleting a started thread whose body is still running waits for the body,
// so the thread never runs on freed memory. (A body that still used members
// of the subclass would already be wrong; this one uses none once released.)
OSEvent gSlowEntered;
OSEvent gSlowRelease;
std::atomic<bool> gSlowFinished{false};

TEST(ALUserThread, DestructorWaitsForARunningBody)
{
    struct Slow : ALUserThread {
        void Run() override
        {
            gSlowEntered.Set();
            gSlowRelease.Wait();
            gSlowFinished = true;
        }
    };
    auto* thread = ALMake<Slow>();
    thread->Start();
    gSlowEntered.Wait();
    // Released from another thread, as a rule once the owner is inside delete.
    TestThread releaser([] { gSlowRelease.Set(); });
    delete thread;
    EXPECT_TRUE(gSlowFinished.load());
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
