#pragma once
// The millisecond clock. Everything that reads time reads it here; tests can
// put a manual clock in place of the monotonic one.
#include <atomic>
#include <cstdint>

class OSClockSource {
public:
    virtual ~OSClockSource() = default;
    // Milliseconds on an arbitrary base, cut to 32 bits (wraps).
    virtual uint32_t Now() = 0;
};

// Milliseconds of CLOCK_MONOTONIC, cut to 32 bits.
uint32_t OSMonotonicMilliseconds();

// The current clock reading (the installed source, else the monotonic clock).
uint32_t OSClockNow();

// Installs a clock source (null restores the monotonic clock). The source
// must outlive its use.
void OSSetClockSource(OSClockSource* source);

// A clock that moves only when told to; for tests.
class OSManualClock : public OSClockSource {
public:
    explicit OSManualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Now() override;
    void Set(uint32_t value);
    void Advance(uint32_t milliseconds);

private:
    // Worker threads read the clock while the test moves it.
    std::atomic<uint32_t> now_;
};
