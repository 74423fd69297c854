#pragma once
// A fixture that puts ALGetTime on a manual clock reading 1000.
#include <gtest/gtest.h>

#include "foundation/al/ALTime.h"
#include "platform/OSClock.h"

class ManualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSSetClockSource(&clock_);
        ALResetClockBase();
    }
    void TearDown() override
    {
        OSSetClockSource(nullptr);
        ALResetClockBase();
    }
    // Moves the clock so that ALGetTime reads t.
    void SetTime(int32_t t) { clock_.Set(ALGetClockBase() + static_cast<uint32_t>(t) - 1000u); }
    void Advance(uint32_t ms) { clock_.Advance(ms); }

    OSManualClock clock_{0x12345678u};
};
