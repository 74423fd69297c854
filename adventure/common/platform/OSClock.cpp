#include "platform/OSClock.h"

#include <time.h>

namespace {
std::atomic<OSClockSource*> gSource{nullptr};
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
}

uint32_t OSManualClock::Now()
{
    return now_.load(std::memory_order_acquire);
}

void OSManualClock::Set(uint32_t value)
{
    now_.store(value, std::memory_order_release);
}

void OSManualClock::Advance(uint32_t milliseconds)
{
    now_.fetch_add(milliseconds, std::memory_order_acq_rel);
}
