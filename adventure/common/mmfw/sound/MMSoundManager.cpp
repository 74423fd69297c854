/*
 * Owns the sound device and a list of channels, and applies counted pause and mute changes to
 * every channel in it. The device exists only between OpenDirectSound and CloseDirectSound; muting
 * closes it and unmuting opens it again, and CreateBuffer returns null while it is closed. Update
 * visits the channels in list order and shares updateNext_ with RemoveChannel, so a channel may be
 * removed during the pass.
 */
#include "mmfw/sound/MMSoundManager.h"

#include <atomic>

#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "platform/OSSound.h"

namespace {

std::atomic<uint32_t> gSoundFormat{kMMDefaultSoundFormat};

} // namespace

// An open device keeps its format; the new one is used the next time OpenDirectSound opens a
// device.
void MMSetSoundFormat(uint32_t format)
{
    gSoundFormat.store(format, std::memory_order_release);
}

uint32_t MMGetSoundFormat()
{
    return gSoundFormat.load(std::memory_order_acquire);
}

MMSoundManager::MMSoundManager() = default;

MMSoundManager::~MMSoundManager()
{
    for (MMLogicalSoundChannel* channel : channels_)
        channel->ForgetSoundManager();
    channels_.Clear();
    CloseDirectSound();
}

void MMSoundManager::Update()
{
    // The next node is saved before the call because a channel's Update may remove that channel.
    for (UUUntypedListNode* node = channels_.BeginNode(); node != channels_.EndNode(); node = updateNext_) {
        updateNext_ = node->next_;
        static_cast<UUListNode<MMLogicalSoundChannel*>*>(node)->value->Update();
    }
    updateNext_ = nullptr;
}

void MMSoundManager::OnPause()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Pause);
}

void MMSoundManager::OnResume()
{
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Resume);
}

void MMSoundManager::OnMute()
{
    // The channels are muted while the device still exists; OnUnmute reverses the order so that
    // they can create buffers again.
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Mute);
    CloseDirectSound();
}

void MMSoundManager::OnUnmute()
{
    OpenDirectSound();
    MMApplyToChannels(channels_, &MMLogicalSoundChannel::Unmute);
}

void MMSoundManager::Pause()
{
    if (pauseCount_.Enter())
        OnPause();
}

void MMSoundManager::Resume()
{
    if (pauseCount_.Leave())
        OnResume();
}

void MMSoundManager::Mute()
{
    if (muteCount_.Enter())
        OnMute();
}

void MMSoundManager::Unmute()
{
    if (muteCount_.Leave())
        OnUnmute();
}

void MMSoundManager::OpenDirectSound()
{
    if (device_ != nullptr)
        return;
    device_ = OSOpenSoundDevice();
    // A format the device refuses leaves its own.
    if (device_ != nullptr)
        device_->SetPrimaryFormat(MMSoundPlatformFormat(MMGetSoundFormat()));
}

void MMSoundManager::CloseDirectSound()
{
    delete device_;
    device_ = nullptr;
}

OSSoundBuffer* MMSoundManager::CreateBuffer(uint32_t format, uint32_t bytes)
{
    return device_ != nullptr ? device_->CreateBuffer(MMSoundPlatformFormat(format), bytes) : nullptr;
}

void MMSoundManager::AddChannel(MMLogicalSoundChannel* channel)
{
    channels_.PushBack(channel);
}

void MMSoundManager::RemoveChannel(MMLogicalSoundChannel* channel)
{
    auto it = channels_.Find(channel);
    if (it == channels_.End())
        return;
    // With A, B and C listed, removing B during A's Update moves updateNext_ on to C before B's
    // node is erased.
    if (it.GetNode() == updateNext_)
        updateNext_ = updateNext_->next_;
    channels_.Erase(it);
}
