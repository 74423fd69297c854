#pragma once
// The task manager of a stage and its task groups. Everything time-driven on
// the stage thread runs as a task: immediate tasks run when the manager next
// runs, timed tasks when its time reaches their due time. A task belongs to a
// group; a group has a clock of its own that stops while it is paused, and
// timed tasks are scheduled in group time, so a paused group's tasks keep
// their distance in group time.
//
// Stage thread only; nothing is locked. Callbacks may schedule, cancel, pause
// and delete groups while RunUntil runs: each callback is called through a
// counted copy after its record was removed.
//
// Times are 32-bit milliseconds compared wrap-safely.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUCallback.h"
#include "foundation/uu/UUList.h"
#include "foundation/uu/UUMap.h"

class MMTaskGroup;

class MMTaskManager : public ALObject {
public:
    struct ImmediateTaskInfo {
        MMTaskGroup* group;
        UUCallbackRef callback;
    };
    struct PausedTaskInfo {
        MMTaskGroup* group;
        UUCallbackRef callback;
        int32_t sequence;
        int32_t groupTime;
    };
    // A timed task is kept under its due time and sequence number.
    struct TimedTaskKey {
        int32_t due; // manager time
        int32_t sequence;
    };
    struct TimedTaskInfo {
        MMTaskGroup* group;
        UUCallbackRef callback;
        int32_t groupTime;
    };

    // a runs before b: it is due earlier, or due at the same time and was
    // scheduled later.
    static bool CompareTimedTasks(const TimedTaskKey& a, const TimedTaskKey& b);

    MMTaskManager() = default;
    ~MMTaskManager() = default;
    MMTaskManager(const MMTaskManager&) = delete;
    MMTaskManager& operator=(const MMTaskManager&) = delete;

    // Runs every immediate task, then each timed task due up to t, earliest
    // first, with immediate tasks posted meanwhile before the next timed one;
    // the time is then t.
    void RunUntil(int32_t t);
    // Runs at the next RunUntil, after the immediate tasks already posted.
    void ScheduleImmediate(MMTaskGroup* group, UUCallbackRef callback);
    // Runs when the group's time reaches groupTime (a task without a group
    // takes groupTime as manager time).
    void ScheduleTimed(MMTaskGroup* group, UUCallbackRef callback, int32_t groupTime);
    // Removes every task of group whose callback is object.
    void CancelTasks(MMTaskGroup* group, const UUCallback* object);
    // Removes every task of group.
    void RemoveGroup(MMTaskGroup* group);
    // Parks the group's timed tasks; ResumeGroup schedules them again from
    // the group's time.
    void PauseGroup(MMTaskGroup* group);
    void ResumeGroup(MMTaskGroup* group);

    int32_t GetTime() const { return time_; }
    // Tasks waiting: immediate, timed and parked.
    int32_t GetTaskCount() const;

private:
    struct KeyOrder {
        static bool Less(const void* a, const void* b)
        {
            return CompareTimedTasks(*static_cast<const TimedTaskKey*>(a), *static_cast<const TimedTaskKey*>(b));
        }
    };
    using TimedTasks = UUMap<TimedTaskKey, TimedTaskInfo, KeyOrder>;

    template <class Match>
    void RemoveTasks(Match match);

    int32_t time_ = 0;
    int32_t sequence_ = 0;
    UUList<ImmediateTaskInfo> incoming_;
    UUList<ImmediateTaskInfo> running_;
    TimedTasks timed_;
    UUList<PausedTaskInfo> paused_;
};

class MMTaskGroup : public ALObject {
public:
    explicit MMTaskGroup(MMTaskManager* manager);
    ~MMTaskGroup();
    MMTaskGroup(const MMTaskGroup&) = delete;
    MMTaskGroup& operator=(const MMTaskGroup&) = delete;

    // The group's time: manager time that passed while the group ran.
    int32_t GetTime() const;
    void ScheduleImmediate(UUCallbackRef callback);
    void ScheduleAt(UUCallbackRef callback, int32_t groupTime);
    void CancelTask(const UUCallback* object);
    // Counted: only the first Pause and the last Resume act. A Resume without
    // a Pause does nothing.
    void Pause();
    void Resume();

    bool IsPaused() const { return pauseCount_ > 0; }
    int32_t GetPauseCount() const { return pauseCount_; }
    MMTaskManager* GetTaskManager() const { return manager_; }
    // Manager time when the group last resumed or was made.
    int32_t GetResumeTime() const { return resumeTime_; }
    // Group time gathered up to the last resume.
    int32_t GetAccumulatedTime() const { return accumulated_; }
    // The manager time at which a task at groupTime falls due.
    int32_t GetDueTime(int32_t groupTime) const;

private:
    MMTaskManager* manager_;
    int32_t pauseCount_ = 0;
    int32_t resumeTime_;
    int32_t accumulated_ = 0;
};
