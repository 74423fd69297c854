#pragma once
// Moving the manual clock from a test while another thread waits on it.
#include <atomic>
#include <cstdint>

#include "platform/OSClock.h"
#include "platform/OSThread.h"

// Moves the manual clock in small steps until flag is set; returns the clock.
inline uint32_t AdvanceUntil(OSManualClock& clock, const std::atomic<bool>& flag, uint32_t step = 10)
{
    while (!flag.load()) {
        clock.Advance(step);
        OSYieldThread();
    }
    return clock.Now();
}

