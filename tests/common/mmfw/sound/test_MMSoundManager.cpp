/*
 * Drives a sound manager through muting, pausing, updating and its own destruction, and watches
 * what becomes of the device and of the channels' physical channels. A channel belongs to a group
 * and a group to a manager, so calls on the manager travel down that chain, and Update is what
 * gives a playing channel its physical channel back. The last test takes the whole path instead: a
 * sound file built in memory is streamed to a real SDL output, whose raw file is then compared
 * with the samples.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

#include "SoundTestSupport.h"
#include "mmfw/sound/MMSoundPhysicalChannel.h"
#include "platform/OSSound.h"
#include "support/platform/ScopedEnvironment.h"

namespace {

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTone(world, 1000); }
    SoundWorld world{4 | kMMSound16Bit | kMMSoundStereo};
};

// The lambdas given to this capture test locals by reference, so a callback must not be called
// once those locals are gone.
UUCallback* Call(std::function<void()> f)
{
    return ALMake<UUFunctionCallback<std::function<void()>>>(std::move(f));
}

TEST_F(ManagerTest, NothingSoundsUntilTheFirstUnmuteAndMuteClosesTheDevice)
{
    MMSoundManager manager;
    EXPECT_EQ(manager.GetMuteCount(), 1);
    EXPECT_EQ(manager.GetDevice(), nullptr);
    EXPECT_EQ(manager.CreateBuffer(2 | kMMSound16Bit, 4096), nullptr);
    manager.Reattach();
    ASSERT_NE(manager.GetDevice(), nullptr);
    // The device's output is the global sound format.
    const OSSoundFormat output = manager.GetDevice()->GetPrimaryFormat();
    EXPECT_EQ(output.rate, 44100);
    EXPECT_EQ(output.channels, 2);
    // A buffer keeps its own format, here 11025 Hz and 8 bits, although the device's output is
    // 44100 Hz stereo. It is released before Mute closes the device it came from.
    std::unique_ptr<OSSoundBuffer> buffer(manager.CreateBuffer(1, 1000));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetFormat().rate, 11025);
    EXPECT_EQ(buffer->GetFormat().bitsPerSample, 8);
    buffer.reset();
    // Mutes are counted: after two of them the first Unmute leaves the device closed, and the
    // second opens it again.
    manager.Mute();
    manager.Mute();
    manager.Unmute();
    EXPECT_EQ(manager.GetDevice(), nullptr);
    manager.Unmute();
    EXPECT_NE(manager.GetDevice(), nullptr);
    manager.Detach();
    EXPECT_EQ(manager.GetDevice(), nullptr);
}

// Pause counts change at once, while the physical channels are looked at after an Update. Mute
// drops the physical channels without waiting for one. Both sounds loop, so neither can run out
// between the steps.
TEST_F(ManagerTest, PauseAndMuteReachEveryChannelOfEveryGroup)
{
    MMSoundGroup second(world.manager.get());
    MMGenericSoundChannel a(world.group.get());
    MMGenericSoundChannel b(&second);
    a.Play(SoundWorld::Sound(0, 0), true);
    b.Play(SoundWorld::Sound(0, 0), true);
    world.Step();
    world.manager->Pause();
    EXPECT_EQ(a.GetPauseCount(), 1);
    EXPECT_EQ(b.GetPauseCount(), 1);
    world.manager->Update();
    EXPECT_TRUE(a.GetPhysicalChannel()->IsPaused());
    world.manager->Resume();
    world.manager->Update();
    EXPECT_FALSE(b.GetPhysicalChannel()->IsPaused());

    world.manager->Mute();
    EXPECT_EQ(a.GetPhysicalChannel(), nullptr);
    EXPECT_EQ(b.GetPhysicalChannel(), nullptr);
    world.manager->Unmute();
    EXPECT_EQ(a.GetMuteCount(), 0);
    world.manager->Update();
    EXPECT_NE(a.GetPhysicalChannel(), nullptr);
    EXPECT_NE(b.GetPhysicalChannel(), nullptr);
}

TEST_F(ManagerTest, UpdateGoesOnWhenAChannelDeletesAnotherOnTheWay)
{
    std::vector<int> order;
    MMGenericSoundChannel first(world.group.get());
    auto* second = ALMake<MMGenericSoundChannel>(world.group.get());
    MMGenericSoundChannel third(world.group.get());
    first.SetUpdateCallback(Call([&] {
        order.push_back(1);
        // The deletion happens while Update is walking the channels, so the walk must neither
        // touch the deleted channel nor lose the third.
        delete second;
        second = nullptr;
    }));
    third.SetUpdateCallback(Call([&] { order.push_back(3); }));
    world.manager->Update();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(world.manager->GetChannels().GetCount(), 2);
    // The callback refers to the local pointer second, which was declared after first and so ends
    // its life before first is destroyed.
    first.SetUpdateCallback(nullptr);
}

// Destroying the manager must cut the channel's link to it and take the physical channel away. A
// later Update of the orphaned channel then has no manager to use and must leave it without a
// physical channel.
TEST_F(ManagerTest, ChannelsOutliveTheirManager)
{
    auto manager = std::make_unique<MMSoundManager>();
    manager->Unmute();
    MMSoundGroup group(manager.get());
    MMGenericSoundChannel channel(&group);
    channel.Play(SoundWorld::Sound(0, 0), false);
    manager->Update();
    EXPECT_NE(channel.GetPhysicalChannel(), nullptr);
    manager.reset();
    EXPECT_EQ(channel.GetSoundManager(), nullptr);
    EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
    channel.Update();
    EXPECT_EQ(channel.GetPhysicalChannel(), nullptr);
}

// A sound of a sound file, played on a channel through SDL's disk driver on
// the real clock, with the streaming thread refilling: the file SDL writes
// holds the sound sample for sample.
TEST(SoundThroughSdl, ASoundFilesSoundIsWhatSdlIsFed)
{
    // The process id keeps test runs that overlap from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("sdl_channel_" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(file);
    std::vector<int16_t> samples;
    {
        // The environment must be set before Unmute opens the device.
        ScopedEnvironment headless("ADVENTURE_HEADLESS", "0");
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment output("SDL_DISKAUDIOFILE", file.c_str());
        AFPulseTaskManager streaming;
        ASSERT_TRUE(streaming.Start());
        MMSetStreamingPulseTaskManager(&streaming);
        // The output has the sound's own rate, width and channel count, so the samples can be
        // compared without any conversion between them.
        MMSetSoundFormat(2 | kMMSound16Bit);
        SoundFileWriter writer(true, 6);
        TestSound sound;
        sound.streaming = 1;
        sound.samples = TestTone(22050 * 2, 1, 22050); // 2 s: streamed from the file
        samples = sound.samples;
        writer.AddSound(sound);
        const std::vector<uint8_t> bytes = writer.Build();
        std::unique_ptr<MMSoundLoader> loader(
            MMOpenSoundLoaderFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "sdl.mma"));
        ASSERT_NE(loader, nullptr);
        {
            MMSoundManager manager;
            manager.Unmute();
            ASSERT_NE(manager.GetDevice(), nullptr);
            if (std::strcmp(manager.GetDevice()->GetOutputName(), "sdl") != 0)
                GTEST_SKIP() << "SDL has no disk audio driver here";
            MMSoundGroup group(&manager);
            MMGenericSoundChannel channel(&group);
            channel.Play(SoundWorld::Sound(6, 0), false);
            manager.Update();
            // The sound lasts 2 s and the loop sleeps for at least 5 s in all, so a channel that
            // never finishes fails the check below instead of hanging the test.
            for (int32_t frame = 0; frame < 500 && channel.IsPlaying(); ++frame) {
                OSSleep(10);
                manager.Update();
            }
            EXPECT_FALSE(channel.IsPlaying());
            manager.Mute();
        }
        streaming.Stop();
        MMSetStreamingPulseTaskManager(nullptr);
        MMSetSoundFormat(kMMDefaultSoundFormat);
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    std::vector<int16_t> heard(bytes.size() / 2);
    std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
    // On the real clock the length of the silence before the sound is not fixed, so the comparison
    // starts at the first non-zero sample.
    const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    // The tone's first sample is its first non-zero one.
    ASSERT_NE(samples[0], 0);
    // std::equal reads as many samples from start as the tone has, so the length must be checked
    // first.
    ASSERT_GE(heard.end() - start, static_cast<std::ptrdiff_t>(samples.size()));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
}

} // namespace
