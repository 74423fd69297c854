#include "mmfw/sound/MMSoundGroup.h"

#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundManager.h"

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
    for (MMLogicalSoundChannel* channel : channels_)
        channel->Pause();
}

void MMSoundGroup::OnResume()
{
    for (MMLogicalSoundChannel* channel : channels_)
        channel->Resume();
}

void MMSoundGroup::OnMute()
{
    for (MMLogicalSoundChannel* channel : channels_)
        channel->Mute();
}

void MMSoundGroup::OnUnmute()
{
    for (MMLogicalSoundChannel* channel : channels_)
        channel->Unmute();
}

void MMSoundGroup::Pause()
{
    if (++pauseCount_ == 1)
        OnPause();
}

void MMSoundGroup::Resume()
{
    if (pauseCount_ <= 0)
        return;
    if (--pauseCount_ == 0)
        OnResume();
}

void MMSoundGroup::Mute()
{
    if (++muteCount_ == 1)
        OnMute();
}

void MMSoundGroup::Unmute()
{
    if (muteCount_ <= 0)
        return;
    if (--muteCount_ == 0)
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
