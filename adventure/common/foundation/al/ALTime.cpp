#include "foundation/al/ALTime.h"

#include <atomic>

#include "foundation/al/ALInitOrder.h"
#include "platform/OSClock.h"

namespace {

// The base and the flag that it has been taken, in one word so that a reader
// never sees the flag without the base: bit 32 is the flag.
constexpr uint64_t kBaseTaken = uint64_t{1} << 32;
std::atomic<uint64_t> gClockBase{0};

uint32_t Base()
{
    uint64_t word = gClockBase.load(std::memory_order_acquire);
    if ((word & kBaseTaken) == 0) {
        const uint64_t taken = kBaseTaken | OSClockNow();
        // The first thread to take it wins; the others read its base.
        if (gClockBase.compare_exchange_strong(word, taken, std::memory_order_acq_rel))
            word = taken;
    }
    return static_cast<uint32_t>(word);
}

[[gnu::constructor(AL_INIT_PRIORITY_CLOCK)]] void InitializeClock()
{
    Base();
}

} // namespace

int32_t ALGetTime()
{
    // The base first: when this call takes it, the reading is not before it.
    const uint32_t base = Base();
    return static_cast<int32_t>(OSClockNow() - base + 1000u);
}

int32_t ALConvertSystemTime(uint32_t systemTime)
{
    return static_cast<int32_t>(systemTime - Base() + 1000u);
}

uint32_t ALConvertToSystemTime(int32_t t)
{
    return static_cast<uint32_t>(t) - 1000u + Base();
}

uint32_t ALGetClockBase()
{
    return Base();
}

void ALResetClockBase()
{
    gClockBase.store(kBaseTaken | OSClockNow(), std::memory_order_release);
}
