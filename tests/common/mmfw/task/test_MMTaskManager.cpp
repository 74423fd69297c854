/*
 * Checks the order and times at which a task manager runs immediate and timed tasks for its
 * groups, and what happens when callbacks cancel tasks or delete groups while they run. In the
 * scenario table, a runner turns steps into calls on one manager and two groups, and the callbacks
 * append their name and both clocks to a log that is compared as text. The remaining tests build
 * their own manager for clock, wrap-around and lifetime cases. Queued tasks wait until RunUntil is
 * called.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mmfw/task/MMTaskCallback.h"
#include "mmfw/task/MMTaskManager.h"
#include "support/mmfw/MMTestCallbacks.h"

namespace {

// One step of a scenario on a manager with two groups made at time 0.
struct Step {
    enum Op { Immediate, At, Run, Pause, Resume, Cancel };
    Op op;
    // Must be 0 or 1 even for Run, as the runner looks the group up before it checks the
    // operation.
    int32_t group;
    // The task's name; "A>X" posts an immediate task X of the same group
    // when A runs.
    const char* name;
    // The due time in group time for At, the target in manager time for Run; the other operations
    // ignore it.
    int32_t time;
};

struct Scenario {
    const char* title;
    std::vector<Step> steps;
    // Each run task as name@managerTime/groupTime, in run order.
    std::string expected;
    int32_t finalTime;
};

// Plays a step list against its own manager. The callbacks capture this, so the runner must stay
// at one address for as long as it has tasks queued.
class ScenarioRunner {
public:
    ScenarioRunner() : groups_{std::make_unique<MMTaskGroup>(&manager_), std::make_unique<MMTaskGroup>(&manager_)} {}

    std::string Run(const std::vector<Step>& steps)
    {
        for (const auto& s : steps) {
            MMTaskGroup& g = *groups_[s.group];
            switch (s.op) {
            case Step::Immediate:
                g.ScheduleImmediate(Make(s.group, s.name));
                break;
            case Step::At:
                g.ScheduleAt(Make(s.group, s.name), s.time);
                break;
            case Step::Run:
                manager_.RunUntil(s.time);
                break;
            case Step::Pause:
                g.Pause();
                break;
            case Step::Resume:
                g.Resume();
                break;
            case Step::Cancel:
                // Looks up the short name, so a task made as "A>X" is cancelled as "A". The names
                // are shared by both groups, which lets a scenario try to cancel in the wrong one.
                g.CancelTask(callbacks_[s.name].Get());
                break;
            }
        }
        return log_;
    }
    MMTaskManager& Manager() { return manager_; }

private:
    // Splits "A>X" into its own name A and the posted X. Without an arrow the whole string is the
    // name and nothing is posted. Only the first arrow splits, so "A>B>C" would make A post "B>C".
    UUCallbackRef Make(int32_t group, const std::string& name)
    {
        const std::size_t arrow = name.find('>');
        const std::string own = name.substr(0, arrow);
        const std::string posted = arrow == std::string::npos ? std::string() : name.substr(arrow + 1);
        UUCallbackRef callback = MMTestCallback([this, group, own, posted] {
            MMTaskGroup& g = *groups_[group];
            log_ += (log_.empty() ? "" : " ") + own + "@" + std::to_string(manager_.GetTime()) + "/" +
                    std::to_string(g.GetTime());
            if (!posted.empty())
                g.ScheduleImmediate(Make(group, posted));
        });
        // Keeps the latest callback of this name; a repeated name replaces the earlier entry, and
        // Cancel then reaches only the new one.
        callbacks_[own] = callback;
        return callback;
    }

    MMTaskManager manager_;
    // Declared after manager_, so the groups are built on a live manager and destroyed before it.
    std::unique_ptr<MMTaskGroup> groups_[2];
    std::map<std::string, UUCallbackRef> callbacks_;
    std::string log_;
};

TEST(MMTaskManager, Scenarios)
{
    using S = Step;
    // Due times are in group time, which stands still during a pause. In the row that schedules
    // while paused, the group stops at 100 and A is due at 150, so 50 ms are left when the resume
    // comes at 300 and A runs at 350. After a double pause only the second resume, at 1000,
    // restarts the clock, so a task due at 100 runs at 1100.
    const Scenario scenarios[] = {
        {"equal due times run the later-scheduled first",
         {{S::At, 0, "A", 100}, {S::At, 0, "B", 100}, {S::At, 0, "C", 50}, {S::Run, 0, "", 200}},
         "C@50/50 B@100/100 A@100/100",
         200},
        {"equal due times across groups",
         {{S::At, 1, "A", 100}, {S::At, 0, "B", 100}, {S::Run, 0, "", 100}},
         "B@100/100 A@100/100",
         100},
        {"immediate tasks before a timed task of the same time",
         {{S::At, 0, "A", 0}, {S::Immediate, 0, "I", 0}, {S::Immediate, 1, "J", 0}, {S::Run, 0, "", 0}},
         "I@0/0 J@0/0 A@0/0",
         0},
        {"an immediate task posted by a timed task runs before the next timed one of the same time",
         {{S::At, 0, "B", 100}, {S::At, 0, "A>X", 100}, {S::Run, 0, "", 100}},
         "A@100/100 X@100/100 B@100/100",
         100},
        {"immediate chains run before any timed task",
         {{S::At, 0, "T", 0}, {S::Immediate, 0, "A>B", 0}, {S::Immediate, 0, "C", 0}, {S::Run, 0, "", 0}},
         "A@0/0 C@0/0 B@0/0 T@0/0",
         0},
        {"nothing due leaves the time at the target",
         {{S::At, 0, "A", 500}, {S::Run, 0, "", 499}},
         "",
         499},
        {"a group paused for 500 ms shifts its task by 500",
         {{S::At, 0, "A", 1000},
          {S::Run, 0, "", 200},
          {S::Pause, 0, "", 0},
          {S::Run, 0, "", 700},
          {S::Resume, 0, "", 0},
          {S::Run, 0, "", 1499},
          {S::Run, 0, "", 2000}},
         "A@1500/1000",
         2000},
        {"pause twice, resume once: still paused",
         {{S::At, 0, "A", 100},
          {S::Pause, 0, "", 0},
          {S::Pause, 0, "", 0},
          {S::Resume, 0, "", 0},
          {S::Run, 0, "", 1000},
          {S::Resume, 0, "", 0},
          {S::Run, 0, "", 2000}},
         "A@1100/100",
         2000},
        {"a task scheduled while paused waits in group time",
         {{S::Run, 0, "", 100},
          {S::Pause, 0, "", 0},
          {S::At, 0, "A", 150},
          {S::Run, 0, "", 300},
          {S::Resume, 0, "", 0},
          {S::Run, 0, "", 400}},
         "A@350/150",
         400},
        {"pausing one group leaves the other running",
         {{S::At, 0, "A", 100},
          {S::At, 1, "B", 100},
          {S::Pause, 1, "", 0},
          {S::Run, 0, "", 100},
          {S::Resume, 1, "", 0},
          {S::Run, 0, "", 300}},
         "A@100/100 B@200/100",
         300},
        {"resumed tasks keep their scheduling order",
         {{S::At, 0, "A", 100},
          {S::At, 0, "B", 100},
          {S::At, 0, "C", 90},
          {S::Pause, 0, "", 0},
          {S::Resume, 0, "", 0},
          {S::Run, 0, "", 100}},
         "C@90/90 B@100/100 A@100/100",
         100},
        {"a paused group's immediate tasks still run",
         {{S::Pause, 0, "", 0}, {S::Immediate, 0, "I", 0}, {S::Run, 0, "", 50}},
         "I@0/0",
         50},
        {"a past-due task runs at once and moves time back while it runs",
         {{S::Run, 0, "", 500}, {S::At, 0, "A", 100}, {S::At, 0, "B", 700}, {S::Run, 0, "", 600}},
         "A@100/100",
         600},
        {"cancel removes immediate and timed tasks of that callback",
         {{S::At, 0, "A", 100}, {S::Immediate, 0, "I", 0}, {S::Cancel, 0, "A", 0}, {S::Run, 0, "", 200}},
         "I@0/0",
         200},
        {"cancel in another group does nothing",
         {{S::At, 0, "A", 100}, {S::Cancel, 1, "A", 0}, {S::Run, 0, "", 200}},
         "A@100/100",
         200},
        {"cancel reaches parked tasks",
         {{S::At, 0, "A", 100}, {S::Pause, 0, "", 0}, {S::Cancel, 0, "A", 0}, {S::Resume, 0, "", 0}, {S::Run, 0, "", 200}},
         "",
         200},
        {"a resume without a pause is ignored",
         {{S::Resume, 0, "", 0}, {S::At, 0, "A", 50}, {S::Pause, 0, "", 0}, {S::Run, 0, "", 100}},
         "",
         100},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.title);
        ScenarioRunner runner;
        EXPECT_EQ(runner.Run(s.steps), s.expected);
        EXPECT_EQ(runner.Manager().GetTime(), s.finalTime);
    }
}

TEST(MMTaskManager, GroupClockStopsWhilePaused)
{
    MMTaskManager manager;
    manager.RunUntil(100);
    MMTaskGroup group(&manager);
    EXPECT_EQ(group.GetResumeTime(), 100);
    EXPECT_EQ(group.GetTime(), 0);
    manager.RunUntil(250);
    EXPECT_EQ(group.GetTime(), 150);
    group.Pause();
    manager.RunUntil(1000);
    EXPECT_EQ(group.GetTime(), 150);
    group.Resume();
    // The 750 ms of the pause do not count: 150 before it plus 10 after the resume give 160.
    manager.RunUntil(1010);
    EXPECT_EQ(group.GetTime(), 160);
}

TEST(MMTaskManager, TimesWrapSafely)
{
    MMTaskManager manager;
    // 50 below the largest value, so the due time start + 100 wraps to a negative number. A plain
    // signed comparison would take that as long past and run A too early.
    const int32_t start = INT32_MAX - 50;
    manager.RunUntil(start);
    MMTaskGroup group(&manager);
    std::string log;
    group.ScheduleAt(MMTestCallback([&] { log += "A"; }), 100); // due after the wrap
    group.ScheduleAt(MMTestCallback([&] { log += "B"; }), 20);  // due before it
    // Adds in unsigned arithmetic, since signed overflow is undefined in C++. The 80 lies after
    // the wrap but before A's due time of 100.
    const int32_t afterWrap = static_cast<int32_t>(static_cast<uint32_t>(start) + 80u);
    manager.RunUntil(afterWrap);
    EXPECT_EQ(log, "B");
    EXPECT_EQ(group.GetTime(), 80);
    manager.RunUntil(static_cast<int32_t>(static_cast<uint32_t>(start) + 100u));
    EXPECT_EQ(log, "BA");
}

TEST(MMTaskManager, CallbacksCancelAndRemoveGroupsWhileRunning)
{
    MMTaskManager manager;
    MMTaskGroup* doomed = new MMTaskGroup(&manager);
    MMTaskGroup other(&manager);
    std::string log;
    UUCallbackRef b = MMTestCallback([&] { log += "B"; });
    // Scheduled last, so it runs first of those due at 100.
    doomed->ScheduleAt(MMTestCallback([&] { log += "D"; }), 100);
    doomed->ScheduleImmediate(MMTestCallback([&] { log += "I"; }));
    other.ScheduleAt(b, 100);
    // The last scheduled of the three tasks due at 100, so it runs before B and D and can still
    // remove both.
    other.ScheduleAt(MMTestCallback([&] {
                         log += "A";
                         other.CancelTask(b.Get());
                         delete doomed; // its own timed and immediate tasks go with it
                     }),
                     100);
    other.ScheduleAt(MMTestCallback([&] { log += "C"; }), 150);
    // Parks D and puts it back. It must return to its old place behind A, or the log would show a
    // D.
    doomed->Pause();
    doomed->Resume();
    manager.RunUntil(200);
    EXPECT_EQ(log, "IAC");
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

TEST(MMTaskManager, GroupDeletedInsideItsOwnTask)
{
    MMTaskManager manager;
    MMTaskGroup* group = new MMTaskGroup(&manager);
    std::string log;
    group->ScheduleAt(MMTestCallback([&] { log += "later"; }), 10);
    // Deletes the group that owns the running task. The manager must not touch the group
    // afterwards, and both the next immediate task and the later timed one go with it.
    group->ScheduleImmediate(MMTestCallback([&] {
        log += "self";
        delete group;
    }));
    group->ScheduleImmediate(MMTestCallback([&] { log += "next"; }));
    manager.RunUntil(100);
    EXPECT_EQ(log, "self");
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

TEST(MMTaskManager, TaskKeepsItsCallbackAliveUntilItRan)
{
    MMTaskManager manager;
    MMTaskGroup group(&manager);
    bool destroyed = false;
    int32_t calls = 0;
    // The test keeps no reference, so the queued task alone keeps the callback alive.
    group.ScheduleAt(MMTestCallback([&] { ++calls; }, &destroyed), 10);
    EXPECT_FALSE(destroyed);
    manager.RunUntil(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyed);

    // A callback that cancels itself while running is still finished safely.
    destroyed = false;
    UUCallbackRef self;
    self = MMTestCallback(
        [&] {
            group.CancelTask(self.Get());
            // Drops the test's own reference while the callback still runs. CancelTask has just
            // removed the task due at 50 as well, so only the manager's hold on the running task
            // keeps the lambda alive until it returns.
            self.Clear();
        },
        &destroyed);
    group.ScheduleImmediate(self);
    group.ScheduleAt(self, 50);
    manager.RunUntil(100);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.GetTaskCount(), 0);
}

TEST(MMTaskManager, GroupDestructorRemovesItsTasks)
{
    MMTaskManager manager;
    int32_t calls = 0;
    {
        MMTaskGroup group(&manager);
        group.ScheduleImmediate(MMTestCallback([&] { ++calls; }));
        group.ScheduleAt(MMTestCallback([&] { ++calls; }), 10);
        group.Pause();
        // Scheduled while paused, so the group's destructor must cover parked tasks beside the
        // immediate one; the count of 3 includes them.
        group.ScheduleAt(MMTestCallback([&] { ++calls; }), 20);
        EXPECT_EQ(manager.GetTaskCount(), 3);
    }
    EXPECT_EQ(manager.GetTaskCount(), 0);
    manager.RunUntil(100);
    EXPECT_EQ(calls, 0);
}

} // namespace
