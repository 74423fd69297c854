/*
 * Keeps a list of channels and passes pause and mute changes on to them. Pause, Resume, Mute and
 * Unmute go through a counter and call the matching virtual On method just when the state flips,
 * so two Pauses need two Resumes. Channels enter and leave the list through AddChannel and
 * RemoveChannel.
 */
#include "mmfw/sound/MMSoundGroup.h"

#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundManager.h"

// A group made under a manager paused twice starts at 2 and needs two Resumes of its own before
// OnResume runs.
MMSoundGroup::MMSoundGroup(MMSoundManager* manager)
    : manager_(manager),
      pauseCount_(manager != nullptr ? manager->GetPauseCount() : 0),
      muteCount_(manager != nullptr ? manager->GetMuteCount() : 0)
{
}

MMSoundGroup::~MMSoundGroup()
{
    for (MMLogicalSoundChannel* channel : channels_)
        channel->ForgetSoundGroup();
    channels_.Clear();
}

void MMSoundGroup::OnPause()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Pause);
}

void MMSoundGroup::OnResume()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Resume);
}

void MMSoundGroup::OnMute()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Mute);
}

void MMSoundGroup::OnUnmute()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Unmute);
}

void MMSoundGroup::Pause()
{
    if (pauseCount_.Enter())
        OnPause();
}

void MMSoundGroup::Resume()
{
    if (pauseCount_.Leave())
        OnResume();
}

void MMSoundGroup::Mute()
{
    if (muteCount_.Enter())
        OnMute();
}

void MMSoundGroup::Unmute()
{
    if (muteCount_.Leave())
        OnUnmute();
}

void MMSoundGroup::AddChannel(MMLogicalSoundChannel* channel)
{
    channels_.PushBack(channel);
}

void MMSoundGroup::RemoveChannel(MMLogicalSoundChannel* channel)
{
    auto it = channels_.Find(channel);
    if (it != channels_.End())
        channels_.Erase(it);
}
