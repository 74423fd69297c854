#pragma once
// Puts the platform clock on a manual clock for the life of a scope; the
// foundation's fixture (support/foundation/ManualTime.h) builds on it.
#include <cstdint>

#include "platform/OSClock.h"

class ManualClockScope {
public:
    explicit ManualClockScope(uint32_t start = 5000) : clock(start) { OSSetClockSource(&clock); }
    ~ManualClockScope() { OSSetClockSource(nullptr); }
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    OSManualClock clock;
};
