/*
 * Checks the physical channels, which copy a source into a ring buffer that the device plays, and
 * the refill task that keeps a streamed ring supplied. The PhysicalTest cases run on a clock moved
 * by hand: a test advances it, runs the pulses that are due and compares what was heard with the
 * source's samples. Offsets, ring sizes and positions are in bytes, two to a sample here. The
 * threaded test uses real threads and real time instead, to provoke lock and lifetime trouble
 * between playing and refilling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "foundation/uu/UUSoundBytes.h"
#include "mmfw/sound/MMSoundPhysicalChannel.h"
#include "platform/OSThread.h"
#include "support/platform/ScopedEnvironment.h"

namespace {

// The volumes follow 1000 * log2(v / 1024): 512 is one halving and gives -1000, 724 is half a
// halving and gives -500. Values of 0 or less get the floor of -10000, and those above 1024 count
// as full volume. The pans fit 1000 * log2(1 + |p| / 1024) with the fraction cut off and the sign
// of p: 512 gives 584.96, so 584.
TEST(MMPhysicalSoundChannel, LevelsAndFrequencyAsThePlatformTakesThem)
{
    struct Level {
        int32_t in, out;
    };
    for (const Level l : {Level{1024, 0}, Level{512, -1000}, Level{256, -2000}, Level{724, -500}, Level{1, -10000},
                          Level{0, -10000}, Level{-7, -10000}, Level{5000, 0}})
        EXPECT_EQ(MMPhysicalSoundChannel::VolumeToHundredths(l.in), l.out) << l.in;
    for (const Level l : {Level{1024, 1000}, Level{-1024, -1000}, Level{0, 0}, Level{512, 584}, Level{-512, -584}})
        EXPECT_EQ(MMPhysicalSoundChannel::PanToHundredths(l.in), l.out) << l.in;
    // The rate is a 16.16 factor on the format's own frequency, so 0x8000 halves 22050 to 11025. A
    // factor of 1.5 on 11025 gives 16537.5, which is rounded up to 16538.
    EXPECT_EQ(MMPhysicalSoundChannel::RateToFrequency(2 | kMMSound16Bit, 0x8000), 11025u);
    EXPECT_EQ(MMPhysicalSoundChannel::RateToFrequency(4, 0x10000), 44100u);
    EXPECT_EQ(MMPhysicalSoundChannel::RateToFrequency(1, 0x18000), 16538u);
    EXPECT_EQ(MMPhysicalSoundChannel::RateToFrequency(1, 0), 0u);
}

// A channel over a source it is given; its physical channel is a streamed
// one over that source, driven by hand.
class GivenSourceChannel : public MMPermanentSoundChannel {
public:
    GivenSourceChannel(MMSoundGroup* group, MMSoundSource* source) : MMPermanentSoundChannel(group, source) {}
    // Stops while the object is still whole: once the base destructor runs, virtual calls no
    // longer reach the override below.
    ~GivenSourceChannel() override { Stop(); }
    // The result is newly made. Tests that call this directly hold it in a unique_ptr declared
    // after the channel and the source, so it goes before both.
    MMPhysicalSoundChannel* CreatePhysicalChannel() override
    {
        return ALMake<MMStreamedPhysicalSoundChannel>(this, GetSource());
    }
};

// A source over bytes in memory.
MMSoundSource* MemorySource(uint32_t format, const std::vector<uint8_t>& bytes, bool byteCoded = false)
{
    // Each layer is moved into the next, so the returned source is the one thing the caller has to
    // delete. The callers declare the bytes first, which keeps them alive longer than the source
    // reading them.
    auto input = UUOwned<UUBufferedInput>(
        ALMake<UUBufferedInputFromMemory>(bytes.data(), static_cast<int32_t>(bytes.size())));
    // The two arms make different classes, so one is cast to the common base to give the
    // conditional a single type.
    UUInputStream* stream = byteCoded
                                ? static_cast<UUInputStream*>(
                                      ALMake<UUSoundBytesUncompressFromBufferedInput>(std::move(input), 1))
                                : ALMake<UUInputFromBufferedInput>(std::move(input));
    return ALMake<MMLoaderSoundSource>(format, UUOwned<UUInputStream>(stream), nullptr);
}

std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// The world's output and the sources share this format, so what is heard can be compared with the
// source sample for sample.
constexpr uint32_t k22Mono = 2 | kMMSound16Bit;

class PhysicalTest : public ::testing::Test {
protected:
    SoundWorld world{k22Mono};
};

TEST_F(PhysicalTest, ASourceThatEndsStopsTheRingOnceItsLastByteHasPlayed)
{
    const std::vector<int16_t> samples = TestTone(11025, 1, 22050); // 500 ms
    const std::vector<uint8_t> bytes = Bytes(samples);
    std::unique_ptr<MMSoundSource> source(MemorySource(k22Mono, bytes));
    GivenSourceChannel logical(world.group.get(), source.get());
    std::unique_ptr<MMPhysicalSoundChannel> owned(logical.CreatePhysicalChannel());
    auto* physical = static_cast<MMStreamedPhysicalSoundChannel*>(owned.get());
    ASSERT_TRUE(physical->CreateBuffer());
    // At 44100 bytes a second this ring lasts about 1579 ms, over three times the length of this
    // sound.
    EXPECT_EQ(physical->GetRingSize(), 69632u);
    const int32_t start = ALGetTime();
    physical->Play(0);
    // The state is still streaming although all 22050 bytes are in the ring. The first pulse run
    // below moves it to draining and records where the sound ends.
    EXPECT_TRUE(physical->HasRefillTask());
    EXPECT_EQ(physical->GetFillState(), MMPermanentPhysicalSoundChannel::kFillStreaming);
    // The whole sound fitted in the ring at once.
    EXPECT_EQ(physical->GetWritePosition(), 22050u);
    world.RunPulses();
    EXPECT_EQ(physical->GetFillState(), MMPermanentPhysicalSoundChannel::kFillDraining);
    EXPECT_EQ(physical->GetEndPosition(), 22050u);
    // The ring must still be running 10 ms before the end of the sound, and must have stopped by
    // 120 ms after it.
    while (ALTimeBefore(ALGetTime(), start + 490)) {
        world.clock.Advance(10);
        world.RunPulses();
    }
    EXPECT_FALSE(physical->IsStopped());
    while (ALTimeBefore(ALGetTime(), start + 620)) {
        world.clock.Advance(10);
        world.RunPulses();
    }
    EXPECT_TRUE(physical->IsStopped());
    EXPECT_EQ(physical->GetFillState(), MMPermanentPhysicalSoundChannel::kFillNotStarted);
    // The refill task asks for no further pulses.
    EXPECT_EQ(world.streaming.GetEarliestDueTime(), kAFPulseNever);
    const int64_t n = world.FrameOf(start + 500) - world.FrameOf(start);
    EXPECT_EQ(world.Heard(start, n), FramesOf(samples, 1, 0, n));
    // These 2000 frames, about 91 ms, must be silent: neither old ring contents nor a second round
    // of the sound may be heard after the end.
    EXPECT_EQ(world.Heard(start + 500, 2000), std::vector<int16_t>(2000, 0));
}

TEST_F(PhysicalTest, ALongSourceIsRefilledBehindTheCursor)
{
    const std::vector<int16_t> samples = TestTone(22050 * 4, 1, 22050); // 4 s, over two rings
    const std::vector<uint8_t> bytes = Bytes(samples);
    std::unique_ptr<MMSoundSource> source(MemorySource(k22Mono, bytes));
    GivenSourceChannel logical(world.group.get(), source.get());
    std::unique_ptr<MMPhysicalSoundChannel> physical(logical.CreatePhysicalChannel());
    ASSERT_TRUE(physical->CreateBuffer());
    const int32_t start = ALGetTime();
    physical->Play(0);
    // The sound has 176400 bytes, some two and a half rings, so its later parts must overwrite
    // parts already played. A refill that came too late would let old data sound again and break
    // the comparison.
    for (int32_t t = 0; t < 4300; t += 10) {
        world.clock.Advance(10);
        world.RunPulses();
    }
    EXPECT_TRUE(physical->IsStopped());
    const int64_t n = world.FrameOf(start + 4000) - world.FrameOf(start);
    EXPECT_EQ(world.Heard(start, n), FramesOf(samples, 1, 0, n));
    EXPECT_EQ(world.Heard(start + 4000, 3000), std::vector<int16_t>(3000, 0));
}

TEST_F(PhysicalTest, OffsetsPastTheEndWrapAndSourcesThatCannotReachAnOffsetStillPlay)
{
    const std::vector<int16_t> samples = TestTone(2205, 1, 22050); // 100 ms
    const std::vector<uint8_t> bytes = Bytes(samples);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool byteCoded;
        int64_t offset;
        int64_t firstSample; // -1: silence
    };
    const std::vector<uint8_t> codes = {0x05, 0x30, 0x30, 0x30, 0x30, 0x30};
    // Byte offsets wrap at the sound's 4410 bytes: 5 * 4410 + 600 leaves 600, which is sample 300.
    // The offset beyond 32 bits leaves 4154, sample 2077. Cut to 32 bits it would be 4390 and give
    // sample 2195, so that case catches a lost upper half.
    const Case cases[] = {
        {"in range", bytes, false, 400, 200},
        {"past the end", bytes, false, 5 * 4410 + 600, 300},
        {"past 32 bits", bytes, false, (int64_t{1} << 34) + 4410 - 20, 2077},
        {"empty", {}, false, 1000, -1},
        // An odd offset of a byte-coded source stops on the sample before.
        {"odd byte-coded", codes, true, 5, -2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MMSoundSource> source(MemorySource(k22Mono, c.data, c.byteCoded));
        GivenSourceChannel logical(world.group.get(), source.get());
        std::unique_ptr<MMPhysicalSoundChannel> physical(logical.CreatePhysicalChannel());
        ASSERT_TRUE(physical->CreateBuffer());
        const int32_t start = ALGetTime();
        physical->Play(c.offset);
        // 3 ms are 66 frames, enough for the four that are compared.
        world.clock.Advance(3);
        world.RunPulses();
        const std::vector<int16_t> heard = world.Heard(start, 4);
        // A firstSample of -2 selects the last branch. Offset 5 lies inside sample 2, so decoding
        // starts at code 2 with the predictor at 0, and each of the four codes left adds 2048.
        if (c.firstSample >= 0)
            EXPECT_EQ(heard, FramesOf(samples, 1, c.firstSample, 4)) << c.name;
        else if (c.firstSample == -1)
            EXPECT_EQ(heard, std::vector<int16_t>(4, 0)) << c.name;
        else
            EXPECT_EQ(heard, (std::vector<int16_t>{2048, 4096, 6144, 8192})) << c.name;
        // The old ring goes before the clock moves on, so it cannot sound into the next case.
        physical.reset();
        world.clock.Advance(200);
    }
}

TEST_F(PhysicalTest, AnEmptyLoopingSourceDoesNotAskForPulsesAtOnceForEver)
{
    const std::vector<uint8_t> none;
    std::unique_ptr<MMSoundSource> source(MemorySource(k22Mono, none));
    GivenSourceChannel logical(world.group.get(), source.get());
    logical.PlayFromStart(true);
    // 2000 ms is longer than one round of the ring, about 1579 ms.
    world.RunFor(2000);
    EXPECT_TRUE(logical.IsPlaying());
    ASSERT_NE(logical.GetPhysicalChannel(), nullptr);
    // Its ring played round once in silence and stopped; the looping channel
    // plays on, silent.
    EXPECT_EQ(world.streaming.GetEarliestDueTime(), kAFPulseNever);
    logical.Stop();
}

TEST_F(PhysicalTest, APermanentRingIsFilledWhenItStartsAndForgottenWhenItStops)
{
    const std::vector<int16_t> samples = TestTone(22050 * 3, 1, 22050);
    const std::vector<uint8_t> bytes = Bytes(samples);
    std::unique_ptr<MMSoundSource> source(MemorySource(k22Mono, bytes));
    GivenSourceChannel logical(world.group.get(), source.get());
    MMPermanentPhysicalSoundChannel physical(&logical, source.get());
    EXPECT_TRUE(physical.IsLooping());
    ASSERT_TRUE(physical.CreateBuffer());
    physical.Play(12345);
    // The ring was filled from the source's beginning: starting at offset 12345 would have left
    // the source at 81977.
    EXPECT_EQ(source->GetPosition(), 69632);
    EXPECT_EQ(physical.GetWritePosition(), 0u); // the ring is full
    EXPECT_EQ(physical.GetFillState(), MMPermanentPhysicalSoundChannel::kFillStreaming);
    physical.Stop();
    EXPECT_EQ(physical.GetFillState(), MMPermanentPhysicalSoundChannel::kFillNotStarted);
    EXPECT_TRUE(physical.IsStopped());
    physical.Pause();
    EXPECT_FALSE(physical.IsStopped()); // paused is not stopped
    physical.Resume();
}

// The stage thread plays, replaces, mutes and stops streamed sounds while
// the streaming thread refills and reads ahead and (with SDL) SDL's thread
// mixes: nothing deadlocks, and the sounds keep coming.
class ThreadedTest : public ::testing::TestWithParam<const char*> {};

// Runs once for each output named at the end of the file. Every pass does an Update and some
// passes also replace, mute or pause, with periods that differ so that the actions meet the refill
// thread in changing combinations. A deadlock would show as a test that never ends.
TEST_P(ThreadedTest, PlayAndReleaseNeverWaitForARefillThatWaitsForThem)
{
    ScopedEnvironment headless("ADVENTURE_HEADLESS", std::strcmp(GetParam(), "sdl") == 0 ? "0" : "1");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    AFPulseTaskManager streaming;
    ASSERT_TRUE(streaming.Start());
    MMSetStreamingPulseTaskManager(&streaming);
    MMSetSoundFormat(4 | kMMSound16Bit | kMMSoundStereo);
    {
        SoundFileWriter writer(false, 4);
        for (int32_t i = 0; i < 2; ++i) {
            TestSound sound;
            sound.streaming = 1;
            sound.kind = i == 0 ? kMMSoundPCM : kMMSoundByteCoded;
            sound.samples = TestTone(22050 * 6, 1, 22050);
            writer.AddSound(sound);
        }
        const std::vector<uint8_t> bytes = writer.Build();
        std::unique_ptr<MMSoundLoader> loader(
            MMOpenSoundLoaderFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "threads.mma"));
        ASSERT_NE(loader, nullptr);
        MMSoundManager manager;
        manager.Unmute();
        ASSERT_NE(manager.GetDevice(), nullptr);
        MMSoundGroup group(&manager);
        MMGenericSoundChannel a(&group);
        MMGenericSoundChannel b(&group);
        int32_t rebuilt = 0;
        for (int32_t i = 0; i < 300; ++i) {
            if (i % 20 == 0)
                a.Play(SoundWorld::Sound(4, static_cast<uint16_t>((i / 20) % 2)), (i / 20) % 3 == 0);
            // The index is the opposite of the one a was last given, so a new sound on b is never
            // the one a is playing. Across the two channels PCM and byte-coded data are thus both
            // in use.
            if (i % 7 == 0)
                b.Play(SoundWorld::Sound(4, static_cast<uint16_t>(1 - (i / 20) % 2)), false);
            if (i % 45 == 44) {
                manager.Mute();
                manager.Unmute();
            }
            // A Pause at pass 30 is followed by a Resume at pass 34, since 34 % 31 is 3.
            if (i % 31 == 30)
                group.Pause();
            if (i % 31 == 3)
                group.Resume();
            manager.Update();
            // This counts the passes that leave a with a physical channel, not the times one was
            // created. More than 100 of the 300 are required, so an implementation that avoids
            // deadlock by playing nothing fails.
            rebuilt += a.GetPhysicalChannel() != nullptr ? 1 : 0;
            OSSleep(3);
        }
        EXPECT_GT(rebuilt, 100);
        a.Stop();
        b.Stop();
        manager.Update();
    }
    // The channels, manager and loader went with the block above, while the thread was still
    // running. The global pointer is cleared before streaming itself is destroyed.
    streaming.Stop();
    MMSetStreamingPulseTaskManager(nullptr);
    MMSetSoundFormat(kMMDefaultSoundFormat);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ThreadedTest, ::testing::Values("none", "sdl"));

} // namespace
