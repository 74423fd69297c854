/*
 * Plays small hand-made buffers through the mixer and compares what reaches the headless sink with
 * the expected samples. Most tests follow one path: open a device in the output format, create and
 * fill a buffer, note the clock, play, run for some milliseconds, then read back what was heard
 * from the noted time. Cursor and status are checked along the way. Converted rates are judged by
 * pitch and peak, not sample by sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "SoundSinkTest.h"
#include "platform/OSSound.h"

namespace {

TEST_F(SinkTest, AtTheOutputRateFramesPassUnchangedAndTheBufferStopsAtItsEnd)
{
    auto device = Open(kMono22);
    EXPECT_STREQ(device->GetOutputName(), "headless");
    const std::vector<int16_t> ramp = Ramp(5000);
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 10000));
    ASSERT_NE(buffer, nullptr);
    Write(*buffer, 0, ramp.data(), 10000);
    // Lets 100 ms of silence go out first, so that the check before the start has something to
    // read.
    Run(100);
    const uint32_t start = OSClockNow();
    ASSERT_TRUE(buffer->Play(false));
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING);
    Run(100);
    uint32_t play = 0;
    uint32_t write = 0;
    ASSERT_TRUE(buffer->GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, 2u * 2205); // 100 ms at 22050 Hz
    // 5000 frames last about 227 ms, so the 300 ms run so far goes past the end, where the buffer
    // stops and its cursor returns to 0.
    Run(200);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    EXPECT_TRUE(buffer->GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(Heard(start, 5000), ramp);
    // Silence before and after.
    EXPECT_EQ(Heard(start - 100, 2205), std::vector<int16_t>(2205, 0));
    EXPECT_EQ(sink->GetFrames(sink->FrameAt(start) + 5000, 1000), std::vector<int16_t>(1000, 0));
}

TEST_F(SinkTest, ALoopingBufferWrapsAndStopKeepsTheCursor)
{
    auto device = Open(kMono22);
    const std::vector<int16_t> ramp = Ramp(441);
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 882));
    Write(*buffer, 0, ramp.data(), 882);
    const uint32_t start = OSClockNow();
    buffer->Play(true);
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING | OS_SOUND_STATUS_LOOPING);
    Run(50); // two and a half rounds
    const std::vector<int16_t> heard = Heard(start, 1102);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], ramp[i % 441]) << i;
    buffer->Stop();
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 50 ms are 1102 whole frames. Two rounds of 441 use up 882, which leaves the cursor 220
    // frames, or 440 bytes, into the third.
    EXPECT_EQ(play, 2u * (1102 - 882));
    Run(30);
    uint32_t still = 0;
    buffer->GetCurrentPosition(&still, nullptr);
    EXPECT_EQ(still, play);
    // 882 is the buffer's size and so the first offset past its end; the highest one allowed is
    // below it.
    EXPECT_FALSE(buffer->SetCurrentPosition(882));
    EXPECT_TRUE(buffer->SetCurrentPosition(7));
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 6u); // a whole frame
}

TEST_F(SinkTest, EightBitSamplesAndMonoIntoStereoWithVolumeAndPan)
{
    auto device = Open({22050, 2, 16});
    const OSSoundFormat eight{22050, 1, 8};
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(eight, 4));
    // 8-bit samples are unsigned around 0x80: 0xFF gives 127 * 256 = 32512, 0x00 gives -32768 and
    // 0xC0 gives 16384. Each shows up twice because mono goes to both channels.
    const uint8_t bytes[4] = {0x80, 0xFF, 0x00, 0xC0};
    Write(*buffer, 0, bytes, 4);
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    Run(10);
    EXPECT_EQ(Heard(start, 4), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768, 16384, 16384}));

    // Levels: volume and pan as hundredths of a decibel.
    struct Case {
        int32_t volume, pan, left, right;
    };
    const int32_t full = 20000;
    // Pan lowers the side it moves away from, on top of the volume. With -1000 and 1000 both sides
    // lose 10 dB, 20000 to 6324, and the left loses 10 more, down to 2000.
    const Case cases[] = {
        {0, 0, full, full},
        {-600, 0, 10024, 10024},         // -6 dB
        {0, 10000, 0, full},             // right only
        {0, -2000, full, 2000},          // -20 dB on the right
        {-1000, 1000, 2000, 6324},
        {OS_SOUND_VOLUME_MIN, 0, 0, 0},
    };
    const OSSoundFormat mono = kMono22;
    std::unique_ptr<OSSoundBuffer> level(device->CreateBuffer(mono, 2));
    const int16_t sample = full;
    Write(*level, 0, &sample, 2);
    for (const Case& c : cases) {
        ASSERT_TRUE(level->SetVolume(c.volume));
        ASSERT_TRUE(level->SetPan(c.pan));
        const uint32_t at = OSClockNow();
        level->Play(false);
        // 10 ms is far longer than the single frame, so the buffer has stopped before the next
        // case changes its levels.
        Run(10);
        const std::vector<int16_t> got = Heard(at, 1);
        EXPECT_NEAR(got[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(got[1], c.right, 2) << c.volume << " " << c.pan;
    }
    EXPECT_FALSE(level->SetVolume(1));
    EXPECT_FALSE(level->SetVolume(-10001));
    EXPECT_FALSE(level->SetPan(10001));
    // The refused values changed nothing: the volume is still that of the last case.
    EXPECT_EQ(level->GetVolume(), OS_SOUND_VOLUME_MIN);
}

TEST(OSSoundGains, ZeroDecibelsIsExactAndTheFloorIsSilence)
{
    // 32768 stands for a gain of exactly 1. A level of -2000 is -20 dB, a tenth, and 3276.8 rounds
    // to 3277.
    EXPECT_EQ(OSSoundGainQ15(0), 32768);
    EXPECT_EQ(OSSoundGainQ15(-10000), 0);
    EXPECT_EQ(OSSoundGainQ15(-2000), 3277);
    int32_t left = 0;
    int32_t right = 0;
    // Pan fully left silences the right, while the left keeps the plain volume gain.
    OSSoundChannelGains(-500, -10000, &left, &right);
    EXPECT_EQ(left, OSSoundGainQ15(-500));
    EXPECT_EQ(right, 0);
}

TEST_F(SinkTest, LoudSumsSaturateInsteadOfWrapping)
{
    auto device = Open(kMono22);
    std::unique_ptr<OSSoundBuffer> a(device->CreateBuffer(kMono22, 4));
    std::unique_ptr<OSSoundBuffer> b(device->CreateBuffer(kMono22, 4));
    // The two buffers add up to 60000 and -60000, beyond 16 bits. The sum is held at the limit;
    // wrapped around, 60000 would come out as -5536.
    const int16_t loud[2] = {30000, -30000};
    Write(*a, 0, loud, 4);
    Write(*b, 0, loud, 4);
    const uint32_t start = OSClockNow();
    a->Play(false);
    b->Play(false);
    Run(10);
    EXPECT_EQ(Heard(start, 2), (std::vector<int16_t>{32767, -32768}));
}

TEST_F(SinkTest, LocksGiveTwoRegionsAcrossTheEndAndLockedBytesPlayAsSilence)
{
    auto device = Open(kMono22);
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 400));
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    // 200 bytes from 300 in a buffer of 400 run past the end: 100 up to the end, then 100 from the
    // start. The second region therefore begins 300 bytes below the first.
    ASSERT_TRUE(buffer->Lock(300, 200, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 100u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 300);
    // One lock at a time.
    EXPECT_FALSE(buffer->Lock(0, 2, &first, &firstBytes, &second, &secondBytes));
    EXPECT_TRUE(buffer->Unlock());
    EXPECT_FALSE(buffer->Unlock());
    // Refused are an empty lock, a start at the buffer's end and a length greater than the buffer.
    for (const auto& bad : {std::pair<uint32_t, uint32_t>{0, 0}, {400, 2}, {0, 401}})
        EXPECT_FALSE(buffer->Lock(bad.first, bad.second, &first, &firstBytes, &second, &secondBytes));

    const std::vector<int16_t> ones(200, 1000);
    Write(*buffer, 0, ones.data(), 400);
    // Bytes 100 to 199 (samples 50 to 99) stay locked while it plays.
    ASSERT_TRUE(buffer->Lock(100, 100, &first, &firstBytes, &second, &secondBytes));
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    // 200 frames take just over 9 ms, so the buffer has been played to its end.
    Run(10);
    const std::vector<int16_t> heard = Heard(start, 200);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(heard[static_cast<size_t>(i)], i >= 50 && i < 100 ? 0 : 1000) << i;
    buffer->Unlock();
}

// The dominant frequency of a stretch, by zero crossings.
double CrossingRate(const std::vector<int16_t>& samples, int32_t rate, size_t from, size_t to)
{
    // A full wave crosses zero twice, hence the division by 2. The range must not be empty, as its
    // length is the divisor, and it must end within the samples.
    int32_t crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings / 2.0 * rate / static_cast<double>(to - from);
}

TEST_F(SinkTest, OtherRatesAreConvertedToTheOutputRate)
{
    auto device = Open({44100, 1, 16});
    for (const int32_t rate : {11025, 22050}) {
        const OSSoundFormat format{rate, 1, 16};
        std::vector<int16_t> tone(static_cast<size_t>(rate)); // one second of 440 Hz
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate)));
        std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(format, static_cast<uint32_t>(2 * rate)));
        Write(*buffer, 0, tone.data(), static_cast<uint32_t>(2 * rate));
        const uint32_t start = OSClockNow();
        buffer->Play(false);
        Run(500);
        uint32_t play = 0;
        buffer->GetCurrentPosition(&play, nullptr);
        // Half the source is taken, and what the resampler holds ahead (less
        // than 25 ms).
        EXPECT_GE(static_cast<double>(play / 2), rate / 2.0) << rate;
        // For a source of 11025 Hz the cursor has to lie between 5513 and 5788 frames.
        EXPECT_LT(static_cast<double>(play / 2), rate / 2.0 + rate / 40.0) << rate;
        // 1100 ms in all, enough for the one-second source and the little that the resampler still
        // holds.
        Run(600);
        EXPECT_EQ(buffer->GetStatus(), 0u);
        const std::vector<int16_t> heard = Heard(start, 44100);
        // Leaves out both ends of the second, where the tone starts and stops, so that only the
        // steady part is measured.
        EXPECT_NEAR(CrossingRate(heard, 44100, 2000, 42000), 440.0, 3.0) << rate;
        int16_t peak = 0;
        for (size_t i = 2000; i < 42000; ++i)
            peak = std::max<int16_t>(peak, heard[i]);
        EXPECT_NEAR(peak, 12000, 600) << rate;
    }
}

TEST_F(SinkTest, FrequencyChangesThePitchAndOutOfRangeIsRefused)
{
    auto device = Open({22050, 1, 16});
    const OSSoundFormat format = kMono22;
    std::vector<int16_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * 300.0 * double(i) / 22050)));
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(format, 44100));
    Write(*buffer, 0, tone.data(), 44100);
    // Just outside either end of the range; the refused calls leave the frequency at 22050.
    EXPECT_FALSE(buffer->SetFrequency(99));
    EXPECT_FALSE(buffer->SetFrequency(200001));
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
    // Half of the buffer's own rate: a second of playing uses half a second of source, and the 300
    // Hz tone is heard at 150 Hz.
    ASSERT_TRUE(buffer->SetFrequency(11025));
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    Run(1000);
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING); // half speed: half way
    const std::vector<int16_t> heard = Heard(start, 22050);
    EXPECT_NEAR(CrossingRate(heard, 22050, 1000, 21000), 150.0, 3.0);
    ASSERT_TRUE(buffer->SetFrequency(OS_SOUND_FREQUENCY_ORIGINAL));
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
}

} // namespace
