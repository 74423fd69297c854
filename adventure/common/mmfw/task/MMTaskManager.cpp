/*
 * Runs callbacks in a fixed order on one thread, with manager time moving from due time to due
 * time. Posted immediate tasks pass from incoming_ through running_, and timed tasks wait in
 * timed_, ordered by due time. While a group is paused its timed tasks sit in paused_ with their
 * group time, since their due time depends on when the group resumes. MMTaskGroup holds the clock
 * that converts between group time and manager time, and it must not outlive its manager.
 */
#include "mmfw/task/MMTaskManager.h"

#include <utility>

#include "foundation/al/ALTime.h"

namespace {

// Adds through unsigned values, because signed overflow is undefined while unsigned addition
// wraps.
int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

bool MMTaskManager::CompareTimedTasks(const TimedTaskKey& a, const TimedTaskKey& b)
{
    // Of two tasks due at 100 with sequences 5 and 6, the one with 6 runs first.
    if (a.due != b.due)
        return ALTimeBefore(a.due, b.due);
    return ALTimeBefore(b.sequence, a.sequence);
}

void MMTaskManager::RunUntil(int32_t t)
{
    for (;;) {
        if (!incoming_.IsEmpty())
            running_.Splice(running_.End(), incoming_);
        if (!running_.IsEmpty()) {
            const UUCallbackRef callback = running_.Front().callback;
            // The record leaves the list before the call, so a callback that cancels tasks or
            // removes its group cannot invalidate anything this loop still uses.
            running_.PopFront();
            if (callback)
                callback->Call();
            // Starts over so that tasks the callback just posted run before the next timed one.
            continue;
        }
        if (timed_.IsEmpty())
            break;
        TimedTasks::Iterator first = timed_.Begin();
        if (ALTimeBefore(t, first->first.due))
            break;
        // Callbacks see their own due time, not t: RunUntil(50) with tasks due at 20 and 60 calls
        // the first at time 20, leaves the second waiting and ends at 50.
        time_ = first->first.due;
        const UUCallbackRef callback = first->second.callback;
        timed_.Erase(first);
        if (callback)
            callback->Call();
    }
    time_ = t;
}

void MMTaskManager::ScheduleImmediate(MMTaskGroup* group, UUCallbackRef callback)
{
    incoming_.PushBack(ImmediateTaskInfo{group, std::move(callback)});
}

void MMTaskManager::ScheduleTimed(MMTaskGroup* group, UUCallbackRef callback, int32_t groupTime)
{
    // Numbered even when the group is paused, so parking does not change the order of tasks due
    // together.
    sequence_ = WrapAdd(sequence_, 1);
    const int32_t sequence = sequence_;
    if (group != nullptr && group->IsPaused()) {
        paused_.PushBack(PausedTaskInfo{group, std::move(callback), sequence, groupTime});
        return;
    }
    const int32_t due = group != nullptr ? group->GetDueTime(groupTime) : groupTime;
    timed_.Emplace(TimedTaskKey{due, sequence}, TimedTaskInfo{group, std::move(callback), groupTime});
}

template <class Match>
void MMTaskManager::RemoveTasks(Match match)
{
    // Erase hands back the following position, so the iterator advances only when the record
    // stays.
    for (auto it = incoming_.Begin(); it != incoming_.End();)
        it = match(it->group, it->callback) ? incoming_.Erase(it) : ++it;
    for (auto it = running_.Begin(); it != running_.End();)
        it = match(it->group, it->callback) ? running_.Erase(it) : ++it;
    for (auto it = timed_.Begin(); it != timed_.End();)
        it = match(it->second.group, it->second.callback) ? timed_.Erase(it) : ++it;
    for (auto it = paused_.Begin(); it != paused_.End();)
        it = match(it->group, it->callback) ? paused_.Erase(it) : ++it;
}

void MMTaskManager::CancelTasks(MMTaskGroup* group, const UUCallback* object)
{
    RemoveTasks([group, object](MMTaskGroup* g, const UUCallbackRef& c) { return g == group && c.Get() == object; });
}

void MMTaskManager::RemoveGroup(MMTaskGroup* group)
{
    RemoveTasks([group](MMTaskGroup* g, const UUCallbackRef&) { return g == group; });
}

// Immediate tasks are left alone and still run while the group is paused.
void MMTaskManager::PauseGroup(MMTaskGroup* group)
{
    for (auto it = timed_.Begin(); it != timed_.End();) {
        if (it->second.group != group) {
            ++it;
            continue;
        }
        paused_.PushBack(
            PausedTaskInfo{group, std::move(it->second.callback), it->first.sequence, it->second.groupTime});
        it = timed_.Erase(it);
    }
}

void MMTaskManager::ResumeGroup(MMTaskGroup* group)
{
    for (auto it = paused_.Begin(); it != paused_.End();) {
        if (it->group != group) {
            ++it;
            continue;
        }
        // GetDueTime reads resumeTime_, so MMTaskGroup::Resume must set it before calling here.
        timed_.Emplace(TimedTaskKey{group->GetDueTime(it->groupTime), it->sequence},
                       TimedTaskInfo{group, std::move(it->callback), it->groupTime});
        it = paused_.Erase(it);
    }
}

int32_t MMTaskManager::GetTaskCount() const
{
    return incoming_.GetCount() + running_.GetCount() + timed_.GetCount() + paused_.GetCount();
}

MMTaskGroup::MMTaskGroup(MMTaskManager* manager) : manager_(manager), resumeTime_(manager->GetTime()) {}

MMTaskGroup::~MMTaskGroup()
{
    manager_->RemoveGroup(this);
}

int32_t MMTaskGroup::GetTime() const
{
    if (IsPaused())
        return accumulated_;
    return WrapAdd(accumulated_, ALTimeDifference(manager_->GetTime(), resumeTime_));
}

int32_t MMTaskGroup::GetDueTime(int32_t groupTime) const
{
    // With 300 accumulated at a resume at manager time 1000, group time 450 falls due at 1150.
    return WrapAdd(resumeTime_, ALTimeDifference(groupTime, accumulated_));
}

void MMTaskGroup::ScheduleImmediate(UUCallbackRef callback)
{
    manager_->ScheduleImmediate(this, std::move(callback));
}

void MMTaskGroup::ScheduleAt(UUCallbackRef callback, int32_t groupTime)
{
    manager_->ScheduleTimed(this, std::move(callback), groupTime);
}

void MMTaskGroup::CancelTask(const UUCallback* object)
{
    manager_->CancelTasks(this, object);
}

void MMTaskGroup::Pause()
{
    if (++pauseCount_ != 1)
        return;
    // Computed directly, because the raised pauseCount_ already makes GetTime return the old
    // accumulated_.
    accumulated_ = WrapAdd(accumulated_, ALTimeDifference(manager_->GetTime(), resumeTime_));
    manager_->PauseGroup(this);
}

void MMTaskGroup::Resume()
{
    if (pauseCount_ == 0)
        return;
    if (--pauseCount_ != 0)
        return;
    resumeTime_ = manager_->GetTime();
    manager_->ResumeGroup(this);
}
