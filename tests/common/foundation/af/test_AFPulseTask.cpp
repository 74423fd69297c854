#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/af/AFPulseTask.h"
#include "foundation/al/ALTime.h"
#include "foundation/uu/UUDelete.h"
#include "platform/OSEvent.h"
#include "support/foundation/ManualTime.h"
#include "support/platform/ThreadHelpers.h"

namespace {

// Records the time of each pulse; the pulse's result and any extra work come
// from the test.
class RecordingTask : public AFPulseTask {
public:
    explicit RecordingTask(int32_t result = kAFPulseNever) : result_(result) {}
    // As owners do: unregister before going away (whatever the order of
    // destruction in a test that stopped early).
    ~RecordingTask() override
    {
        if (AFPulseTaskManager* manager = GetManager())
            manager->RemoveTask(this);
    }

    int32_t Pulse() override
    {
        int32_t result = result_.load();
        if (during)
            result = during(*this, result);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            times_.push_back(ALGetTime());
        }
        changed_.notify_all();
        return result;
    }

    // Waits (real time, as a guard against a hang) until n pulses have run.
    bool WaitForPulses(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return times_.size() >= n; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return times_.size();
    }
    std::vector<int32_t> Times()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return times_;
    }
    void SetResult(int32_t r) { result_ = r; }

    // Runs inside Pulse before the time is recorded; returns the result.
    std::function<int32_t(RecordingTask&, int32_t)> during;

private:
    std::atomic<int32_t> result_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int32_t> times_;
};

// Counts the worker's passes.
class CountingManager : public AFPulseTaskManager {
public:
    void RunDueTasks() override
    {
        passes.fetch_add(1);
        AFPulseTaskManager::RunDueTasks();
    }
    std::atomic<int> passes{0};
};

class AFPulseTaskTest : public ManualTimeTest {
protected:
    // A pass of the worker that pulses the probe has also looked at every
    // other task due by then: a way to say "nothing else ran" without sleeping.
    void PassWithProbe()
    {
        const size_t seen = probe.Count();
        probe.Reschedule(0);
        ASSERT_TRUE(probe.WaitForPulses(seen + 1));
    }
    RecordingTask probe{kAFPulseNever};
};

TEST_F(AFPulseTaskTest, CadenceOf250OnTheManualClock)
{
    AFPulseTaskManager manager;
    RecordingTask task(250);
    manager.AddTask(&task);
    ASSERT_TRUE(manager.Start());
    ASSERT_TRUE(task.WaitForPulses(1));
    for (int k = 1; k <= 4; ++k) {
        Advance(100); // not due yet
        Advance(150);
        ASSERT_TRUE(task.WaitForPulses(k + 1));
    }
    manager.Stop();
    EXPECT_EQ(task.Times(), (std::vector<int32_t>{1000, 1250, 1500, 1750, 2000}));
}

TEST_F(AFPulseTaskTest, NeverTaskWaitsForReschedule)
{
    AFPulseTaskManager manager;
    RecordingTask task(kAFPulseNever);
    manager.AddTask(&task);
    manager.AddTask(&probe);
    manager.Start();
    ASSERT_TRUE(task.WaitForPulses(1));
    Advance(100000);
    PassWithProbe();
    EXPECT_EQ(task.Count(), 1u);
    EXPECT_EQ(task.GetDue(), kAFPulseNever);
    task.Reschedule(0);
    ASSERT_TRUE(task.WaitForPulses(2));
    EXPECT_EQ(task.Times()[1], 101000);
    manager.Stop();
}

// A reschedule made while the task is being pulsed, in the same millisecond
// as the pulse's own due time, survives the worker storing "never" after it.
TEST_F(AFPulseTaskTest, RescheduleDuringPulseIsNotLost)
{
    AFPulseTaskManager manager;
    RecordingTask task(kAFPulseNever);
    OSEvent inPulse;
    OSEvent rescheduled;
    std::atomic<int> pulses{0};
    task.during = [&](RecordingTask&, int32_t result) {
        if (pulses.fetch_add(1) == 0) {
            inPulse.Set();
            rescheduled.Wait(); // another thread reschedules meanwhile
        }
        return result;
    };
    manager.AddTask(&task);
    manager.Start();
    inPulse.Wait();
    task.Reschedule(0);
    rescheduled.Set();
    ASSERT_TRUE(task.WaitForPulses(2));
    EXPECT_EQ(task.Times(), (std::vector<int32_t>{1000, 1000}));
    manager.Stop();

    // The same from inside the pulse itself, as a seek on the worker does.
    RecordingTask self(kAFPulseNever);
    std::atomic<int> selfPulses{0};
    self.during = [&](RecordingTask& t, int32_t result) {
        if (selfPulses.fetch_add(1) == 0)
            t.Reschedule(0);
        return result;
    };
    manager.AddTask(&self);
    manager.Start();
    ASSERT_TRUE(self.WaitForPulses(2));
    manager.Stop();
}

// A reschedule for later than the pulse's own result does not delay it.
TEST_F(AFPulseTaskTest, PulseResultEarlierThanRescheduleWins)
{
    AFPulseTaskManager manager;
    RecordingTask task(100);
    std::atomic<int> pulses{0};
    task.during = [&](RecordingTask& t, int32_t result) {
        if (pulses.fetch_add(1) == 0)
            t.Reschedule(5000);
        return result;
    };
    manager.AddTask(&task);
    manager.Start();
    ASSERT_TRUE(task.WaitForPulses(1));
    Advance(100);
    ASSERT_TRUE(task.WaitForPulses(2));
    EXPECT_EQ(task.Times()[1], 1100);
    manager.Stop();
}

TEST_F(AFPulseTaskTest, TaskAddedWhileTheWorkerWaitsRunsAtOnce)
{
    CountingManager manager;
    manager.Start();
    RecordingTask never(kAFPulseNever);
    manager.AddTask(&never);
    ASSERT_TRUE(never.WaitForPulses(1));
    // Nothing due: the worker sleeps, however far the clock moves.
    const int passes = manager.passes.load();
    for (int i = 0; i < 20; ++i)
        Advance(1000);
    RecordingTask added(250);
    manager.AddTask(&added);
    ASSERT_TRUE(added.WaitForPulses(1));
    EXPECT_EQ(added.Times()[0], 21000);
    EXPECT_LE(manager.passes.load(), passes + 2);
    manager.Stop();
}

TEST_F(AFPulseTaskTest, RemoveDuringALongPulseWaitsForItsEnd)
{
    AFPulseTaskManager manager;
    RecordingTask task(0);
    OSEvent inPulse;
    OSEvent release;
    std::atomic<bool> pulseOver{false};
    std::atomic<int> pulses{0};
    task.during = [&](RecordingTask&, int32_t result) {
        if (pulses.fetch_add(1) == 0) {
            inPulse.Set();
            release.Wait();
            pulseOver = true;
        }
        return result;
    };
    manager.AddTask(&task);
    manager.AddTask(&probe);
    manager.Start();
    inPulse.Wait();
    std::atomic<bool> removed{false};
    std::atomic<bool> overWhenRemoved{false};
    TestThread remover([&] {
        manager.RemoveTask(&task);
        overWhenRemoved = pulseOver.load();
        removed = true;
    });
    while (!manager.HasPendingRemoval())
        OSYieldThread();
    EXPECT_FALSE(removed.load());
    release.Set();
    remover.Join();
    EXPECT_TRUE(overWhenRemoved.load());
    EXPECT_EQ(task.GetManager(), nullptr);
    const size_t count = task.Count();
    Advance(1000);
    PassWithProbe();
    EXPECT_EQ(task.Count(), count);
    // A task that is not being pulsed is removed at once.
    manager.RemoveTask(&probe);
    EXPECT_EQ(probe.GetManager(), nullptr);
    manager.Stop();
}

// A task removes and deletes itself from inside its own pulse; the pass goes
// on with the next task, and the worker touches nothing of the deleted one
// (the address sanitizer build would see it).
TEST_F(AFPulseTaskTest, TaskRemovesAndDeletesItselfInItsPulse)
{
    AFPulseTaskManager manager;
    auto* doomed = new RecordingTask(0);
    std::atomic<bool> gone{false};
    doomed->during = [&](RecordingTask& t, int32_t result) {
        manager.RemoveTask(&t);
        gone = t.GetManager() == nullptr;
        return result;
    };
    RecordingTask after(kAFPulseNever);
    manager.AddTask(doomed);
    manager.AddTask(&after);
    manager.Start();
    ASSERT_TRUE(after.WaitForPulses(1)); // the same pass went on past it
    EXPECT_TRUE(gone.load());
    manager.Stop();
    EXPECT_EQ(doomed->Count(), 1u);
    delete doomed;

    // Removing and deleting for real inside the pulse.
    struct SelfDeleting : AFPulseTask {
        SelfDeleting(AFPulseTaskManager& m, OSEvent& e) : manager(m), done(e) {}
        int32_t Pulse() override
        {
            manager.RemoveTask(this);
            OSEvent& d = done;
            delete this;
            d.Set();
            return 0;
        }
        AFPulseTaskManager& manager;
        OSEvent& done;
    };
    OSEvent done;
    manager.AddTask(new SelfDeleting(manager, done));
    manager.AddTask(&probe);
    manager.Start();
    done.Wait();
    PassWithProbe();
    manager.Stop();
}

TEST_F(AFPulseTaskTest, RegistrationRules)
{
    AFPulseTaskManager a;
    AFPulseTaskManager b;
    RecordingTask task(0);
    a.RemoveTask(&task); // never listed: nothing happens
    a.RemoveTask(nullptr);
    EXPECT_TRUE(a.AddTask(&task));
    EXPECT_EQ(task.GetManager(), &a);
    EXPECT_EQ(task.GetDue(), 1000);
    EXPECT_FALSE(a.AddTask(&task));
    EXPECT_FALSE(b.AddTask(&task));
    b.RemoveTask(&task); // listed elsewhere: left alone
    EXPECT_EQ(task.GetManager(), &a);
    EXPECT_EQ(a.GetEarliestDueTime(), 1000);
    a.RemoveTask(&task);
    a.RemoveTask(&task);
    EXPECT_EQ(task.GetManager(), nullptr);
    EXPECT_EQ(a.GetEarliestDueTime(), kAFPulseNever);
    // Without a worker, tasks wait; they run once one starts.
    EXPECT_TRUE(b.AddTask(&task));
    EXPECT_FALSE(b.IsRunning());
    b.Start();
    ASSERT_TRUE(task.WaitForPulses(1));
    b.Stop();
}

TEST_F(AFPulseTaskTest, EarliestDueTimeIsWrapSafe)
{
    AFPulseTaskManager manager;
    RecordingTask early;
    RecordingTask late;
    RecordingTask never;
    SetTime(INT_MAX - 100);
    manager.AddTask(&early);
    manager.AddTask(&late);
    manager.AddTask(&never);
    early.Reschedule(50);   // INT_MAX - 50
    late.Reschedule(300);   // past the sign wrap: negative
    never.Reschedule(kAFPulseNever);
    EXPECT_EQ(manager.GetEarliestDueTime(), INT_MAX - 50);
    manager.RemoveTask(&early);
    EXPECT_EQ(manager.GetEarliestDueTime(), static_cast<int32_t>(static_cast<uint32_t>(INT_MAX) + 200u));
    manager.RemoveTask(&late);
    manager.RemoveTask(&never);
}

// Pulses go on across the sign wrap of ALGetTime (24.8 days of uptime), also
// when a due time falls exactly on the "never" value (the third pulse here).
TEST_F(AFPulseTaskTest, CadenceAcrossTheSignWrap)
{
    SetTime(INT_MAX - 500);
    AFPulseTaskManager manager;
    RecordingTask task(250);
    manager.AddTask(&task);
    manager.Start();
    ASSERT_TRUE(task.WaitForPulses(1));
    for (int k = 1; k <= 3; ++k) {
        Advance(250);
        ASSERT_TRUE(task.WaitForPulses(k + 1));
    }
    const std::vector<int32_t> times = task.Times();
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(ALTimeDifference(times[i], times[i - 1]), 250);
    EXPECT_LT(times.back(), 0);
    manager.Stop();

    // Added once the clock is negative, a task still runs at once.
    RecordingTask late(kAFPulseNever);
    manager.AddTask(&late);
    manager.Start();
    ASSERT_TRUE(late.WaitForPulses(1));
    EXPECT_LT(late.Times()[0], 0);
    manager.Stop();
}

// A task added in the millisecond when the clock reads the "never" value is
// still due at once (not stored as "never").
TEST_F(AFPulseTaskTest, TaskAddedWhenTheClockReadsTheNeverValueRuns)
{
    SetTime(INT_MAX);
    AFPulseTaskManager manager;
    RecordingTask task(kAFPulseNever);
    manager.AddTask(&task);
    ASSERT_NE(task.GetDue(), kAFPulseNever);
    ASSERT_TRUE(manager.Start());
    ASSERT_TRUE(task.WaitForPulses(1));
    manager.Stop();
}

TEST_F(AFPulseTaskTest, StartStopLifecycle)
{
    AFPulseTaskManager manager;
    manager.Stop(); // no worker: nothing to do
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_TRUE(manager.Start());
    EXPECT_TRUE(manager.Start()); // the running worker is kept
    EXPECT_TRUE(manager.IsRunning());
    RecordingTask task(100);
    manager.AddTask(&task);
    ASSERT_TRUE(task.WaitForPulses(1));
    manager.Stop();
    manager.Stop();
    EXPECT_FALSE(manager.IsRunning());
    // Stopped, the task stays listed and due; a new worker pulses it.
    Advance(100);
    EXPECT_TRUE(manager.Start());
    ASSERT_TRUE(task.WaitForPulses(2));
    manager.Stop();
    manager.RemoveTask(&task);
}

// Stop during a pulse returns only after that pulse has ended.
TEST_F(AFPulseTaskTest, StopDuringAPulseWaitsForIt)
{
    AFPulseTaskManager manager;
    RecordingTask task(0);
    OSEvent inPulse;
    OSEvent release;
    std::atomic<bool> over{false};
    task.during = [&](RecordingTask&, int32_t result) {
        inPulse.Set();
        release.Wait();
        over = true;
        return result;
    };
    manager.AddTask(&task);
    manager.Start();
    inPulse.Wait();
    TestThread releaser([&] { release.Set(); });
    manager.Stop();
    EXPECT_TRUE(over.load());
    EXPECT_FALSE(manager.IsRunning());
    manager.RemoveTask(&task);
}

// A pulse may stop its own manager: the worker ends after the pass, and the
// manager can be started again or deleted.
TEST_F(AFPulseTaskTest, StopFromInsideAPulse)
{
    AFPulseTaskManager manager;
    RecordingTask task(0);
    std::atomic<int> pulses{0};
    task.during = [&](RecordingTask&, int32_t result) {
        if (pulses.fetch_add(1) == 0)
            manager.Stop();
        return result;
    };
    manager.AddTask(&task);
    manager.Start();
    ASSERT_TRUE(task.WaitForPulses(1));
    EXPECT_TRUE(manager.Start()); // waits for the old worker, then a new one
    ASSERT_TRUE(task.WaitForPulses(2));
    manager.Stop();
    manager.RemoveTask(&task);
}

TEST_F(AFPulseTaskTest, DeletingARunningManager)
{
    auto* manager = ALMake<AFPulseTaskManager>();
    RecordingTask task(0);
    manager->AddTask(&task);
    manager->Start();
    ASSERT_TRUE(task.WaitForPulses(3));
    UUDelete(manager);
    EXPECT_EQ(task.GetManager(), nullptr);
    task.Reschedule(0); // no manager to wake: harmless
}

} // namespace
