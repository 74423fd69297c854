#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/OSEvent.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSThread.h"
#include "support/platform/ThreadHelpers.h"

namespace {

TEST(OSThread, IdsAreDistinctAndKnownInsideTheThread)
{
    const OSThreadId self = OSGetCurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(OSGetCurrentThreadId(), self);
    std::atomic<OSThreadId> inside{0};
    TestThread thread([&] { inside = OSGetCurrentThreadId(); });
    thread.Join();
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_NE(thread.Id(), self);
    EXPECT_EQ(inside.load(), thread.Id());
}

// A thread made suspended does not run until resumed, but its queue is there
// at once: a message posted before Resume is waiting for it.
TEST(OSThread, SuspendedUntilResumedWithItsQueueReady)
{
    std::atomic<int> ran{0};
    std::atomic<uint32_t> firstMessage{0};
    TestThread thread(
        [&] {
            ran = 1;
            OSMessage m;
            if (OSPeekMessage(m, OSPeekMode::Remove))
                firstMessage = m.id;
        },
        false);
    ASSERT_TRUE(thread.Created());
    EXPECT_FALSE(thread.Get().IsResumed());
    EXPECT_TRUE(OSThreadHasQueue(thread.Id()));
    EXPECT_TRUE(OSPostThreadMessage(thread.Id(), 0x1234));
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(thread.Get().Resume());
    EXPECT_FALSE(thread.Get().Resume());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(firstMessage.load(), 0x1234u);
    EXPECT_TRUE(thread.Get().HasEnded());
    // The queue closed with the thread.
    EXPECT_FALSE(OSThreadHasQueue(thread.Id()));
    EXPECT_FALSE(OSPostThreadMessage(thread.Id(), 1));
}

TEST(OSThread, JoinRefusesWhatCanNeverEnd)
{
    OSThread none;
    EXPECT_FALSE(none.Join());
    EXPECT_EQ(none.GetId(), 0u);

    std::atomic<bool> ran{false};
    {
        TestThread suspended([&] { ran = true; }, false);
        EXPECT_FALSE(suspended.Join()); // never resumed: would wait for ever
    } // destroyed suspended: ends without running its body

    std::atomic<bool> selfJoin{true};
    OSThread* me = nullptr;
    OSEvent ready;
    TestThread joiner([&] {
        ready.Wait();
        selfJoin = me->Join();
    }, false);
    me = &joiner.Get();
    joiner.Get().Resume();
    ready.Set();
    joiner.Join();
    EXPECT_FALSE(selfJoin.load());
    EXPECT_FALSE(ran.load());
}

TEST(OSThread, JoinOfAnEndedThreadReturnsAtOnce)
{
    TestThread thread([] {});
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.Join());
}

int64_t Answer(const OSMessage& message, void* context)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
    return static_cast<int64_t>(message.wparam) * 2;
}

// The joined thread sends to the joiner and waits for the answer: the join
// serves that send, so neither waits for ever.
TEST(OSThread, JoinServesMessagesTheJoinedThreadSends)
{
    std::atomic<int> served{0};
    OSSetThreadMessageHandler(Answer, &served);
    const OSThreadId main = OSGetCurrentThreadId();
    std::atomic<int64_t> answer{0};
    std::atomic<bool> delivered{false};
    TestThread thread([&] {
        int64_t r = 0;
        delivered = OSSendMessage(main, OSMakeMessage(nullptr, 0x500, 21), &r);
        answer = r;
    });
    EXPECT_TRUE(thread.Join());
    OSSetThreadMessageHandler(nullptr, nullptr);
    EXPECT_TRUE(delivered.load());
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(served.load(), 1);
}

// Joins a thread from a thread-local destructor, which runs after the
// joining thread's own queue has closed.
struct JoinAtThreadExit {
    OSThread* worker = nullptr;
    std::atomic<bool>* go = nullptr;
    std::promise<bool>* joined = nullptr;
    ~JoinAtThreadExit()
    {
        if (worker == nullptr)
            return;
        go->store(true);
        joined->set_value(worker->Join());
    }
};
thread_local JoinAtThreadExit tJoinAtThreadExit;

TEST(OSThread, JoinFromAThreadThatIsEndingItself)
{
    // Left to leak if the join hangs, so the stuck thread touches no freed
    // memory.
    auto* go = new std::atomic<bool>(false);
    auto* worker = new OSThread;
    auto* joined = new std::promise<bool>;
    std::future<bool> result = joined->get_future();
    ASSERT_TRUE(worker->Create(
        [](void* flag) {
            while (!static_cast<std::atomic<bool>*>(flag)->load())
                OSYieldThread();
            // Still running when the join begins.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        go));
    ASSERT_TRUE(worker->Resume());
    std::thread joiner([&] {
        // Made before the thread's identity, so it is destroyed after the
        // thread's queue has closed.
        tJoinAtThreadExit.worker = worker;
        tJoinAtThreadExit.go = go;
        tJoinAtThreadExit.joined = joined;
        OSGetCurrentThreadId();
    });
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        joiner.detach();
        FAIL() << "the join never returned";
    }
    joiner.join();
    EXPECT_TRUE(result.get());
    EXPECT_TRUE(worker->HasEnded());
    delete worker;
    delete joined;
    delete go;
}

} // namespace
