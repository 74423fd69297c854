#include "mmfw/task/MMLightweightThread.h"

#include "foundation/al/ALRule.h"
#include "mmfw/task/MMTaskManager.h"

namespace {

int32_t WakeTimeAfter(const MMTaskGroup* group, int32_t delay)
{
    if (delay == MMAbstractThread::kInfiniteTime)
        return MMAbstractThread::kInfiniteTime;
    return static_cast<int32_t>(static_cast<uint32_t>(group->GetTime()) + static_cast<uint32_t>(delay));
}

} // namespace

MMAbstractThread::MMAbstractThread(MMTaskGroup* group)
    : group_(group), stepCallback_(UUMakeCallback(this, &MMAbstractThread::RunStep))
{
}

MMAbstractThread::~MMAbstractThread()
{
    ALCheckRule(steps_ == 0, "a lightweight thread is deleted inside its own step");
    // A step task still holding the callback would call into a deleted
    // thread: one is left when the thread was deleted without Detach, or was
    // rescheduled while idle.
    if (stepCallback_.GetCount() > 1)
        group_->CancelTask(stepCallback_.Get());
}

void MMAbstractThread::Detach()
{
    if (state_ != kIdle)
        Stop();
}

bool MMAbstractThread::CallStep(int32_t& wakeTime)
{
    ++steps_;
    const bool again = Step(wakeTime);
    --steps_;
    return again;
}

void MMAbstractThread::RunStep()
{
    int32_t wakeTime = kInfiniteTime;
    const uint32_t starts = starts_;
    const bool again = CallStep(wakeTime);
    // Restarted from inside its own step: the restart has scheduled the next
    // step already.
    if (starts_ != starts)
        return;
    if (!again) {
        state_ = kIdle;
        sleeping_ = false;
        return;
    }
    // Stopped from inside its own step: it stays stopped.
    if (state_ == kIdle)
        return;
    state_ = kRunning;
    ApplyWakeTime(wakeTime);
}

void MMAbstractThread::ApplyWakeTime(int32_t w)
{
    const bool sleeping = w == kInfiniteTime;
    if (state_ == kRunning && sleeping != sleeping_) {
        if (sleeping)
            OnSleep();
        else
            OnWake();
    }
    sleeping_ = sleeping;
    if (!sleeping_)
        group_->ScheduleAt(stepCallback_, w);
}

void MMAbstractThread::Stop()
{
    if (state_ != kIdle) {
        if (!sleeping_)
            group_->CancelTask(stepCallback_.Get());
        if (state_ == kRunning) {
            state_ = kStopping;
            int32_t ignored = kInfiniteTime;
            CallStep(ignored);
        }
        state_ = kIdle;
    }
    sleeping_ = false;
}

bool MMLightweightThread::Step(int32_t& wakeTime)
{
    // Saved and put back, so that a Stop from inside Run, whose final step
    // nests here, leaves the outer step's slot in place.
    int32_t* const outer = wakeTime_;
    wakeTime_ = &wakeTime;
    const bool again = Run();
    wakeTime_ = outer;
    if (!again)
        wakeTime = kInfiniteTime;
    return again;
}

void MMLightweightThread::Start()
{
    ++starts_;
    group_->ScheduleAt(stepCallback_, group_->GetTime());
    sleeping_ = false;
    state_ = kStarted;
}

void MMLightweightThread::Reschedule(int32_t delay)
{
    if (!sleeping_)
        group_->CancelTask(stepCallback_.Get());
    ApplyWakeTime(WakeTimeAfter(group_, delay));
}

void MMLightweightThread::Wait(int32_t delay)
{
    WaitUntil(WakeTimeAfter(group_, delay));
}

void MMLightweightThread::WaitUntil(int32_t wakeTime)
{
    if (wakeTime_ == nullptr)
        return;
    *wakeTime_ = wakeTime;
    wakeTime_ = nullptr;
}
