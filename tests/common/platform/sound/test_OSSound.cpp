/*
 * Plays sound buffers under a hand-driven clock and checks the mixed output against computed
 * samples, so most results are exact and need no audio hardware. A test usually opens a device,
 * fills a buffer through Write, notes the clock, starts the buffer and calls Run, which advances
 * the clock and lets the sink catch up. Heard then reads back the frames that belong to the noted
 * time. The sink is a global setting: it has to be installed before a device opens and taken out
 * before it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/platform/ThreadHelpers.h"
#include "platform/OSSound.h"
#include "platform/headless/OSHeadlessSound.h"
#include "support/ScopedEnvironment.h"

namespace {

// A manual clock and a headless sink that the devices opened meanwhile play
// into.
class SinkTest : public ::testing::Test {
protected:
    // The sink is installed before the test body runs, since a device picks its output while it is
    // being opened and set up.
    void SetUp() override { OSSetHeadlessSoundSink(sink.get()); }
    // The global pointer is cleared while the sink still exists; the fixture's members are
    // destroyed after this.
    void TearDown() override { OSSetHeadlessSoundSink(nullptr); }

    // The caller owns the device. Buffers made from it are declared later in the tests, so they
    // are destroyed before it.
    std::unique_ptr<OSSoundDevice> Open(OSSoundFormat output)
    {
        std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
        EXPECT_TRUE(device->SetPrimaryFormat(output));
        return device;
    }
    // Moves the clock in steps, catching the sink up after each.
    void Run(uint32_t ms, uint32_t step = 10)
    {
        // Time moves in whole steps, so a duration that is no multiple of the step is rounded up:
        // 25 ms in steps of 10 advances the clock by 30.
        for (uint32_t done = 0; done < ms; done += step) {
            clock.clock.Advance(step);
            sink->CatchUp();
        }
    }
    // The start is a clock time in milliseconds and the length is in frames. A stereo sink returns
    // two samples per frame, left then right.
    std::vector<int16_t> Heard(uint32_t from, int64_t frames) { return sink->GetFrames(sink->FrameAt(from), frames); }

    // Declared before the sink, so the manual clock is in place when the sink is made and is still
    // there when the sink is destroyed.
    ManualClockScope clock{70000};
    std::unique_ptr<OSHeadlessSoundSink> sink = std::make_unique<OSHeadlessSoundSink>();
};

// Copies the bytes in, going on at the buffer's start when the range runs past its end. A failed
// ASSERT leaves this helper but not the calling test.
void Write(OSSoundBuffer& buffer, uint32_t offset, const void* bytes, uint32_t n)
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

// A sawtooth from -10000 up to 9999 whose neighbours differ, so output shifted by one frame does
// not match. With step 7, index 2857 gives 9999 and index 2858 falls back to -9994.
std::vector<int16_t> Ramp(int32_t n, int32_t step = 7)
{
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 20000 - 10000);
    return v;
}

constexpr OSSoundFormat kMono22{22050, 1, 16};
constexpr OSSoundFormat kStereo44{44100, 2, 16};

// The buffer's 5000 frames last about 227 ms at 22050 Hz, so it is still playing after 100 ms and
// has ended after 300.
TEST_F(SinkTest, AtTheOutputRateFramesPassUnchangedAndTheBufferStopsAtItsEnd)
{
    auto device = Open(kMono22);
    EXPECT_STREQ(device->GetOutputName(), "headless");
    const std::vector<int16_t> ramp = Ramp(5000);
    std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(kMono22, 10000));
    ASSERT_NE(buffer, nullptr);
    Write(*buffer, 0, ramp.data(), 10000);
    // This stretch before Play gives the sink 100 ms of silence, which is checked below as the
    // 2205 frames before the start.
    Run(100);
    const uint32_t start = OSClockNow();
    ASSERT_TRUE(buffer->Play(false));
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING);
    Run(100);
    uint32_t play = 0;
    uint32_t write = 0;
    ASSERT_TRUE(buffer->GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, 2u * 2205); // 100 ms at 22050 Hz
    Run(200);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    EXPECT_TRUE(buffer->GetCurrentPosition(&play, &write));
    // Running out puts the cursor back at 0, unlike Stop, which leaves it where it is.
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
    // 50 ms are 1102.5 frames at this rate, of which 1102 whole ones have been mixed.
    const std::vector<int16_t> heard = Heard(start, 1102);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], ramp[i % 441]) << i;
    buffer->Stop();
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // Two full rounds of 441 frames are 882, which leaves the cursor 220 frames, or 440 bytes,
    // into the third.
    EXPECT_EQ(play, 2u * (1102 - 882));
    Run(30);
    uint32_t still = 0;
    buffer->GetCurrentPosition(&still, nullptr);
    EXPECT_EQ(still, play);
    // The buffer is 882 bytes long, so 882 is the first offset past its end. An offset inside a
    // frame is accepted but rounded down, as 7 becomes 6 below.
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
    const uint8_t bytes[4] = {0x80, 0xFF, 0x00, 0xC0};
    Write(*buffer, 0, bytes, 4);
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    Run(10);
    // 8-bit samples are unsigned around 0x80 and are scaled by 256: 0xFF gives 127 * 256 = 32512,
    // 0x00 gives -32768 and 0xC0 gives 16384. Each mono sample appears twice, once per channel.
    EXPECT_EQ(Heard(start, 4), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768, 16384, 16384}));

    // Levels: volume and pan as hundredths of a decibel.
    struct Case {
        int32_t volume, pan, left, right;
    };
    const int32_t full = 20000;
    // Volume lowers both channels, a positive pan lowers the left one further and a negative pan
    // the right one. With volume -1000 and pan 1000 the left is down 20 dB, 20000 * 0.1 = 2000,
    // and the right 10 dB, 20000 * 0.316 = 6324.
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
        // Long enough for the single frame to play out, which stops the buffer and rewinds it for
        // the next case.
        Run(10);
        const std::vector<int16_t> got = Heard(at, 1);
        EXPECT_NEAR(got[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(got[1], c.right, 2) << c.volume << " " << c.pan;
    }
    // Refused values change nothing, so the volume read back is still the one the last case set.
    EXPECT_FALSE(level->SetVolume(1));
    EXPECT_FALSE(level->SetVolume(-10001));
    EXPECT_FALSE(level->SetPan(10001));
    EXPECT_EQ(level->GetVolume(), OS_SOUND_VOLUME_MIN);
}

TEST(OSSoundGains, ZeroDecibelsIsExactAndTheFloorIsSilence)
{
    // Gains are fixed point with 32768 standing for 1.0, so 0 dB leaves a sample unchanged. -20 dB
    // is a tenth, 3276.8, rounded to 3277.
    EXPECT_EQ(OSSoundGainQ15(0), 32768);
    EXPECT_EQ(OSSoundGainQ15(-10000), 0);
    EXPECT_EQ(OSSoundGainQ15(-2000), 3277);
    int32_t left = 0;
    int32_t right = 0;
    // Panned fully left: the right channel is silent while the left one gets the volume's gain
    // alone.
    OSSoundChannelGains(-500, -10000, &left, &right);
    EXPECT_EQ(left, OSSoundGainQ15(-500));
    EXPECT_EQ(right, 0);
}

TEST_F(SinkTest, LoudSumsSaturateInsteadOfWrapping)
{
    auto device = Open(kMono22);
    std::unique_ptr<OSSoundBuffer> a(device->CreateBuffer(kMono22, 4));
    std::unique_ptr<OSSoundBuffer> b(device->CreateBuffer(kMono22, 4));
    const int16_t loud[2] = {30000, -30000};
    Write(*a, 0, loud, 4);
    Write(*b, 0, loud, 4);
    const uint32_t start = OSClockNow();
    a->Play(false);
    b->Play(false);
    Run(10);
    // The sums are 60000 and -60000, outside 16 bits. Wrapping would turn the first into -5536 and
    // flip its sign, which is heard as a loud click.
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
    // 200 bytes from offset 300 of a 400-byte buffer: 100 up to the end, then 100 from the
    // beginning. The second pointer is the buffer's start, hence the distance of 300.
    ASSERT_TRUE(buffer->Lock(300, 200, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 100u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 300);
    // One lock at a time.
    EXPECT_FALSE(buffer->Lock(0, 2, &first, &firstBytes, &second, &secondBytes));
    EXPECT_TRUE(buffer->Unlock());
    EXPECT_FALSE(buffer->Unlock());
    // Refused are an empty range, an offset equal to the size, and a length greater than the whole
    // buffer.
    for (const auto& bad : {std::pair<uint32_t, uint32_t>{0, 0}, {400, 2}, {0, 401}})
        EXPECT_FALSE(buffer->Lock(bad.first, bad.second, &first, &firstBytes, &second, &secondBytes));

    const std::vector<int16_t> ones(200, 1000);
    Write(*buffer, 0, ones.data(), 400);
    // Bytes 100 to 199 (samples 50 to 99) stay locked while it plays.
    ASSERT_TRUE(buffer->Lock(100, 100, &first, &firstBytes, &second, &secondBytes));
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    // 10 ms are 220 frames, enough to play the 200 samples to their end.
    Run(10);
    const std::vector<int16_t> heard = Heard(start, 200);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(heard[static_cast<size_t>(i)], i >= 50 && i < 100 ? 0 : 1000) << i;
    buffer->Unlock();
}

// The dominant frequency of a stretch, by zero crossings.
double CrossingRate(const std::vector<int16_t>& samples, int32_t rate, size_t from, size_t to)
{
    // A wave crosses zero twice per cycle, so half the crossings divided by the stretch's duration
    // is the frequency. 440 Hz over 40000 samples at 44100 Hz gives about 798 crossings. The
    // stretch must not be empty or reach beyond the samples.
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
        EXPECT_LT(static_cast<double>(play / 2), rate / 2.0 + rate / 40.0) << rate;
        // With the 500 ms before, this makes 1100 ms for one second of sound, so the buffer has
        // ended.
        Run(600);
        EXPECT_EQ(buffer->GetStatus(), 0u);
        const std::vector<int16_t> heard = Heard(start, 44100);
        // The first 2000 samples and the last 2100 are left out, so that the edges of the tone do
        // not disturb the measured pitch and peak.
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
    EXPECT_FALSE(buffer->SetFrequency(99));
    EXPECT_FALSE(buffer->SetFrequency(200001));
    // The refused values leave the frequency at the rate of the buffer's format.
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
    ASSERT_TRUE(buffer->SetFrequency(11025));
    const uint32_t start = OSClockNow();
    buffer->Play(false);
    // At 11025 Hz one second consumes 11025 of the 22050 frames, and the 300 Hz tone is heard at
    // 150 Hz.
    Run(1000);
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING); // half speed: half way
    const std::vector<int16_t> heard = Heard(start, 22050);
    EXPECT_NEAR(CrossingRate(heard, 22050, 1000, 21000), 150.0, 3.0);
    ASSERT_TRUE(buffer->SetFrequency(OS_SOUND_FREQUENCY_ORIGINAL));
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
}

TEST_F(SinkTest, ClosingTheDeviceLeavesSilenceUntilTheNextOne)
{
    // A constant level, so the looping buffer's wrap does not show in the samples and a gap in the
    // output would.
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
    // The sink counts both devices although the first is already closed, and its timeline runs on
    // across them.
    EXPECT_EQ(sink->GetDeviceCount(), 2);
    EXPECT_EQ(Heard(first, 1102), std::vector<int16_t>(1102, 500));
    // The 2205 frames are the 100 ms between the two devices. The first buffer was still looping
    // when it was destroyed, so silence here shows that it no longer plays.
    EXPECT_EQ(Heard(first + 50, 2205), std::vector<int16_t>(2205, 0));
    EXPECT_EQ(Heard(second, 1102), std::vector<int16_t>(1102, 500));
}

TEST(OSSoundDevice, RefusesFormatsAndSizesItCannotPlay)
{
    ManualClockScope clock;
    OSHeadlessSoundSink sink;
    OSSetHeadlessSoundSink(&sink);
    std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
    EXPECT_FALSE(device->SetPrimaryFormat({22050, 3, 16}));
    EXPECT_FALSE(device->SetPrimaryFormat({50, 2, 16}));
    EXPECT_EQ(device->CreateBuffer({22050, 1, 12}, 100), nullptr);
    // A stereo 16-bit frame takes 4 bytes, so 3 bytes hold no whole frame.
    EXPECT_EQ(device->CreateBuffer({22050, 2, 16}, 3), nullptr);
    EXPECT_EQ(device->CreateBuffer({22050, 2, 16}, OS_SOUND_BUFFER_MAX_BYTES + 1), nullptr);
    // An 8-bit output is mixed in 16 bits.
    EXPECT_TRUE(device->SetPrimaryFormat({11025, 1, 8}));
    EXPECT_EQ(device->GetPrimaryFormat().bitsPerSample, 16);
    // The device is closed before the sink is uninstalled, and the sink, a local, is destroyed
    // after both.
    device.reset();
    OSSetHeadlessSoundSink(nullptr);
}

TEST(OSSoundDevice, WithoutASoundDeviceBuffersPlayIntoNothingOnTheClock)
{
    ManualClockScope clock;
    // With no sink installed and headless mode on, the device gets no output at all, and the
    // buffer's position has to follow from the clock.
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
    // 400 ms at 11025 Hz are 4410 frames of 2 bytes.
    EXPECT_EQ(play, 2u * 4410);
    // The clock now stands at 999 ms of a one-second buffer. The next millisecond ends it.
    clock.clock.Advance(599);
    EXPECT_EQ(buffer->GetStatus(), OS_SOUND_STATUS_PLAYING);
    clock.clock.Advance(1);
    EXPECT_EQ(buffer->GetStatus(), 0u);
}

} // namespace
