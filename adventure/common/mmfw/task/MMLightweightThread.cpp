#include "mmfw/task/MMLightweightThread.h"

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

void MMAbstractThread::RunStep()
{
    int32_t wakeTime = kInfiniteTime;
    if (!Step(wakeTime)) {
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
            Step(ignored);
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
