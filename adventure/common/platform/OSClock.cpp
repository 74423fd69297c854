#include "platform/OSClock.h"

#include <chrono>
#include <climits>
#include <time.h>

namespace {

std::atomic<OSClockSource*> gSource{nullptr};

// The timed waits in progress, woken when the clock jumps. The list is made
// once and never destroyed, so waits during static destruction still work.
struct WaitList {
    std::mutex mutex;
    OSClockCondition::Registration* first = nullptr;
};

} // namespace

// Kept out of the anonymous namespace so that the registration can use it.
static WaitList& TimedWaits()
{
    static WaitList* list = new WaitList;
    return *list;
}

uint32_t OSMonotonicMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint32_t OSClockNow()
{
    OSClockSource* source = gSource.load(std::memory_order_acquire);
    return source != nullptr ? source->Now() : OSMonotonicMilliseconds();
}

void OSSetClockSource(OSClockSource* source)
{
    gSource.store(source, std::memory_order_release);
    OSNotifyClockChanged();
}

bool OSClockIsManual()
{
    OSClockSource* source = gSource.load(std::memory_order_acquire);
    return source != nullptr && source->IsManual();
}

void OSNotifyClockChanged()
{
    // Each wait's own mutex is taken around the notification: a waiter that
    // has read the old time under its mutex is then already asleep, so the
    // wake-up cannot fall between its check and its sleep.
    WaitList& waits = TimedWaits();
    std::lock_guard<std::mutex> guard(waits.mutex);
    for (OSClockCondition::Registration* r = waits.first; r != nullptr; r = r->next_) {
        std::lock_guard<std::mutex> waiter(*r->mutex_);
        r->condition_.NotifyAll();
    }
}

uint32_t OSManualClock::Now()
{
    return now_.load(std::memory_order_acquire);
}

void OSManualClock::Set(uint32_t value)
{
    now_.store(value, std::memory_order_release);
    OSNotifyClockChanged();
}

void OSManualClock::Advance(uint32_t milliseconds)
{
    now_.fetch_add(milliseconds, std::memory_order_acq_rel);
    OSNotifyClockChanged();
}

OSDeadline OSDeadline::After(uint32_t timeout)
{
    OSDeadline d;
    if (timeout == OSInfinite)
        return d;
    if (timeout > static_cast<uint32_t>(INT_MAX))
        timeout = static_cast<uint32_t>(INT_MAX);
    d.infinite_ = false;
    d.at_ = OSClockNow() + timeout;
    return d;
}

OSDeadline OSDeadline::At(uint32_t when)
{
    OSDeadline d;
    d.infinite_ = false;
    d.at_ = when;
    return d;
}

int32_t OSDeadline::Remaining() const
{
    if (infinite_)
        return INT_MAX;
    return static_cast<int32_t>(at_ - OSClockNow());
}

// The wait list is changed only while the waiter's own mutex is free, so that
// OSNotifyClockChanged (list lock, then waiter mutex) cannot deadlock with it.
OSClockCondition::Registration::Registration(OSClockCondition& c, std::unique_lock<std::mutex>& l)
    : condition_(c), lock_(l), mutex_(l.mutex())
{
    WaitList& waits = TimedWaits();
    lock_.unlock();
    {
        std::lock_guard<std::mutex> guard(waits.mutex);
        next_ = waits.first;
        if (next_ != nullptr)
            next_->previous_ = this;
        waits.first = this;
        listed_ = true;
    }
    lock_.lock();
}

void OSClockCondition::Registration::End()
{
    if (!listed_)
        return;
    WaitList& waits = TimedWaits();
    lock_.unlock();
    {
        std::lock_guard<std::mutex> guard(waits.mutex);
        if (previous_ != nullptr)
            previous_->next_ = next_;
        else
            waits.first = next_;
        if (next_ != nullptr)
            next_->previous_ = previous_;
        listed_ = false;
    }
    lock_.lock();
}

void OSClockCondition::WaitStep(std::unique_lock<std::mutex>& lock, int32_t milliseconds)
{
    if (OSClockIsManual())
        cv_.wait(lock);
    else
        cv_.wait_for(lock, std::chrono::milliseconds(milliseconds));
}

void OSSleep(uint32_t milliseconds)
{
    std::mutex mutex;
    OSClockCondition condition;
    std::unique_lock<std::mutex> lock(mutex);
    condition.WaitUntil(lock, OSDeadline::After(milliseconds), [] { return false; });
}
