#pragma once
// A fixture that puts ALGetTime on a manual clock reading 1000; the clock's
// base is taken again on both ends, so the tests after it read the real
// clock from 1000 as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "foundation/al/ALTime.h"
#include "support/platform/ManualClock.h"

class ManualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manual_.emplace(0x12345678u);
        ALResetClockBase();
    }
    void TearDown() override
    {
        manual_.reset();
        ALResetClockBase();
    }
    // Moves the clock so that ALGetTime reads t.
    void SetTime(int32_t t) { Clock().Set(ALGetClockBase() + static_cast<uint32_t>(t) - 1000u); }
    void Advance(uint32_t ms) { Clock().Advance(ms); }
    OSManualClock& Clock() { return manual_->clock; }

private:
    std::optional<ManualClockScope> manual_;
};
