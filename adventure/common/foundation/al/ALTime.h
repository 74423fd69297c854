#pragma once
// The millisecond clock of both programs. It reads 1000 at start-up and runs
// on from there in 32-bit arithmetic (it wraps after about 49.7 days).
#include <cstdint>

// Milliseconds since start-up, plus 1000.
int32_t ALGetTime();
// Converts a reading of the platform clock (a message's time) to ALGetTime's scale.
int32_t ALConvertSystemTime(uint32_t systemTime);
// The other way: the platform clock reading at which ALGetTime reads t.
uint32_t ALConvertToSystemTime(int32_t t);
// The platform clock reading taken as the base.
uint32_t ALGetClockBase();
// Takes the base again from the current platform clock, so that ALGetTime
// reads 1000 now; for tests that install a clock source.
void ALResetClockBase();

// Wrap-safe order of two ALGetTime values: true when a is before b.
inline bool ALTimeBefore(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
}
// Wrap-safe difference a - b of two ALGetTime values.
inline int32_t ALTimeDifference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
