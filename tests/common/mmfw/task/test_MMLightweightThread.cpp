/*
 * Drives cooperative threads through a task manager whose clock moves just when a test calls
 * RunUntil, so step times are exact. A scripted thread takes one action from its queue in a normal
 * step and logs the group time and its state. The tests compare that log with the expected one and
 * use the manager's task count to show whether a step is still pending. Start has to come before
 * RunUntil for a first step to happen, while Stop on a running thread makes its last step at once,
 * inside the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "foundation/uu/UUDelete.h"
#include "mmfw/task/MMLightweightThread.h"
#include "mmfw/task/MMTaskManager.h"

namespace {

constexpr int32_t kSleep = MMAbstractThread::kInfiniteTime;

// What one Run does.
struct Action {
    // The first three are ordinary outcomes of a step. The others do something awkward from inside
    // Run: stop, stop and start again, delete the thread, or go on without having asked for a wake
    // time.
    enum Kind { Wait, WaitUntil, Finish, StopSelf, Restart, DeleteSelf, ForgetToWait };
    Kind kind;
    int32_t time = 0;
};

// Runs a script of actions and records each step as groupTime:state.
class ScriptThread : public MMLightweightThread {
public:
    // The flag behind destroyed belongs to the caller and must outlive the thread, since the
    // destructor writes to it.
    ScriptThread(MMTaskGroup* group, std::vector<Action> script, bool* destroyed = nullptr)
        : MMLightweightThread(group), script_(script.begin(), script.end()), destroyed_(destroyed)
    {
    }
    ~ScriptThread() override
    {
        if (destroyed_ != nullptr)
            *destroyed_ = true;
    }

    // Returning true means the thread goes on, at the time given to Wait or WaitUntil; returning
    // false ends it.
    bool Run() override
    {
        // Logged before acting, so steps nested in Stop come after the step that caused them. In
        // the log 1 is started, 2 running and 3 stopping.
        log += (log.empty() ? "" : " ") + std::to_string(GetTaskGroup()->GetTime()) + ":" +
               std::to_string(GetState());
        // The stopping step leaves the script untouched, so a thread that restarts itself carries
        // on with the next action.
        if (GetState() == kStopping)
            return false;
        // The action is copied and removed before it is carried out, because Stop below runs Run
        // again on the same object. An empty script counts as Finish.
        const Action a = script_.empty() ? Action{Action::Finish} : script_.front();
        if (!script_.empty())
            script_.pop_front();
        switch (a.kind) {
        case Action::Wait:
            Wait(a.time);
            return true;
        case Action::WaitUntil:
            WaitUntil(a.time);
            return true;
        case Action::StopSelf:
            Stop();
            // Asks for another step after stopping; the thread must stay stopped regardless.
            Wait(0);
            return true;
        case Action::Restart:
            Stop();
            Start();
            // This wait comes from the old step, after Start has already scheduled the new first
            // one. It must not add a second pending step.
            Wait(a.time);
            return true;
        case Action::DeleteSelf:
            delete this;
            return false;
        case Action::ForgetToWait:
            return true;
        case Action::Finish:
            break;
        }
        return false;
    }
    void OnSleep() override { ++sleeps; }
    void OnWake() override { ++wakes; }
    // Wait called from outside a step.
    void WaitFromOutside(int32_t delay) { Wait(delay); }

    std::string log;
    int32_t sleeps = 0;
    int32_t wakes = 0;

private:
    std::deque<Action> script_;
    bool* destroyed_;
};

class LightweightThreadTest : public testing::Test {
protected:
    // The group holds on to the manager, so it is declared after it and destroyed before it.
    // Threads local to a test are gone before both.
    MMTaskManager manager;
    MMTaskGroup group{&manager};
};

// Starting the clock at 100 tells delays from absolute times: 100 + 30 = 130, then 145 as given,
// then 145 + 10 = 155, where the script is empty and the thread finishes.
TEST_F(LightweightThreadTest, StepsFollowTheirWakeTimes)
{
    manager.RunUntil(100);
    ScriptThread thread(&group, {{Action::Wait, 30}, {Action::WaitUntil, 145}, {Action::Wait, 10}});
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
    thread.Start();
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kStarted);
    // One short of the wake time: the second step has not run, yet the state is already running
    // because the first step has.
    manager.RunUntil(129);
    EXPECT_EQ(thread.log, "100:1");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kRunning);
    manager.RunUntil(1000);
    EXPECT_EQ(thread.log, "100:1 130:2 145:2 155:2");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

TEST_F(LightweightThreadTest, WaitZeroStepsAgainInTheSamePass)
{
    ScriptThread thread(&group, {{Action::Wait, 0}, {Action::Wait, 0}, {Action::Finish}});
    thread.Start();
    // The clock does not move, so all three steps have to run within this one call.
    manager.RunUntil(0);
    EXPECT_EQ(thread.log, "0:1 0:2 0:2");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
}

TEST_F(LightweightThreadTest, SleepAndReschedule)
{
    ScriptThread thread(&group, {{Action::Wait, 10}, {Action::Wait, kSleep}, {Action::Wait, kSleep}});
    thread.Start();
    manager.RunUntil(500);
    EXPECT_EQ(thread.log, "0:1 10:2");
    EXPECT_TRUE(thread.IsSleeping());
    EXPECT_EQ(thread.sleeps, 1);
    // A sleeping thread holds no task in the manager, so nothing but Reschedule or Stop gets it
    // going again here.
    EXPECT_EQ(manager.GetTaskCount(), 0);

    thread.Reschedule(0);
    EXPECT_FALSE(thread.IsSleeping());
    EXPECT_EQ(thread.wakes, 1);
    // Same time as before: a delay of 0 is due at once, and the step that runs goes back to sleep.
    manager.RunUntil(500);
    EXPECT_EQ(thread.log, "0:1 10:2 500:2");
    EXPECT_EQ(thread.sleeps, 2);

    // Rescheduling a thread that waits moves its pending step.
    thread.Reschedule(50);
    // The first call wakes the thread with a step at 550, and this one moves that step to 520. The
    // log shows 520 and no second step at 550.
    thread.Reschedule(20);
    manager.RunUntil(600);
    EXPECT_EQ(thread.log, "0:1 10:2 500:2 520:2");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
}

TEST_F(LightweightThreadTest, FirstStepSleepingCallsOnSleep)
{
    ScriptThread thread(&group, {{Action::Wait, kSleep}});
    thread.Start();
    manager.RunUntil(10);
    EXPECT_EQ(thread.sleeps, 1);
    EXPECT_EQ(thread.wakes, 0);
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kRunning);
}

// A thread stopped before its first step goes straight to idle. It gets no stopping step either,
// so the log stays empty.
TEST_F(LightweightThreadTest, StopOfAStartedThreadRunsNoStep)
{
    ScriptThread thread(&group, {{Action::Wait, 10}});
    thread.Start();
    thread.Stop();
    manager.RunUntil(100);
    EXPECT_EQ(thread.log, "");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

TEST_F(LightweightThreadTest, StopOfARunningThreadStepsOnceMoreWithStopping)
{
    // Stopped once with a step pending and once asleep; both ways must give the final step.
    for (const int32_t wait : {10, kSleep}) {
        ScriptThread thread(&group, {{Action::Wait, wait}, {Action::Wait, 10}});
        thread.Start();
        manager.RunUntil(manager.GetTime() + 5);
        thread.Stop();
        // The clock runs on between the two rounds, giving "5:3" and then "110:3", so just the
        // state is compared.
        EXPECT_EQ(thread.log.substr(thread.log.size() - 2), ":3");
        EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
        EXPECT_FALSE(thread.IsSleeping());
        EXPECT_EQ(manager.GetTaskCount(), 0);
        const std::string stopped = thread.log;
        manager.RunUntil(manager.GetTime() + 100);
        EXPECT_EQ(thread.log, stopped);
        // A second Stop does nothing more.
        thread.Stop();
        EXPECT_EQ(thread.log, stopped);
    }
}

TEST_F(LightweightThreadTest, PausingTheGroupDelaysTheNextStep)
{
    ScriptThread thread(&group, {{Action::Wait, 100}, {Action::Finish}});
    thread.Start();
    manager.RunUntil(20);
    group.Pause();
    manager.RunUntil(270);
    group.Resume();
    // At 349 the group has counted 349 - 250 = 99, one short of the wake time. The log holds group
    // time, so the step at 350 shows as 100.
    manager.RunUntil(349);
    EXPECT_EQ(thread.log, "0:1");
    manager.RunUntil(350); // 100 in group time plus the 250 of the pause
    EXPECT_EQ(thread.log, "0:1 100:2");
}

TEST_F(LightweightThreadTest, DestroyStopsAndCancels)
{
    bool destroyed = false;
    auto* thread = new ScriptThread(&group, {{Action::Wait, 10}}, &destroyed);
    thread->Start();
    manager.RunUntil(5);
    std::string* log = &thread->log;
    EXPECT_EQ(*log, "0:1");
    UUDestroy(thread); // detach: the final step, then delete
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.GetTaskCount(), 0);
    // Runs past the old wake time of 10, where a step task left behind would call into the deleted
    // thread.
    manager.RunUntil(100);
}

// Deleting without Detach, or after a Reschedule of an idle thread, must not
// leave a step task that calls into the deleted thread.
TEST_F(LightweightThreadTest, DeleteWithAPendingStepCancelsIt)
{
    auto* started = new ScriptThread(&group, {{Action::Wait, 10}});
    started->Start();
    delete started;
    EXPECT_EQ(manager.GetTaskCount(), 0);

    auto* idle = new ScriptThread(&group, {{Action::Wait, 10}});
    // Reschedule makes a step task even for a thread that was never started, so being idle does
    // not mean there is nothing to cancel.
    idle->Reschedule(5);
    EXPECT_EQ(manager.GetTaskCount(), 1);
    UUDestroy(idle);
    EXPECT_EQ(manager.GetTaskCount(), 0);
    manager.RunUntil(100);
}

TEST_F(LightweightThreadTest, StopFromInsideRunStaysStopped)
{
    // The third action must stay unused: neither the Wait(0) after Stop nor the script still to
    // come brings the thread back.
    ScriptThread thread(&group, {{Action::Wait, 10}, {Action::StopSelf}, {Action::Wait, 10}});
    thread.Start();
    manager.RunUntil(100);
    // The stopping step nests inside the step that stopped.
    EXPECT_EQ(thread.log, "0:1 10:2 10:3");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kIdle);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

// Stopped and started again inside its own Run, a thread goes on from the
// restart with one pending step, not two.
TEST_F(LightweightThreadTest, RestartInsideRunLeavesOnePendingStep)
{
    ScriptThread thread(&group, {{Action::Wait, 10}, {Action::Restart, 10}, {Action::Wait, 100}, {Action::Wait, 100}});
    thread.Start();
    manager.RunUntil(10);
    // The stopping step nests in the step that restarts; the restart's first
    // step is due at once.
    EXPECT_EQ(thread.log, "0:1 10:2 10:3 10:1");
    EXPECT_EQ(thread.GetState(), MMAbstractThread::kRunning);
    EXPECT_EQ(manager.GetTaskCount(), 1);
    manager.RunUntil(1000);
    // The restart's first step waits 100, giving 110 and then 210, where the script is empty. A
    // step at 20 would mean that the old step's Wait(10) was still alive.
    EXPECT_EQ(thread.log, "0:1 10:2 10:3 10:1 110:2 210:2");
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

// A thread must not be deleted inside its own step: the step goes on with
// the thread's members. The destructor refuses it loudly.
using LightweightThreadDeathTest = LightweightThreadTest;
TEST_F(LightweightThreadDeathTest, DeletingAThreadInsideItsOwnStepIsRefused)
{
    // The block runs in a child process that is expected to die, with its error output matched
    // against the pattern. The first step just waits, so the deletion happens in the second one,
    // at 10.
    EXPECT_DEATH(
        {
            auto* thread = new ScriptThread(&group, {{Action::Wait, 10}, {Action::DeleteSelf}});
            thread->Start();
            manager.RunUntil(100);
        },
        "broken rule: .*step");
}

TEST_F(LightweightThreadTest, WaitOutsideRunAndForgottenWaitAreHarmless)
{
    ScriptThread thread(&group, {{Action::ForgetToWait}, {Action::Wait, 10}});
    // The thread is idle and not in a step, so this wait schedules nothing, and the start below is
    // the sole cause of the step at 0.
    thread.WaitFromOutside(5);
    thread.Start();
    manager.RunUntil(100);
    // A step that forgot to wait sleeps.
    EXPECT_EQ(thread.log, "0:1");
    EXPECT_TRUE(thread.IsSleeping());
    // Waiting from outside does not wake a sleeping thread; the count stays at 0.
    thread.WaitFromOutside(5);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

} // namespace
