/*
 * An auto-reset event made of a flag, a mutex and a condition: Set raises the flag, and the wait
 * that sees it lowers it again.
 */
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
    return WaitUntil(OSDeadline::After(timeout));
}

bool OSEvent::WaitUntil(OSDeadline deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!condition_.WaitUntil(lock, deadline, [this] { return signalled_; }))
        return false;
    // Still under the lock, so two waiting threads cannot both take one signal.
    signalled_ = false;
    return true;
}
