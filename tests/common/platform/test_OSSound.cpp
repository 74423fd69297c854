/*
 * Checks what the sound device refuses, and that playback without an output still follows the
 * clock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SoundSinkTest.h"
#include "platform/OSSound.h"
#include "platform/headless/OSHeadlessSound.h"
#include "support/platform/ManualClock.h"
#include "support/platform/ScopedEnvironment.h"

namespace {

TEST(OSSoundDevice, RefusesFormatsAndSizesItCannotPlay)
{
    ManualClockScope clock;
    OSHeadlessSoundSink sink;
    // Set before the device is opened and cleared only after the device is gone, since the sink
    // lives on this stack.
    OSSetHeadlessSoundSink(&sink);
    std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
    EXPECT_FALSE(device->SetPrimaryFormat({22050, 3, 16}));
    EXPECT_FALSE(device->SetPrimaryFormat({50, 2, 16}));
    EXPECT_EQ(device->CreateBuffer({22050, 1, 12}, 100), nullptr);
    // A 16-bit stereo frame takes 4 bytes, so 3 bytes hold no whole frame.
    EXPECT_EQ(device->CreateBuffer({22050, 2, 16}, 3), nullptr);
    EXPECT_EQ(device->CreateBuffer({22050, 2, 16}, OS_SOUND_BUFFER_MAX_BYTES + 1), nullptr);
    // An 8-bit output is mixed in 16 bits.
    EXPECT_TRUE(device->SetPrimaryFormat({11025, 1, 8}));
    EXPECT_EQ(device->GetPrimaryFormat().bitsPerSample, 16);
    device.reset();
    OSSetHeadlessSoundSink(nullptr);
}

TEST(OSSoundDevice, WithoutASoundDeviceBuffersPlayIntoNothingOnTheClock)
{
    ManualClockScope clock;
    ScopedEnvironment headless("ADVENTURE_HEADLESS", "1");
    std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
    ASSERT_TRUE(device->SetPrimaryFormat(kStereo44));
    EXPECT_STREQ(device->GetOutputName(), "none");
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer({11025, 1, 16}, 22050)); // one second
    ASSERT_NE(buffer, nullptr);
    buffer->Play(false);
    clock.clock.Advance(400);
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 400 ms at 11025 Hz are 4410 frames of 2 bytes each.
    EXPECT_EQ(play, 2u * 4410);
    // Stops at 999 ms, one short of the buffer's full second; the next millisecond ends it.
    clock.clock.Advance(599);
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING);
    clock.clock.Advance(1);
    EXPECT_EQ(buffer->GetStatus(), 0u);
}

} // namespace
