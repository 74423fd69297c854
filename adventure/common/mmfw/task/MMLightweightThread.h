#pragma once
// Cooperative threads stepped on the stage thread. Each step is a timed task
// of the thread's task group; it says when the next step is due, in group
// time, or that the thread sleeps until Reschedule wakes it. Pausing the
// group freezes the thread with it.
//
// Rule: a thread is never deleted inside one of its own steps (from its Run,
// or from anything Run calls): the step goes on with the thread's members
// afterwards. To end from inside, a step returns false (or calls Stop); the
// owner deletes the thread later. The destructor refuses a deletion inside a
// step loudly (ALBreakRule).
#include <climits>
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUCallback.h"

class MMTaskGroup;

class MMAbstractThread : public ALObject {
public:
    // As a wake time: sleep until woken.
    static constexpr int32_t kInfiniteTime = INT_MAX;

    enum State : int32_t {
        kIdle = 0,     // not started, or finished
        kStarted = 1,  // first step scheduled, none run yet
        kRunning = 2,  // a step has run and asked for another
        kStopping = 3, // the final step that Stop gives a running thread
    };

    explicit MMAbstractThread(MMTaskGroup* group);
    virtual ~MMAbstractThread();
    MMAbstractThread(const MMAbstractThread&) = delete;
    MMAbstractThread& operator=(const MMAbstractThread&) = delete;

    // Run before deletion: stops a thread that is not idle.
    virtual void Detach();
    // One step. True: step again at wakeTime (group time, or kInfiniteTime
    // to sleep); false: the thread has finished.
    virtual bool Step(int32_t& wakeTime) = 0;
    // Called when a running thread falls asleep and when it wakes again.
    virtual void OnSleep() {}
    virtual void OnWake() {}

    // Cancels the pending step; a running thread gets one final step with
    // the state kStopping. The thread is idle afterwards.
    void Stop();

    int32_t GetState() const { return state_; }
    bool IsSleeping() const { return sleeping_; }
    MMTaskGroup* GetTaskGroup() const { return group_; }

protected:
    // The callback of the step task.
    void RunStep();
    // Sleeps on kInfiniteTime, else schedules the next step at group time w.
    void ApplyWakeTime(int32_t w);

    // Step, counted in steps_ while it runs.
    bool CallStep(int32_t& wakeTime);

    MMTaskGroup* group_;
    UUCallbackRef stepCallback_;
    int32_t state_ = kIdle;
    bool sleeping_ = false;
    // Steps under way (a final step of Stop may nest in another).
    int32_t steps_ = 0;
    // Counts the starts, so that a step can tell it was restarted inside.
    uint32_t starts_ = 0;
};

// A thread whose steps are calls of Run; each Run ends with exactly one Wait
// or WaitUntil and returns true, or returns false to finish.
class MMLightweightThread : public MMAbstractThread {
public:
    explicit MMLightweightThread(MMTaskGroup* group) : MMAbstractThread(group) {}

    bool Step(int32_t& wakeTime) override;
    virtual bool Run() = 0;

    // Schedules the first step at the group's current time; for an idle
    // thread. Called inside a step (after a Stop there), the restart's step
    // replaces whatever that step asks for.
    void Start();
    // From outside a step: the next step comes delay group milliseconds from
    // now (kInfiniteTime: sleep).
    void Reschedule(int32_t delay);

protected:
    // From inside Run: the next step comes delay group milliseconds from now,
    // or at the group time wakeTime; kInfiniteTime sleeps.
    void Wait(int32_t delay);
    void WaitUntil(int32_t wakeTime);

private:
    // Where the current step's wake time goes; set only while Run runs.
    int32_t* wakeTime_ = nullptr;
};
