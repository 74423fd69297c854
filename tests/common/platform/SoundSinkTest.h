#pragma once
// The sound tests' fixture: a manual clock and a headless sink that the
// devices opened meanwhile play into, with helpers to write buffers and read
// what was heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/OSSound.h"
#include "platform/headless/OSHeadlessSound.h"
#include "support/platform/ManualClock.h"

class SinkTest : public ::testing::Test {
protected:
    void SetUp() override { OSSetHeadlessSoundSink(sink.get()); }
    void TearDown() override { OSSetHeadlessSoundSink(nullptr); }

    std::unique_ptr<OSSoundDevice> Open(OSSoundFormat output)
    {
        std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
        EXPECT_TRUE(device->SetPrimaryFormat(output));
        return device;
    }
    // Moves the clock in steps, catching the sink up after each.
    void Run(uint32_t ms, uint32_t step = 10)
    {
        for (uint32_t done = 0; done < ms; done += step) {
            clock.clock.Advance(step);
            sink->CatchUp();
        }
    }
    std::vector<int16_t> Heard(uint32_t from, int64_t frames) { return sink->GetFrames(sink->FrameAt(from), frames); }

    ManualClockScope clock{70000};
    std::unique_ptr<OSHeadlessSoundSink> sink = std::make_unique<OSHeadlessSoundSink>();
};

inline void Write(OSSoundBuffer& buffer, uint32_t offset, const void* bytes, uint32_t n)
{
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    ASSERT_TRUE(buffer.Lock(offset, n, &first, &firstBytes, &second, &secondBytes));
    std::memcpy(first, bytes, firstBytes);
    if (secondBytes > 0)
        std::memcpy(second, static_cast<const uint8_t*>(bytes) + firstBytes, secondBytes);
    ASSERT_TRUE(buffer.Unlock());
}

inline std::vector<int16_t> Ramp(int32_t n, int32_t step = 7)
{
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 20000 - 10000);
    return v;
}

inline constexpr OSSoundFormat kMono22{22050, 1, 16};
inline constexpr OSSoundFormat kStereo44{44100, 2, 16};
