/*
 * Exercises the per-thread message queue: posts, filtered peeks, blocking gets, waits with a
 * timeout, and sends that cross threads and bring back an answer. The main thread mostly owns the
 * queue under test while helper threads post, send or receive. A receiving thread installs its
 * handler first and then loops on OSGetMessage, which serves sent messages while it waits for
 * posted ones; a quit message ends the loop. The handlers capture nothing, so tests hand them
 * state through statics. The last test replaces the queue's own way of waiting with a fake waiter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/OSEvent.h"
#include "platform/OSMessageQueue.h"
#include "support/platform/ManualClock.h"
#include "support/platform/ThreadHelpers.h"

namespace {

OSWindowHandle FakeWindow(uintptr_t n)
{
    return reinterpret_cast<OSWindowHandle>(n);
}

// Takes messages until a quit comes (sent messages are served meanwhile).
void RunMessageLoop()
{
    OSMessage m;
    // The body stays empty because handlers run inside OSGetMessage, which gives false for a quit
    // and so ends the loop.
    while (OSGetMessage(m)) {
    }
}

// Drops whatever a test left in the main thread's queue.
void Drain()
{
    OSMessage m;
    while (OSPeekMessage(m, OSPeekMode::Remove)) {
    }
}

// Each test has the queue to itself: the window layer's dispatcher and
// observer, when the layer has installed them, are out of the way and come
// back afterwards.
class OSMessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drain();
        // The setters return what was installed before; it is kept so that TearDown can put it
        // back.
        layerDispatcher_ = OSSetWindowMessageDispatcher(nullptr);
        layerObserver_ = OSSetTakenMessageObserver(nullptr);
    }
    void TearDown() override
    {
        // Emptied while the layer's observer is still out, so that it is not told of messages a
        // test left behind.
        Drain();
        // Several tests install a handler on the main thread; without this the next test would
        // inherit it.
        OSSetThreadMessageHandler(nullptr, nullptr);
        OSSetWindowMessageDispatcher(layerDispatcher_);
        OSSetTakenMessageObserver(layerObserver_);
    }
    const OSThreadId self = OSGetCurrentThreadId();

private:
    OSWindowMessageDispatcher layerDispatcher_ = nullptr;
    OSTakenMessageObserver layerObserver_ = nullptr;
};

TEST_F(OSMessageQueueTest, PostedMessagesComeOutInOrder)
{
    // Parameters are derived from the id, so a mix-up between messages shows: 0x400 travels with
    // 0x401 and -1024. The negative value also checks that the sign survives.
    for (uint32_t id = 0x400; id < 0x405; ++id)
        ASSERT_TRUE(OSPostThreadMessage(self, id, id + 1, -static_cast<int64_t>(id)));
    OSMessage m;
    for (uint32_t id = 0x400; id < 0x405; ++id) {
        // Keep must not take the message: the get that follows has to return the same id.
        ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Keep));
        EXPECT_EQ(m.id, id);
        ASSERT_TRUE(OSGetMessage(m));
        EXPECT_EQ(m.id, id);
        EXPECT_EQ(m.wparam, id + 1u);
        EXPECT_EQ(m.lparam, -static_cast<int64_t>(id));
        EXPECT_EQ(m.window, nullptr);
    }
    EXPECT_FALSE(OSPeekMessage(m, OSPeekMode::Remove));
}

TEST_F(OSMessageQueueTest, FiltersByWindowAndIdRange)
{
    OSPostMessage(self, OSMakeMessage(FakeWindow(8), 0x100));
    OSPostMessage(self, OSMakeMessage(FakeWindow(16), 0x102));
    OSPostMessage(self, OSMakeMessage(FakeWindow(8), 0x201));
    OSPostThreadMessage(self, 0x102);

    OSMessage m;
    // A filter is a window, a lowest id and a highest id. A null window matches any window, and 0,
    // 0 sets no limit on ids, as the second case shows.
    struct Case {
        OSMessageFilter filter;
        bool found;
        uint32_t id;
        OSWindowHandle window;
    };
    const Case cases[] = {
        {{FakeWindow(8), 0x200, 0x209}, true, 0x201, FakeWindow(8)},
        {{FakeWindow(16), 0, 0}, true, 0x102, FakeWindow(16)},
        {{nullptr, 0x102, 0x102}, true, 0x102, FakeWindow(16)}, // the oldest match
        {{FakeWindow(16), 0x100, 0x101}, false, 0, nullptr},
        {{FakeWindow(32), 0, 0}, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Peeking with Keep leaves the queue as it was, so the cases do not affect each other.
        ASSERT_EQ(OSPeekMessage(m, OSPeekMode::Keep, c.filter), c.found);
        if (c.found) {
            EXPECT_EQ(m.id, c.id);
            EXPECT_EQ(m.window, c.window);
        }
    }
    // Removing with a filter leaves the others in their order.
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Remove, {FakeWindow(8), 0x201, 0x201}));
    std::vector<uint32_t> rest;
    while (OSPeekMessage(m, OSPeekMode::Remove))
        rest.push_back(m.id);
    // 0x201 was third in the queue; the message before it and the one after it close up in posting
    // order.
    EXPECT_EQ(rest, (std::vector<uint32_t>{0x100, 0x102, 0x102}));
}

TEST_F(OSMessageQueueTest, MessageTimeAndPointAreThoseOfTheLastRemoved)
{
    // With the clock held at 7000, the times stamped on messages can be compared exactly.
    ManualClockScope clock(7000);
    OSSetMessagePoint({12, -3});
    const OSMessage made = OSMakeMessage(nullptr, 0x401);
    EXPECT_EQ(made.time, 7000u);
    EXPECT_EQ(made.point, (OSPoint{12, -3}));
    OSMessage injected = made;
    injected.time = 6500; // injected input keeps its own time
    injected.point = {5, 6};
    OSPostMessage(self, injected);
    // Moved after the post, so the point read later can only come from the message itself and not
    // from the current setting.
    OSSetMessagePoint({0, 0});

    OSMessage m;
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Keep));
    EXPECT_NE(OSGetMessageTime(), 6500u); // peeking without removal changes nothing
    // Static because the observer captures nothing; cleared because its contents would survive a
    // repeated run of the test.
    static std::vector<uint32_t> taken;
    taken.clear();
    OSSetTakenMessageObserver([](const OSMessage& message) { taken.push_back(message.time); });
    ASSERT_TRUE(OSGetMessage(m));
    EXPECT_EQ(OSGetMessageTime(), 6500u);
    EXPECT_EQ(OSGetMessagePoint(), (OSPoint{5, 6}));
    OSPostQuitMessage(0);
    EXPECT_FALSE(OSGetMessage(m));
    OSSetTakenMessageObserver(nullptr);
    // 6500 comes from the injected message and 7000 from the quit, stamped by the manual clock.
    // The observer is told of the quit too, although OSGetMessage returns false for it.
    EXPECT_EQ(taken, (std::vector<uint32_t>{6500, 7000}));
}

TEST_F(OSMessageQueueTest, QuitComesAfterPostedMessages)
{
    // Posted first but delivered last: the quit is held back while a posted message is still
    // waiting.
    OSPostQuitMessage(3);
    OSPostThreadMessage(self, 0x401);
    OSMessage m;
    EXPECT_TRUE(OSGetMessage(m));
    EXPECT_EQ(m.id, 0x401u);
    EXPECT_FALSE(OSPeekMessage(m, OSPeekMode::Keep, {nullptr, 0x400, 0x4FF})); // filtered out
    EXPECT_FALSE(OSGetMessage(m));
    EXPECT_EQ(m.id, OSMessageQuit);
    EXPECT_EQ(static_cast<int64_t>(m.wparam), 3);
    // The quit is handed out once; after that the queue is empty again.
    EXPECT_FALSE(OSPeekMessage(m, OSPeekMode::Remove));

    // A quit posted from another thread is an ordinary posted message.
    TestThread poster([&] { OSPostThreadMessage(self, OSMessageQuit, 9); });
    poster.Join();
    // OSGetMessage returns false for the quit id itself, however it got into the queue, and wparam
    // still carries the value.
    EXPECT_FALSE(OSGetMessage(m));
    EXPECT_EQ(m.wparam, 9u);
}

TEST_F(OSMessageQueueTest, GetWaitsForAPostFromAnotherThread)
{
    OSEvent go;
    TestThread poster([&] {
        go.Wait();
        for (uint32_t i = 0; i < 100; ++i)
            OSPostThreadMessage(self, 0x400 + i);
    });
    // Released just before the loop so that posts and gets overlap; a get that finds the queue
    // empty has to sleep until the next post.
    go.Set();
    OSMessage m;
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(OSGetMessage(m));
        EXPECT_EQ(m.id, 0x400 + i);
    }
}

TEST_F(OSMessageQueueTest, WaitEndsOnPostWakeOrManualTimeout)
{
    // The clock stands still unless it is advanced, so the 300 ms wait can end only through the
    // loop further down.
    ManualClockScope clock(1000);
    std::atomic<int> stage{0};
    // The starting values are the opposite of the expected ones, so a result that was never stored
    // fails the test.
    std::atomic<bool> results[3] = {false, false, true};
    std::atomic<uint32_t> waited{0};
    OSEvent step;
    TestThread waiter([&] {
        results[0] = OSWaitMessage(OSInfinite); // ended by a post
        OSMessage m;
        // Takes the posted message out; left in the queue, it would end the next wait at once in
        // place of the wake.
        OSPeekMessage(m, OSPeekMode::Remove);
        stage = 1;
        results[1] = OSWaitMessage(OSInfinite); // ended by a wake
        stage = 2;
        const uint32_t began = OSClockNow();
        results[2] = OSWaitMessage(300); // ends when the clock passes 300 ms
        waited = OSClockNow() - began;
        stage = 3;
    });
    OSPostThreadMessage(waiter.Id(), 0x401);
    // A wake sent too early could end the first wait and leave the second one hanging. It may
    // still arrive before the second wait begins, so the woken thread has to remember it.
    while (stage.load() < 1)
        OSYieldThread();
    OSWakeThread(waiter.Id());
    while (stage.load() < 3) {
        // Small repeated steps are needed because the waiter may not have begun its timed wait
        // yet; a single jump of 300 could be over before the wait reads the clock.
        clock.clock.Advance(20);
        OSYieldThread();
    }
    waiter.Join();
    EXPECT_TRUE(results[0].load());
    EXPECT_TRUE(results[1].load());
    EXPECT_FALSE(results[2].load());
    // At least 300 and not exactly, since the clock may move on before the waiter reads it again.
    EXPECT_GE(waited.load(), 300u);
}

TEST_F(OSMessageQueueTest, WaitReturnsAtOnceWhenAMessageIsWaiting)
{
    OSPostThreadMessage(self, 0x401);
    OSMessage m;
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Keep));
    // The message was already seen by the peek, yet it still counts for the wait. Otherwise this
    // infinite wait would never return.
    EXPECT_TRUE(OSWaitMessage(OSInfinite));
    Drain();
    EXPECT_FALSE(OSWaitMessage(0));
}

// Answers twice wparam and checks the delivery state. During a send from another thread
// OSInSendMessage must be true; a direct delivery on the same thread sets lparam to 1 to be let
// off that check.
int64_t Double(const OSMessage& message, void*)
{
    EXPECT_TRUE(OSInSendMessage() || message.lparam == 1);
    return static_cast<int64_t>(message.wparam) * 2;
}

TEST_F(OSMessageQueueTest, SendIsDeliveredOnTheReceivingThread)
{
    OSEvent quit;
    std::atomic<OSThreadId> deliveredOn{0};
    // The handler captures nothing and reaches the local atomic through this pointer, which must
    // be set before the receiver starts.
    static std::atomic<OSThreadId>* where = nullptr;
    where = &deliveredOn;
    TestThread receiver([&] {
        OSSetThreadMessageHandler(
            [](const OSMessage& message, void*) -> int64_t {
                *where = OSGetCurrentThreadId();
                return static_cast<int64_t>(message.wparam) + 1;
            },
            nullptr);
        RunMessageLoop();
    });
    int64_t result = 0;
    // The message may be queued before the handler is installed. It is served only once the loop
    // runs, by which time the handler is in place, and 41 + 1 comes back.
    EXPECT_TRUE(OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401, 41), &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(deliveredOn.load(), receiver.Id());
    EXPECT_FALSE(OSInSendMessage());

    // A send to the calling thread itself is delivered directly.
    OSSetThreadMessageHandler(Double, nullptr);
    OSMessage direct = OSMakeMessage(nullptr, 0x402, 5);
    direct.lparam = 1;
    EXPECT_TRUE(OSSendMessage(self, direct, &result));
    EXPECT_EQ(result, 10);

    OSPostThreadMessage(receiver.Id(), OSMessageQuit);
    receiver.Join();
    // The thread has ended, so the send fails, and the result is set to 0 instead of keeping the
    // earlier 10.
    EXPECT_FALSE(OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401), &result));
    EXPECT_EQ(result, 0);
}

// Two threads send to each other at the same moment; each serves the other's
// message while waiting for its own answer.
TEST_F(OSMessageQueueTest, CrossedSendsBothFinish)
{
    for (int round = 0; round < 50; ++round) {
        std::atomic<OSThreadId> ids[2] = {0, 0};
        // Counts two stages: 2 means that both ids are stored, 4 that both sends have been
        // answered.
        std::atomic<int> ready{0};
        int64_t results[2] = {0, 0};
        bool ok[2] = {false, false};
        auto body = [&](int me) {
            OSSetThreadMessageHandler(Double, nullptr);
            // Stored before the count goes up, so a thread that sees 2 can read the other's id.
            ids[me] = OSGetCurrentThreadId();
            ready.fetch_add(1);
            while (ready.load() < 2)
                OSYieldThread();
            // Thread 0 sends 10 and gets 20, thread 1 sends 11 and gets 22, so swapped answers
            // would be noticed.
            ok[me] = OSSendMessage(ids[1 - me], OSMakeMessage(nullptr, 0x401, 10 + me), &results[me]);
            // Stay until the other's send has been answered too.
            ready.fetch_add(1);
            // The thread that is answered first has to go on serving. If it ended or merely
            // yielded, the other's send could fail or hang.
            while (ready.load() < 4)
                OSServeSentMessagesUntil([](void* c) { return static_cast<std::atomic<int>*>(c)->load() >= 4; },
                                         &ready, 5);
        };
        TestThread a([&] { body(0); });
        TestThread b([&] { body(1); });
        a.Join();
        b.Join();
        EXPECT_TRUE(ok[0] && ok[1]);
        EXPECT_EQ(results[0], 20);
        EXPECT_EQ(results[1], 22);
    }
}

// A sender keeps serving: the receiver, while handling the message, sends
// back to the sender, which answers from inside its own wait.
TEST_F(OSMessageQueueTest, NestedSendBackToTheWaitingSender)
{
    static OSThreadId sender = 0;
    sender = self;
    OSSetThreadMessageHandler(Double, nullptr);
    TestThread receiver([] {
        OSSetThreadMessageHandler(
            [](const OSMessage& message, void*) -> int64_t {
                int64_t back = 0;
                // The main thread is inside its own OSSendMessage at this point and runs Double
                // from there: 8 becomes 16, and the handler adds 1 to give 17.
                OSSendMessage(sender, OSMakeMessage(nullptr, 0x402, message.wparam), &back);
                return back + 1;
            },
            nullptr);
        RunMessageLoop();
    });
    int64_t result = 0;
    EXPECT_TRUE(OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401, 8), &result));
    EXPECT_EQ(result, 17);
    OSPostThreadMessage(receiver.Id(), OSMessageQuit);
}

TEST_F(OSMessageQueueTest, ReplyLetsTheSenderGoOnDuringDelivery)
{
    static OSEvent* senderDone = nullptr;
    OSEvent done;
    senderDone = &done;
    // Starts as true so that only a refused second reply can make the final check pass.
    static std::atomic<bool> secondReply{true};
    TestThread receiver([] {
        OSSetThreadMessageHandler(
            [](const OSMessage&, void*) -> int64_t {
                // The first reply fixes the answer at 7 and releases the sender. The second is
                // refused, and the 99 returned at the end is dropped.
                EXPECT_TRUE(OSReplyMessage(7));
                secondReply = OSReplyMessage(8);
                // Only a sender that has already gone on can set this.
                senderDone->Wait();
                return 99;
            },
            nullptr);
        RunMessageLoop();
        EXPECT_FALSE(OSReplyMessage(1)); // nothing being delivered
    });
    int64_t result = 0;
    EXPECT_TRUE(OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401), &result));
    EXPECT_EQ(result, 7);
    // Reached only once the send has returned, while the handler is still waiting. If the reply
    // did not release the sender, both threads would block here for good.
    done.Set();
    OSPostThreadMessage(receiver.Id(), OSMessageQuit);
    receiver.Join();
    EXPECT_FALSE(secondReply.load());
}

TEST_F(OSMessageQueueTest, NotifyDoesNotWaitAndIsServedLater)
{
    static std::atomic<int> got{0};
    got = 0;
    OSEvent start;
    TestThread receiver([&] {
        OSSetThreadMessageHandler(
            [](const OSMessage& message, void*) -> int64_t {
                got += static_cast<int>(message.wparam);
                return 0;
            },
            nullptr);
        // Holds the receiver back, so the two notifications have to return without having been
        // handled.
        start.Wait(); // not serving yet
        RunMessageLoop();
    });
    EXPECT_TRUE(OSSendNotifyMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401, 2)));
    EXPECT_TRUE(OSSendNotifyMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401, 3)));
    EXPECT_EQ(got.load(), 0);
    start.Set();
    // The notifications are already pending when the quit is posted and must be served before it
    // ends the loop, which gives 2 + 3 = 5.
    OSPostThreadMessage(receiver.Id(), OSMessageQuit);
    receiver.Join();
    EXPECT_EQ(got.load(), 5);
}

// A receiver that ends without serving releases its waiting senders.
TEST_F(OSMessageQueueTest, SendToAThreadThatEndsFails)
{
    OSEvent finish;
    // Never looks at its queue, so the send can end only by failing when the thread finishes.
    TestThread receiver([&] { finish.Wait(); });
    // 0 means that the send failed and cleared its result, 1 that it succeeded, 2 that it failed
    // but left the 5 in place, and -1 that it never came back.
    std::atomic<int> outcome{-1};
    TestThread sender([&] {
        int64_t r = 5;
        outcome = OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401), &r) ? 1 : (r == 0 ? 0 : 2);
    });
    // Not synchronised with the sender: the send may start before or after the receiver ends, and
    // must fail either way.
    finish.Set();
    receiver.Join();
    sender.Join();
    EXPECT_EQ(outcome.load(), 0);
}

// Adds the window value and lparam, 0x40 + 2 = 0x42, so the answer proves that both reached the
// dispatcher.
int64_t WindowDispatch(const OSMessage& message)
{
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(message.window)) + message.lparam;
}

TEST_F(OSMessageQueueTest, MessagesWithAWindowGoToTheWindowDispatcher)
{
    OSSetWindowMessageDispatcher(WindowDispatch);
    // Handlers belong to a thread. This one is the main thread's, so the window-less send to the
    // receiver below gives 0 and not 8.
    OSSetThreadMessageHandler(Double, nullptr);
    TestThread receiver([] {
        RunMessageLoop();
    });
    OSMessage toWindow = OSMakeMessage(FakeWindow(0x40), 0x401, 0, 2);
    int64_t result = 0;
    EXPECT_TRUE(OSSendMessage(receiver.Id(), toWindow, &result));
    EXPECT_EQ(result, 0x42);
    // Without a handler on the receiving thread, a window-less send gives 0.
    EXPECT_TRUE(OSSendMessage(receiver.Id(), OSMakeMessage(nullptr, 0x401, 4), &result));
    EXPECT_EQ(result, 0);
    OSSetWindowMessageDispatcher(nullptr);
    // With no dispatcher the send is still answered, so it returns true with a result of 0; the
    // thread handler does not step in.
    EXPECT_TRUE(OSSendMessage(receiver.Id(), toWindow, &result));
    EXPECT_EQ(result, 0);
    OSPostThreadMessage(receiver.Id(), OSMessageQuit);
}

TEST_F(OSMessageQueueTest, PostsFromManyThreadsAllArrive)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    // The next number expected from each poster: wparam names the poster and lparam is its running
    // number.
    std::vector<int> next(kThreads, 0);
    {
        TestThread t0([&] { for (int i = 0; i < kEach; ++i) OSPostThreadMessage(self, 0x400, 0, i); });
        TestThread t1([&] { for (int i = 0; i < kEach; ++i) OSPostThreadMessage(self, 0x400, 1, i); });
        TestThread t2([&] { for (int i = 0; i < kEach; ++i) OSPostThreadMessage(self, 0x400, 2, i); });
        TestThread t3([&] { for (int i = 0; i < kEach; ++i) OSPostThreadMessage(self, 0x400, 3, i); });
        OSMessage m;
        for (int n = 0; n < kThreads * kEach; ++n) {
            ASSERT_TRUE(OSGetMessage(m));
            // Each poster's messages keep their order.
            EXPECT_EQ(m.lparam, next[m.wparam]++);
        }
    }
    for (int count : next)
        EXPECT_EQ(count, kEach);
}

} // namespace

namespace {

// Stands for a windowing system's event queue: Notify is remembered, and the
// first Wait turns one of its own events into a posted message.
class FakeWaiter : public OSMessageWaiter {
public:
    // Setting the event is what ends a wait in progress; the count only serves the test.
    void Notify() override
    {
        notified.fetch_add(1);
        event.Set();
    }
    void Wait(uint32_t timeout) override
    {
        waits.fetch_add(1);
        // A plain bool is enough because only the thread that owns the queue waits. The first call
        // posts and returns without blocking, so the get that called it has to look at the queue
        // again.
        if (!ownEventDone) {
            ownEventDone = true;
            OSPostThreadMessage(OSGetCurrentThreadId(), 0x200);
            return;
        }
        event.Wait(timeout);
    }
    std::atomic<int> notified{0};
    std::atomic<int> waits{0};
    bool ownEventDone = false;
    OSEvent event;
};

TEST_F(OSMessageQueueTest, WaiterTakesOverTheWaits)
{
    FakeWaiter waiter;
    std::atomic<uint32_t> first{0};
    std::vector<uint32_t> rest;
    std::atomic<bool> timedOut{false};
    OSEvent firstTaken;
    TestThread owner([&] {
        // Installed and removed by the owner thread itself; the main thread joins it before the
        // waiter goes out of scope.
        OSSetMessageWaiter(&waiter);
        OSSetThreadMessageHandler(Double, nullptr);
        OSMessage m;
        // Nothing posted yet: the get waits through the waiter, whose own
        // event arrives as a message.
        if (OSGetMessage(m))
            first = m.id;
        firstTaken.Set();
        while (OSGetMessage(m))
            rest.push_back(m.id);
        // The quit has been taken and the queue is empty, so only the timeout can end this wait.
        timedOut = !OSWaitMessage(10);
        OSSetMessageWaiter(nullptr);
    });
    // Nothing is sent before the waiter's own message has been taken; otherwise another message
    // could come first.
    firstTaken.Wait();
    int64_t result = 0;
    EXPECT_TRUE(OSSendMessage(owner.Id(), OSMakeMessage(nullptr, 0x401, 4), &result));
    EXPECT_EQ(result, 8);
    OSPostThreadMessage(owner.Id(), 0x402);
    OSPostThreadMessage(owner.Id(), OSMessageQuit);
    owner.Join();
    EXPECT_EQ(first.load(), 0x200u);
    // The sent 0x401 is missing here because the handler answers it inside the get, which never
    // returns it to the loop.
    EXPECT_EQ(rest, std::vector<uint32_t>{0x402});
    EXPECT_TRUE(timedOut.load());
    EXPECT_GE(waiter.notified.load(), 3); // the send, the post and the quit
    EXPECT_GE(waiter.waits.load(), 1);
}

} // namespace
