// Logical channels on the headless sink and a manual clock: what a listener
// hears when sounds play, loop, end, pause, mute and are replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "foundation/uu/UUSoundBytes.h"
#include "foundation/uu/UUTXC.h"
#include "mmfw/task/MMTaskManager.h"
#include "mmfw/sound/MMSoundPhysicalChannel.h"
#include "support/platform/ScopedEnvironment.h"

namespace {

// The low bits of a format count in steps of 11025 Hz, so 2 is 22050 Hz and 4 is 44100 Hz. A
// TestSound's rateCode is a different scale: 0, 1 and 2 stand for 11025, 22050 and 44100 Hz.
constexpr uint32_t k22Mono = 2 | kMMSound16Bit;
constexpr uint32_t k44Stereo = 4 | kMMSound16Bit | kMMSoundStereo;

// One file with one PCM sound in the output's format.
class ChannelTest : public ::testing::Test {
protected:
    // The default matches what LoadTone makes by default, so heard samples can be compared with
    // the tone one for one. A fixture with another format has to pass matching arguments to
    // LoadTone.
    explicit ChannelTest(uint32_t format = k22Mono) : world(format) {}

    // Loads a PCM sound of the given length (ms) and returns its samples.
    std::vector<int16_t> LoadTone(int32_t ms, bool streamed, bool stereo = false, int32_t rateCode = 1)
    {
        SoundFileWriter writer;
        TestSound sound;
        sound.rateCode = rateCode;
        sound.stereo = stereo;
        sound.streaming = streamed ? 1 : 0;
        const int32_t rate = rateCode == 0 ? 11025 : rateCode == 1 ? 22050 : 44100;
        // Whole thousands and the remainder are multiplied apart, which keeps the products small.
        // For 300 ms at 11025 Hz: 11 * 300 + 25 * 300 / 1000 = 3307 frames, rounded down.
        sound.samples = TestTone(rate / 1000 * ms + rate % 1000 * ms / 1000, stereo ? 2 : 1, rate);
        writer.AddSound(sound);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this helper
        // returns one.
        EXPECT_NE(world.Load(writer), nullptr);
        return sound.samples;
    }
    // Plays the sound of file 0 and runs the frame that starts it; returns
    // the time it started.
    int32_t Start(MMGenericSoundChannel& channel, bool loop = false)
    {
        // Play only records a request; the channel takes it up in the update inside Step. That is
        // why the start time is read after the step.
        channel.Play(SoundWorld::Sound(0, 0), loop);
        world.Step();
        EXPECT_NE(channel.GetPhysicalChannel(), nullptr);
        return ALGetTime();
    }
    // Frames between two times of the clock.
    int64_t Frames(int32_t from, int32_t to) const { return world.FrameOf(to) - world.FrameOf(from); }
    // Runs the clock to a time in steps.
    void RunTo(int32_t time)
    {
        // The + 1 turns the strict comparison into "at or before", so a full 10 ms step is taken
        // only if it does not overshoot. From 25 ms away this takes two steps and leaves 5 ms. The
        // target must not lie in the past, as the leftover is cast to unsigned.
        while (ALTimeBefore(ALGetTime() + 10, time + 1))
            world.Step();
        // The leftover of less than one step, so that the clock lands exactly on the requested
        // time.
        if (ALGetTime() != time)
            world.Step(static_cast<uint32_t>(ALTimeDifference(time, ALGetTime())));
    }

    SoundWorld world;
};

TEST_F(ChannelTest, MutedFromOneToFourSecondsIsSilentThenPlaysOnFromFourSeconds)
{
    // At 6000 ms the sound has 264600 bytes, well over the 65536-byte stream size of this format,
    // so the streamed round cannot be served from the head alone.
    for (const bool streamed : {false, true}) {
        const std::vector<int16_t> samples = LoadTone(6000, streamed);
        MMGenericSoundChannel channel(world.group.get());
        const int32_t start = Start(channel);
        RunTo(start + 1000);
        world.manager->Mute();
        // Muting the manager gives up the buffer and the device at once, without waiting for an
        // update.
        EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
        EXPECT_EQ(world.manager->GetDevice(), nullptr);
        RunTo(start + 4000);
        // The position follows the clock while muted: 1000 ms heard plus 3000 ms silent.
        EXPECT_EQ(channel.GetPosition(), 4000);
        world.manager->Unmute();
        // Update without a step rebuilds the buffer while the clock still stands at 4000 ms, so
        // the expected samples start at an exact frame.
        world.manager->Update();
        ASSERT_NE(channel.GetPhysicalChannel(), nullptr) << streamed;
        RunTo(start + 5000);

        const int64_t first = Frames(start, start + 1000);
        EXPECT_EQ(world.Heard(start, first), FramesOf(samples, 1, 0, first)) << streamed;
        const int64_t gap = Frames(start + 1000, start + 4000);
        EXPECT_EQ(world.Heard(start + 1000, gap), std::vector<int16_t>(static_cast<size_t>(gap), 0)) << streamed;
        // From the sound's 4000 ms on, not from where it was muted.
        const int64_t after = Frames(start + 4000, start + 5000);
        // 4 s * 22050 frames = 88200.
        EXPECT_EQ(world.Heard(start + 4000, after), FramesOf(samples, 1, 88200, after)) << streamed;
        // The next round loads another sound and makes a new channel, so this one is ended first.
        channel.Stop();
        world.Step();
    }
}

TEST_F(ChannelTest, PausingForTwoSecondsResumesInPlace)
{
    const std::vector<int16_t> samples = LoadTone(3000, true);
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel);
    RunTo(start + 1000);
    world.group->Pause();
    // The group's pause reaches the buffer in the update. Calling it here, with no step between,
    // stops the sound at exactly 1000 ms.
    world.manager->Update();
    EXPECT_EQ(channel.GetPauseState(), MMLogicalSoundChannel::kPausedWithChannel);
    RunTo(start + 3000);
    // Unlike a mute, a pause holds the position: two seconds pass and it stays at 1000.
    EXPECT_EQ(channel.GetPosition(), 1000);
    world.group->Resume();
    world.manager->Update();
    RunTo(start + 3500);
    EXPECT_EQ(channel.GetPosition(), 1500);

    const int64_t played = Frames(start, start + 1000);
    EXPECT_EQ(world.Heard(start, played), FramesOf(samples, 1, 0, played));
    const int64_t gap = Frames(start + 1000, start + 3000);
    EXPECT_EQ(world.Heard(start + 1000, gap), std::vector<int16_t>(static_cast<size_t>(gap), 0));
    const int64_t after = Frames(start + 3000, start + 3500);
    // The sound goes on at the frame after the last one heard, so the two seconds of pause cost no
    // samples and repeat none.
    EXPECT_EQ(world.Heard(start + 3000, after), FramesOf(samples, 1, played, after));
}

TEST_F(ChannelTest, APausedChannelStaysSilentThroughMuteAndUnmute)
{
    const std::vector<int16_t> samples = LoadTone(3000, true);
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel);
    RunTo(start + 1000);
    world.group->Pause();
    world.manager->Update();
    RunTo(start + 1500);
    // Muting drops the paused buffer, so the pause has to survive in the logical channel and be
    // applied again to the buffer made after Unmute.
    world.manager->Mute();
    RunTo(start + 2000);
    // 500 ms muted have gone by, yet the position stays: a paused channel does not follow the
    // clock even without a buffer.
    EXPECT_EQ(channel.GetPosition(), 1000);
    world.manager->Unmute();
    world.manager->Update();
    // The new buffer starts paused.
    ASSERT_NE(channel.GetPhysicalChannel(), nullptr);
    EXPECT_TRUE(channel.GetPhysicalChannel()->IsPaused());
    RunTo(start + 2500);
    const int64_t gap = Frames(start + 1000, start + 2500);
    EXPECT_EQ(world.Heard(start + 1000, gap), std::vector<int16_t>(static_cast<size_t>(gap), 0));
    EXPECT_EQ(channel.GetPosition(), 1000);
    world.group->Resume();
    world.manager->Update();
    RunTo(start + 3000);
    const int64_t after = Frames(start + 2500, start + 3000);
    // Frame 22050 is the sound's 1000 ms, where it was paused, though 2500 ms have passed since
    // the start.
    EXPECT_EQ(world.Heard(start + 2500, after), FramesOf(samples, 1, 22050, after));
}

TEST_F(ChannelTest, PausedWhileMutedTheSoundDoesNotRunOnOrEnd)
{
    // Short on purpose: after 200 ms only 300 ms remain, so a muted channel that ignored the pause
    // would end long before the check at 2000 ms.
    LoadTone(500, false);
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel);
    RunTo(start + 200);
    world.group->Mute();
    world.group->Pause();
    // Both take effect in the frame's update.
    world.manager->Update();
    RunTo(start + 2000);
    EXPECT_TRUE(channel.IsPlaying());
    EXPECT_EQ(channel.GetPosition(), 200);
    world.group->Resume();
    world.manager->Update();
    RunTo(start + 2100);
    // 200 ms before the pause plus 100 ms after the resume. The group is still muted, so this is
    // the silent clock running on.
    EXPECT_EQ(channel.GetPosition(), 300);
}

TEST_F(ChannelTest, ALoopingSoundNeverFinishes)
{
    // 200 ms are 4410 frames, so the 3000 ms run below covers fifteen rounds and the 2000 ms
    // compared cover ten.
    const std::vector<int16_t> samples = LoadTone(200, true);
    MMGenericSoundChannel channel(world.group.get());
    CompletionCounter completions(channel);
    const int32_t start = Start(channel, true);
    RunTo(start + 3000);
    EXPECT_TRUE(channel.IsPlaying());
    EXPECT_FALSE(channel.HasFinished());
    EXPECT_EQ(completions.Count(), 0);
    // Round after round of the sound.
    const std::vector<int16_t> heard = world.Heard(start, Frames(start, start + 2000));
    // The modulo demands that each round joins the next without a gap or a repeated frame. ASSERT
    // stops at the first wrong sample instead of reporting thousands.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], samples[i % samples.size()]) << i;
}

TEST_F(ChannelTest, EachSoundPostsOneCompletion)
{
    LoadTone(300, false);
    MMGenericSoundChannel channel(world.group.get());
    CompletionCounter completions(channel);
    const int32_t start = Start(channel);
    RunTo(start + 250);
    EXPECT_EQ(completions.Count(), 0);
    EXPECT_TRUE(channel.IsPlaying());
    // The buffer stops once its cursor passes the last byte (the refill runs
    // every 100 ms).
    RunTo(start + 500);
    EXPECT_EQ(completions.Count(), 1);
    EXPECT_FALSE(channel.IsPlaying());
    EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
    // A further second with nothing playing shows that the completion is not posted again by later
    // updates.
    RunTo(start + 1500);
    EXPECT_EQ(completions.Count(), 1);
    // Another play, another completion.
    Start(channel);
    // 600 ms leave room for the 300 ms sound and for the refill that notices its end.
    RunTo(ALGetTime() + 600);
    EXPECT_EQ(completions.Count(), 2);
}

TEST_F(ChannelTest, PlayWhilePlayingStartsTheNewSoundFromItsStart)
{
    SoundFileWriter writer;
    TestSound a;
    // The two tones differ in their last argument, so the samples heard tell which sound is
    // playing.
    a.samples = TestTone(22050, 1, 22050, 5000);
    writer.AddSound(a);
    TestSound b;
    b.samples = TestTone(22050, 1, 22050, 12000);
    writer.AddSound(b);
    ASSERT_NE(world.Load(writer), nullptr);
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel);
    RunTo(start + 500);
    channel.Play(SoundWorld::Sound(0, 1), false);
    // Until the next update the new sound is only a request. Update then swaps it in with the
    // clock unmoved, so the new sound is heard from exactly start + 500.
    EXPECT_TRUE(channel.HasRequest());
    world.manager->Update();
    EXPECT_EQ(channel.GetSoundID(), MMMakeResourceID(0, 1));
    EXPECT_EQ(channel.GetPosition(), 0);
    RunTo(start + 800);
    const int64_t n = Frames(start + 500, start + 800);
    EXPECT_EQ(world.Heard(start + 500, n), FramesOf(b.samples, 1, 0, n));
    // An empty reference asks for nothing: the sound plays on.
    channel.Play(MMResourceReference(), false);
    EXPECT_FALSE(channel.HasRequest());
    EXPECT_EQ(channel.GetDuration(), 0);
}

TEST_F(ChannelTest, AChannelMadeInAMutedGroupPlaysSilentlyInTimeUntilUnmuted)
{
    const std::vector<int16_t> samples = LoadTone(2000, true);
    world.group->Mute();
    MMGenericSoundChannel channel(world.group.get());
    // The channel takes the group's mute count when it is made, although the group was muted
    // before it existed.
    EXPECT_EQ(channel.GetMuteCount(), 1);
    // Start() is not used because it expects a physical channel, and a muted channel gets none.
    // The 10 ms are the step that takes up the request.
    const int32_t start = ALGetTime() + 10;
    channel.Play(SoundWorld::Sound(0, 0), false);
    world.Step();
    EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
    RunTo(start + 700);
    EXPECT_EQ(channel.GetPosition(), 700);
    world.group->Unmute();
    world.manager->Update();
    RunTo(start + 1000);
    const int64_t silent = Frames(start, start + 700);
    EXPECT_EQ(world.Heard(start, silent), std::vector<int16_t>(static_cast<size_t>(silent), 0));
    const int64_t after = Frames(start + 700, start + 1000);
    // 22050 * 7 / 10 = 15435 frames, the 700 ms that passed in silence.
    EXPECT_EQ(world.Heard(start + 700, after), FramesOf(samples, 1, 22050 * 7 / 10, after));
    // Muted to its end, it still finishes in time.
    world.group->Mute();
    // With no buffer whose cursor could be checked, the end comes from the clock: one step past
    // the 2000 ms of the sound is enough.
    RunTo(start + 2010);
    EXPECT_FALSE(channel.IsPlaying());
}

TEST_F(ChannelTest, WithoutASoundDeviceChannelsFinishInTimeAndNothingIsRebuilt)
{
    LoadTone(1000, true);
    // The sink and the environment are changed first, since the Mute and Unmute below close the
    // device and open a new one, which then comes up without an output.
    OSSetHeadlessSoundSink(nullptr);
    ScopedEnvironment headless("ADVENTURE_HEADLESS", "1");
    world.manager->Mute();
    world.manager->Unmute();
    ASSERT_NE(world.manager->GetDevice(), nullptr);
    EXPECT_STREQ(world.manager->GetDevice()->GetOutputName(), "none");
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel);
    // Kept to compare later: the same pointer after 900 ms means that the missing output did not
    // make the channel rebuild its buffer.
    MMPhysicalSoundChannel* physical = channel.GetPhysicalChannel();
    RunTo(start + 900);
    EXPECT_EQ(channel.GetPhysicalChannel(), physical);
    EXPECT_TRUE(channel.IsPlaying());
    RunTo(start + 1200);
    EXPECT_FALSE(channel.IsPlaying());
}

TEST_F(ChannelTest, StopEndsAtOnceWithoutACompletion)
{
    LoadTone(1000, false);
    MMGenericSoundChannel channel(world.group.get());
    CompletionCounter completions(channel);
    const int32_t start = Start(channel);
    RunTo(start + 200);
    // No update follows before the checks, so the buffer and the source must be released by Stop
    // itself.
    channel.Stop();
    EXPECT_FALSE(channel.IsPlaying());
    EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
    EXPECT_EQ(channel.GetSource(), nullptr);
    RunTo(start + 400);
    EXPECT_EQ(world.Heard(start + 200, Frames(start + 200, start + 400)),
              std::vector<int16_t>(static_cast<size_t>(Frames(start + 200, start + 400)), 0));
    EXPECT_EQ(completions.Count(), 0);
    // A request not yet started is dropped too.
    channel.Play(SoundWorld::Sound(0, 0), false);
    // Play and Stop come with no update between them, so the step that follows must find no
    // request to start.
    channel.Stop();
    world.Step();
    EXPECT_FALSE(channel.IsPlaying());
}

TEST_F(ChannelTest, TheUpdateCallbackRunsAtTheEndOfEveryUpdate)
{
    LoadTone(100, false);
    MMGenericSoundChannel channel(world.group.get());
    int32_t calls = 0;
    bool sawPlaying = false;
    channel.SetUpdateCallback(ALMake<UUFunctionCallback<std::function<void()>>>(std::function<void()>([&] {
        ++calls;
        sawPlaying = sawPlaying || channel.IsPlaying();
    })));
    channel.Play(SoundWorld::Sound(0, 0), false);
    world.RunFor(50);
    // 50 ms in steps of 10 ms are five updates, with one call for each.
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(sawPlaying);
}

// Runs the output at 176400 bytes per second, which makes byte offsets grow past 31 bits within
// minutes.
class LongChannelTest : public ChannelTest {
protected:
    LongChannelTest() : ChannelTest(k44Stereo) {}
};

TEST_F(LongChannelTest, ALoopingSoundResumedAfterSixMinutesPlaysFromItsPlaceInTheLoop)
{
    const std::vector<int16_t> samples = LoadTone(2000, false, true, 2);
    MMGenericSoundChannel channel(world.group.get());
    const int32_t start = Start(channel, true);
    // Muted straight after the start, so the place in the loop has to be worked out from the clock
    // alone.
    world.manager->Mute();
    // Six minutes muted: ms x 7056 passes 2^31 after about five.
    while (ALTimeBefore(ALGetTime(), start + 360000))
        world.Step(1000);
    RunTo(start + 360500);
    world.manager->Unmute();
    world.manager->Update();
    RunTo(start + 360700);
    const int64_t n = Frames(start + 360500, start + 360700);
    // 360500 ms is 180 rounds of 2000 ms and 500 ms more, and 500 ms at 44100 Hz is frame 22050.
    // Each frame holds two samples here.
    EXPECT_EQ(world.Heard(start + 360500, n), FramesOf(samples, 2, 22050, n));
}

// Every coding, streamed from the file: what is heard is the full decode,
// sample for sample.
struct Coding {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    TestSound sound;
    // The byte order the file is written in. It also decides whether the reference decode has to
    // swap 16-bit PCM words.
    bool bigEndian;
};

TestSound MakeSound(int32_t kind, int32_t rateCode, bool stereo, bool sixteen, int32_t ms)
{
    TestSound s;
    s.kind = kind;
    s.rateCode = rateCode;
    s.stereo = stereo;
    s.sixteenBit = sixteen;
    s.streaming = 1;
    const int32_t rate = rateCode == 0 ? 11025 : rateCode == 1 ? 22050 : 44100;
    const int32_t frames = static_cast<int32_t>(int64_t{rate} * ms / 1000);
    if (sixteen) {
        s.samples = TestTone(frames, stereo ? 2 : 1, rate);
    } else {
        // 8-bit samples are unsigned with silence at 128: the high byte of each 16-bit sample is
        // shifted up by 128, so 12000 gives 46 + 128 = 174 and -32768 gives 0.
        const std::vector<int16_t> wave = TestTone(frames, stereo ? 2 : 1, rate);
        for (int16_t v : wave)
            s.samples8.push_back(static_cast<uint8_t>((v >> 8) + 128));
    }
    return s;
}

// Not built on ChannelTest, because the output format depends on the parameter and the world is
// therefore made inside the test.
class StreamedCoding : public ::testing::TestWithParam<Coding> {};

TEST_P(StreamedCoding, WhatIsHeardIsTheWholeDecode)
{
    const Coding& c = GetParam();
    const TestSound& sound = c.sound;
    // The output takes the sound's own format, so no conversion stands between the decode and what
    // is heard. A rateCode of 2 becomes 4 in the format.
    const uint32_t format = static_cast<uint32_t>(sound.rateCode == 0 ? 1 : sound.rateCode == 1 ? 2 : 4) |
                            (sound.sixteenBit ? uint32_t{kMMSound16Bit} : 0u) |
                            (sound.stereo ? uint32_t{kMMSoundStereo} : 0u);
    SoundWorld world(format);
    SoundFileWriter writer(c.bigEndian);
    writer.AddSound(sound);
    MMSoundLoader* loader = world.Load(writer);
    ASSERT_NE(loader, nullptr);
    MMSoundLoader::Layout layout;
    ASSERT_TRUE(loader->GetLayout(0, layout));
    // A sound that fits in its head would pass without testing the streaming. The big-endian PCM
    // case is close: 1500 ms are 264600 bytes against a stream size of 262144.
    ASSERT_FALSE(layout.HoldsAllData()) << "the sound must stream from the file";

    // The reference: the stored bytes decoded in one go.
    const SoundFileWriter::Stored stored = writer.Store(sound);
    auto input = [&] {
        return UUOwned<UUBufferedInput>(ALMake<UUBufferedInputFromMemory>(
            stored.data.data(), static_cast<int32_t>(stored.data.size()), c.bigEndian));
    };
    std::unique_ptr<UUInputStream> decode;
    const int32_t channels = sound.stereo ? 2 : 1;
    // The decoder is picked by coding. Among PCM sounds only big-endian 16-bit words need
    // swapping; single bytes have no order and pass through unchanged.
    if (sound.kind == kMMSoundByteCoded)
        decode.reset(ALMake<UUSoundBytesUncompressFromBufferedInput>(input(), channels));
    else if (sound.kind == kMMSoundTransformCoded)
        decode.reset(ALMake<UUTXC::DecompressFromBufferedInput>(
            input(), sound.rateCode, sound.stereo, static_cast<int32_t>(stored.unpackedSize),
            stored.blockTable.data(), static_cast<int32_t>(stored.blockTable.size()),
            static_cast<int32_t>(stored.data.size())));
    else if (sound.sixteenBit && c.bigEndian)
        decode.reset(ALMake<UUSwapWordsFromBufferedInput>(input()));
    else
        decode.reset(ALMake<UUInputFromBufferedInput>(input()));
    const std::vector<uint8_t> bytes = ReadAll(*decode);
    std::vector<int16_t> expected;
    // Heard returns 16-bit samples, so 8-bit ones are widened: 174 becomes 46 * 256 = 11776, and
    // 128 becomes 0.
    if (sound.sixteenBit)
        expected = AsSamples(bytes);
    else
        for (uint8_t b : bytes)
            expected.push_back(static_cast<int16_t>((b - 128) * 256));
    // Guards the loops below, which would pass without comparing anything if the reference decode
    // came out empty.
    ASSERT_GT(expected.size(), 1000u);

    MMGenericSoundChannel channel(world.group.get());
    channel.Play(SoundWorld::Sound(0, 0), false);
    world.Step();
    const int32_t start = ALGetTime();
    const int32_t duration = loader->GetDuration(0);
    // The limit of 600 ms past the duration makes a channel that never ends fail the next check
    // instead of hanging the test.
    for (int32_t t = 0; t < duration + 600 && channel.IsPlaying(); t += 10)
        world.Step();
    EXPECT_FALSE(channel.IsPlaying());
    const int64_t frames = static_cast<int64_t>(expected.size()) / channels;
    // 2000 frames more than the sound has, so that the silence after its end can be checked too.
    const std::vector<int16_t> heard = world.Heard(start, frames + 2000);
    for (int64_t i = 0; i < frames * channels; ++i)
        ASSERT_EQ(heard[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << "sample " << i;
    // Anything but zero here would be data left in the buffer and played past the sound's last
    // frame.
    for (int64_t i = frames * channels; i < static_cast<int64_t>(heard.size()); ++i)
        ASSERT_EQ(heard[static_cast<size_t>(i)], 0) << "after the end, sample " << i;
}

// Lengths differ because each sound has to outgrow the head kept in memory for its format and
// coding. Shortening one may trip the HoldsAllData check.
INSTANTIATE_TEST_SUITE_P(
    EveryCoding, StreamedCoding,
    ::testing::Values(Coding{"Pcm16", MakeSound(kMMSoundPCM, 1, false, true, 3000), false},
                      Coding{"Pcm16BigEndian", MakeSound(kMMSoundPCM, 2, true, true, 1500), true},
                      Coding{"Pcm8", MakeSound(kMMSoundPCM, 0, false, false, 3000), false},
                      Coding{"ByteCodedMono", MakeSound(kMMSoundByteCoded, 1, false, true, 3000), false},
                      Coding{"ByteCodedStereo", MakeSound(kMMSoundByteCoded, 1, true, true, 2000), true},
                      Coding{"TransformMono", MakeSound(kMMSoundTransformCoded, 1, false, true, 8000), false},
                      Coding{"TransformStereo", MakeSound(kMMSoundTransformCoded, 2, true, true, 4000), true}),
    [](const ::testing::TestParamInfo<Coding>& param) { return std::string(param.param.name); });

} // namespace
