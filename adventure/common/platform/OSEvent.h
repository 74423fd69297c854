#pragma once
// An auto-reset event: Set lets one wait through (or the next one, when no
// thread waits yet) and the event resets itself as that wait returns.
#include <cstdint>
#include <mutex>

#include "platform/OSClock.h"

class OSEvent {
public:
    explicit OSEvent(bool signalled = false) : signalled_(signalled) {}
    OSEvent(const OSEvent&) = delete;
    OSEvent& operator=(const OSEvent&) = delete;

    // Signals the event; any thread may call it.
    void Set();
    // Clears the signal without waiting.
    void Reset();
    // Waits until the event is signalled (and resets it) or until timeout
    // milliseconds of the platform clock have passed (OSInfinite: no limit;
    // 0: only tests). True when the signal was taken.
    bool Wait(uint32_t timeout = OSInfinite);
    // The same up to a fixed point of the platform clock: unlike a timeout
    // worked out beforehand, it stays right when the clock moves meanwhile.
    bool WaitUntil(OSDeadline deadline);

private:
    std::mutex mutex_;
    OSClockCondition condition_;
    bool signalled_;
};
