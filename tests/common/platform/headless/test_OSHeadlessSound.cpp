/*
 * Checks what the headless sound sink records, first through devices that open, play and close on
 * a manual clock, then by writing frames straight to a sink. In both, clock times map to frames on
 * one timeline that begins at the sink's start time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../SoundSinkTest.h"
#include "platform/OSSound.h"
#include "platform/headless/OSHeadlessSound.h"

namespace {

TEST_F(SinkTest, ClosingTheDeviceLeavesSilenceUntilTheNextOne)
{
    // 2205 samples of 2 bytes fill the 4410-byte buffer, 100 ms at 22050 Hz.
    const std::vector<int16_t> ones(2205, 500);
    uint32_t first = 0;
    uint32_t second = 0;
    {
        auto device = Open(kMono22);
        std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 4410));
        Write(*buffer, 0, ones.data(), 4410);
        first = OSClockNow();
        buffer->Play(true);
        Run(50);
    }
    Run(100);
    {
        auto device = Open(kMono22);
        std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 4410));
        Write(*buffer, 0, ones.data(), 4410);
        second = OSClockNow();
        buffer->Play(true);
        Run(50);
    }
    EXPECT_EQ(sink->GetDeviceCount(), 2);
    // 50 ms make 1102.5 frames, so 1102 whole ones are compared; the 100 ms gap makes 2205.
    EXPECT_EQ(Heard(first, 1102), std::vector<int16_t>(1102, 500));
    EXPECT_EQ(Heard(first + 50, 2205), std::vector<int16_t>(2205, 0));
    EXPECT_EQ(Heard(second, 1102), std::vector<int16_t>(1102, 500));
}

TEST(OSHeadlessSoundSink, KeepsOneTimelineOfWhatWasWritten)
{
    ManualClockScope clock(9000);
    OSHeadlessSoundSink sink;
    EXPECT_EQ(sink.GetStartTime(), 9000u);
    EXPECT_EQ(sink.GetFrameCount(), 0);
    const OSSoundFormat stereo{22050, 2, 16};
    const int16_t loud[4] = {30000, -30000, 5, 6};
    sink.Write(stereo, 10, loud, 2);
    EXPECT_EQ(sink.GetFrameCount(), 12);
    EXPECT_EQ(sink.FrameAt(9000), 0);
    EXPECT_EQ(sink.FrameAt(10000), 22050);
    EXPECT_EQ(sink.FrameAt(8999), -23); // rounded down before the start too
    // Frames never written are silence; writes add up, saturated.
    sink.Write(stereo, 10, loud, 2);
    // Frame 9 is silent, frame 10 sums to 60000 and -60000 and is clamped to 16 bits, frame 11
    // gives 10 and 12, and frame 12 lies past the end.
    EXPECT_EQ(sink.GetFrames(9, 4), (std::vector<int16_t>{0, 0, 32767, -32768, 10, 12, 0, 0}));
    // Frames before the timeline are dropped.
    sink.Write(stereo, -1, loud, 2);
    // The loud pair fell on frame -1, so frame 0 gets only 5 and 6.
    EXPECT_EQ(sink.GetFrames(0, 1), (std::vector<int16_t>{5, 6}));
    // Another format starts the recording again.
    sink.Write({11025, 1, 16}, 2, loud, 1);
    EXPECT_EQ(sink.GetFormat().rate, 11025);
    EXPECT_EQ(sink.GetSamples(), (std::vector<int16_t>{0, 0, 30000}));
    // The installed sink goes when it is deleted.
    {
        OSHeadlessSoundSink installed;
        OSSetHeadlessSoundSink(&installed);
        EXPECT_EQ(OSGetHeadlessSoundSink(), &installed);
    }
    EXPECT_EQ(OSGetHeadlessSoundSink(), nullptr);
}

} // namespace
