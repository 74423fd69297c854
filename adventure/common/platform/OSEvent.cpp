#include "platform/OSEvent.h"

void OSEvent::Set()
{
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = true;
    condition_.NotifyOne();
}

void OSEvent::Reset()
{
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = false;
}

bool OSEvent::Wait(uint32_t timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!condition_.WaitUntil(lock, OSDeadline::After(timeout), [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}
