/*
 * Checks how pauses and mutes pass from the sound manager to its groups and from a group to its
 * channels. The tests read the counts right after each call, since these change at once, but take
 * a step before expecting a lost buffer to return. Every test gets a fresh world with a one-second
 * sound.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SoundTestSupport.h"

namespace {

class GroupTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTone(world, 1000); }
    SoundWorld world;
};

TEST_F(GroupTest, PauseAndMuteAreCountedAndReachOnlyTheGroupsChannels)
{
    MMSoundGroup other(world.manager.get());
    MMGenericSoundChannel mine(world.group.get());
    MMGenericSoundChannel theirs(&other);
    EXPECT_EQ(world.group->GetChannels().GetCount(), 1);
    mine.Play(SoundWorld::Sound(0, 0), true);
    theirs.Play(SoundWorld::Sound(0, 0), true);
    world.Step();

    world.group->Pause();
    world.group->Pause();
    // The group counts both pauses, but its channel is paused once and released only when the
    // group's own count returns to zero.
    EXPECT_EQ(mine.GetPauseCount(), 1);
    world.group->Resume();
    EXPECT_TRUE(world.group->IsPaused());
    EXPECT_EQ(mine.GetPauseCount(), 1);
    EXPECT_EQ(theirs.GetPauseCount(), 0);
    world.group->Resume();
    EXPECT_EQ(mine.GetPauseCount(), 0);
    // A Resume without a Pause does nothing.
    world.group->Resume();
    EXPECT_EQ(world.group->GetPauseCount(), 0);
    // Had the surplus Resume taken the count to -1, this Pause would only bring it back to zero
    // and the channel would play on.
    world.group->Pause();
    EXPECT_EQ(mine.GetPauseCount(), 1);
    world.group->Resume();

    world.group->Mute();
    EXPECT_EQ(mine.GetMuteCount(), 1);
    EXPECT_EQ(mine.GetPhysicalChannel(), nullptr);
    EXPECT_NE(theirs.GetPhysicalChannel(), nullptr);
    world.group->Mute();
    world.group->Unmute();
    world.Step();
    // One of two mutes is still in force, so the step must not rebuild the buffer.
    EXPECT_EQ(mine.GetPhysicalChannel(), nullptr);
    world.group->Unmute();
    world.group->Unmute();
    EXPECT_EQ(mine.GetMuteCount(), 0);
    world.Step();
    EXPECT_NE(mine.GetPhysicalChannel(), nullptr);
}

TEST_F(GroupTest, NewChannelsAndGroupsTakeTheCountsOfWhatTheyJoin)
{
    world.manager->Pause();
    MMSoundGroup paused(world.manager.get());
    EXPECT_EQ(paused.GetPauseCount(), 1);
    EXPECT_EQ(paused.GetMuteCount(), 0);
    world.manager->Resume();
    paused.Mute();
    MMGenericSoundChannel channel(&paused);
    EXPECT_EQ(channel.GetPauseCount(), 1);
    EXPECT_EQ(channel.GetMuteCount(), 1);
    EXPECT_EQ(channel.GetSoundManager(), world.manager.get());
}

TEST_F(GroupTest, AChannelOutlivesItsGroup)
{
    auto group = std::make_unique<MMSoundGroup>(world.manager.get());
    MMGenericSoundChannel channel(group.get());
    channel.Play(SoundWorld::Sound(0, 0), false);
    world.Step();
    group.reset();
    // The group detaches its channels as it goes, leaving them no dangling pointer.
    EXPECT_EQ(channel.GetSoundGroup(), nullptr);
    world.RunFor(100);
    EXPECT_TRUE(channel.IsPlaying());
}

} // namespace
