#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SoundTestSupport.h"
#include "mmfw/sound/MMSoundPhysicalChannel.h"
#include "platform/OSSound.h"

namespace {

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundFileWriter writer;
        TestSound sound;
        sound.samples = TestTone(22050, 1, 22050);
        writer.AddSound(sound);
        ASSERT_NE(world.Load(writer), nullptr);
    }
    SoundWorld world{4 | kMMSound16Bit | kMMSoundStereo};
};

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
    std::unique_ptr<OSSoundBuffer> buffer(manager.CreateBuffer(1, 1000));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetFormat().rate, 11025);
    EXPECT_EQ(buffer->GetFormat().bitsPerSample, 8);
    buffer.reset();
    manager.Mute();
    manager.Mute();
    manager.Unmute();
    EXPECT_EQ(manager.GetDevice(), nullptr);
    manager.Unmute();
    EXPECT_NE(manager.GetDevice(), nullptr);
    manager.Detach();
    EXPECT_EQ(manager.GetDevice(), nullptr);
}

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
        delete second;
        second = nullptr;
    }));
    third.SetUpdateCallback(Call([&] { order.push_back(3); }));
    world.manager->Update();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(world.manager->GetChannels().GetCount(), 2);
    first.SetUpdateCallback(nullptr);
}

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

} // namespace
