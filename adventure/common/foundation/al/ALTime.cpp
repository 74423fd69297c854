#include "foundation/al/ALTime.h"

#include <atomic>

#include "foundation/al/ALInitOrder.h"
#include "platform/OSClock.h"

namespace {

std::atomic<uint32_t> gClockBase{0};
std::atomic<bool> gBaseTaken{false};

void TakeBase()
{
    bool expected = false;
    const uint32_t now = OSClockNow();
    if (gBaseTaken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        gClockBase.store(now, std::memory_order_release);
}

[[gnu::constructor(AL_INIT_PRIORITY_CLOCK)]] void InitializeClock()
{
    TakeBase();
}

uint32_t Base()
{
    if (!gBaseTaken.load(std::memory_order_acquire))
        TakeBase();
    return gClockBase.load(std::memory_order_acquire);
}

} // namespace

int32_t ALGetTime()
{
    return static_cast<int32_t>(OSClockNow() - Base() + 1000u);
}

int32_t ALConvertSystemTime(uint32_t systemTime)
{
    return static_cast<int32_t>(systemTime - Base() + 1000u);
}

uint32_t ALGetClockBase()
{
    return Base();
}

void ALResetClockBase()
{
    gClockBase.store(OSClockNow(), std::memory_order_release);
    gBaseTaken.store(true, std::memory_order_release);
}
