/*
 * Keeps each sound's place by the clock, so that the physical channel can come and go underneath
 * it. PlayFromStart, Pause and Resume only record what is wanted, and Update carries it out; Stop
 * and Mute act at once. Update ends finished sounds, starts requested ones and replaces a missing
 * physical channel, using Seek to line it up with the clock. time_ changes its meaning with
 * pauseState_, so the two must change together, as they do in ApplyPauseState. Derived channels
 * supply the physical channel and decide when the sound is past its end.
 */
#include "mmfw/sound/MMSoundChannel.h"

#include "foundation/al/ALTime.h"
#include "mmfw/resource/MMResourceReference.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "mmfw/sound/MMSoundGroup.h"
#include "mmfw/sound/MMSoundManager.h"
#include "mmfw/sound/MMSoundPhysicalChannel.h"

// ---------------------------------------------------------------------------
// MMLogicalSoundChannel

MMLogicalSoundChannel::MMLogicalSoundChannel(MMSoundGroup* group)
    : group_(group), manager_(group != nullptr ? group->GetSoundManager() : nullptr)
{
    // A channel that joins a paused or muted group starts with the same counts and so is held back
    // like the others.
    if (group_ != nullptr) {
        pauseCount_ = MMSoundCount(group_->GetPauseCount());
        muteCount_ = MMSoundCount(group_->GetMuteCount());
        group_->AddChannel(this);
    }
    if (manager_ != nullptr)
        manager_->AddChannel(this);
}

MMLogicalSoundChannel::~MMLogicalSoundChannel()
{
    SetPhysicalChannel(nullptr);
    if (group_ != nullptr)
        group_->RemoveChannel(this);
    if (manager_ != nullptr)
        manager_->RemoveChannel(this);
    completion_ = MMTaskCallback();
    delete update_;
}

void MMLogicalSoundChannel::ForgetSoundManager()
{
    // Its buffers come from the manager's device.
    SetPhysicalChannel(nullptr);
    manager_ = nullptr;
}

void MMLogicalSoundChannel::SetUpdateCallback(UUCallback* callback)
{
    // Setting the same callback again must not delete the one being kept.
    if (callback == update_)
        return;
    delete update_;
    update_ = callback;
}

void MMLogicalSoundChannel::OnMute()
{
    SetPhysicalChannel(nullptr);
}

bool MMLogicalSoundChannel::HasFinished()
{
    if (looping_)
        return false;
    if (physical_ != nullptr)
        return physical_->IsStopped();
    return IsPastEnd();
}

// The pending request is left alone: Update calls this to end the old sound and then starts the
// requested one.
void MMLogicalSoundChannel::Reset()
{
    playing_ = false;
    looping_ = false;
    time_ = 0;
}

void MMLogicalSoundChannel::PlayFromStart(bool loop)
{
    requested_ = true;
    requestLoop_ = loop;
    requestStart_ = 0;
}

// Acts without waiting for Update and posts no completion, since the sound did not end by itself.
void MMLogicalSoundChannel::Stop()
{
    if (playing_) {
        if (physical_ != nullptr)
            physical_->Stop();
        Reset();
    }
    requested_ = false;
}

int32_t MMLogicalSoundChannel::GetPosition() const
{
    if (!playing_)
        return 0;
    if (pauseState_ != kRunning)
        return time_;
    // With time_ at 5000 and the clock at 7300, the position is 2300 ms.
    return ALTimeDifference(ALGetTime(), time_);
}

void MMLogicalSoundChannel::Pause()
{
    if (pauseCount_.Enter())
        OnPause();
}

void MMLogicalSoundChannel::Resume()
{
    if (pauseCount_.Leave())
        OnResume();
}

void MMLogicalSoundChannel::Mute()
{
    if (muteCount_.Enter())
        OnMute();
}

void MMLogicalSoundChannel::Unmute()
{
    if (muteCount_.Leave())
        OnUnmute();
}

void MMApplyToChannels(const UUList<MMLogicalSoundChannel*>& channels, void (MMLogicalSoundChannel::*operation)())
{
    for (MMLogicalSoundChannel* channel : channels)
        (channel->*operation)();
}

void MMLogicalSoundChannel::Update()
{
    if (playing_) {
        if (HasFinished()) {
            Reset();
            completion_.Post();
        }
        // playing_ is tested again because a sound that has just finished was reset above. A sound
        // cut off by a new request posts no completion.
        if (playing_ && requested_) {
            if (physical_ != nullptr)
                physical_->Stop();
            Reset();
        }
    }
    if (requested_) {
        playing_ = true;
        looping_ = requestLoop_;
        // The request is copied and cleared before OnStart, so a new request made in there
        // survives until the next Update.
        const int32_t start = requestStart_;
        requested_ = false;
        OnStart();
        if (physical_ == nullptr && muteCount_.Get() == 0)
            SetPhysicalChannel(CreatePhysicalChannel());
        Seek(start);
    } else if (playing_) {
        // Reached after an unmute, or when no channel could be made before; in that case each
        // Update tries again.
        if (physical_ == nullptr && muteCount_.Get() == 0) {
            // The sound resumes where it would be now.
            SetPhysicalChannel(CreatePhysicalChannel());
            Seek(GetPosition());
        } else {
            // Muted too, the position stops while paused.
            ApplyPauseState();
        }
    }
    if (update_ != nullptr)
        update_->Call();
}

void MMLogicalSoundChannel::SetPhysicalChannel(MMPhysicalSoundChannel* channel)
{
    if (physical_ != nullptr) {
        MMPhysicalSoundChannel* old = physical_;
        // The pointer is cleared before Release, so the member never names a channel that is being
        // taken down.
        physical_ = nullptr;
        old->Release();
        delete old;
        // What was paused stays paused, now without a channel.
        if (pauseState_ == kPausedWithChannel)
            pauseState_ = kPausedWithoutChannel;
    }
    if (channel == nullptr)
        return;
    // The channel was handed over, so it is deleted here when it gets no buffer. The sound then
    // runs on by the clock alone.
    if (!channel->HasBuffer() && !channel->CreateBuffer()) {
        delete channel;
        return;
    }
    physical_ = channel;
    physical_->ApplyVolume(volume_);
    physical_->ApplyPan(pan_);
    physical_->ApplyRate(rate_);
    // A channel made while paused starts paused.
    ApplyPauseState();
}

// Pausing and resuming use the same subtraction. With time_ at 5000, a pause at clock 7300 stores
// position 2300; a resume at 9000 stores 6700, from which GetPosition again gives 2300. A running
// sound that has a physical channel passes through both paused states in one call.
void MMLogicalSoundChannel::ApplyPauseState()
{
    const int32_t now = ALGetTime();
    if (pauseCount_.Get() > 0) {
        if (pauseState_ == kRunning) {
            time_ = ALTimeDifference(now, time_);
            pauseState_ = kPausedWithoutChannel;
        }
        if (pauseState_ == kPausedWithoutChannel && physical_ != nullptr) {
            physical_->Pause();
            pauseState_ = kPausedWithChannel;
        }
        return;
    }
    if (pauseState_ == kRunning)
        return;
    if (pauseState_ == kPausedWithChannel && physical_ != nullptr)
        physical_->Resume();
    time_ = ALTimeDifference(now, time_);
    pauseState_ = kRunning;
}

void MMLogicalSoundChannel::Seek(int32_t ms)
{
    // The pause state must be settled first, as it decides what time_ means below. For 2300 ms at
    // clock 9000, a running channel stores 6700 and a paused one 2300.
    ApplyPauseState();
    if (physical_ != nullptr)
        physical_->Play(MMSoundByteOffset(physical_->GetFormat(), ms));
    time_ = pauseState_ == kRunning ? ALTimeDifference(ALGetTime(), ms) : ms;
}

// ---------------------------------------------------------------------------
// MMGenericSoundChannel

MMGenericSoundChannel::MMGenericSoundChannel(MMSoundGroup* group) : MMLogicalSoundChannel(group) {}

MMGenericSoundChannel::~MMGenericSoundChannel()
{
    // Left to the base destructor this would come too late, because source_ is destroyed before
    // that runs.
    SetPhysicalChannel(nullptr);
    source_.Reset();
}

void MMGenericSoundChannel::Play(const MMResourceReference& sound, bool loop)
{
    soundID_ = sound.GetSoundID();
    if (sound.IsEmpty()) {
        duration_ = 0;
        return;
    }
    // IsPastEnd measures the position against this, which lets a muted sound end on time without a
    // physical channel.
    duration_ = sound.GetSoundDuration();
    PlayFromStart(loop);
}

// Update calls this only while there is no physical channel, so nothing is still reading the
// source deleted here. source_ keeps ownership of the new one.
MMPhysicalSoundChannel* MMGenericSoundChannel::CreatePhysicalChannel()
{
    // The old source goes first: a sound that streams has one stream at a
    // time.
    source_.Reset();
    MMResourceReference sound;
    sound.SetSound(soundID_);
    MMSoundSource* source = sound.OpenSoundSource();
    if (source == nullptr)
        return nullptr;
    source_.Reset(source);
    return ALMake<MMStreamedPhysicalSoundChannel>(this, source);
}

void MMGenericSoundChannel::Reset()
{
    MMLogicalSoundChannel::Reset();
    // The base class would keep the physical channel for the next sound, but here it is tied to
    // the source of the old one, so both go, reader first.
    SetPhysicalChannel(nullptr);
    source_.Reset();
}

// ---------------------------------------------------------------------------
// MMPermanentSoundChannel

MMPermanentSoundChannel::MMPermanentSoundChannel(MMSoundGroup* group, MMSoundSource* source)
    : MMLogicalSoundChannel(group), source_(source)
{
}

MMPermanentSoundChannel::~MMPermanentSoundChannel()
{
    // Only the physical channel is dropped; the source stays with its owner.
    SetPhysicalChannel(nullptr);
}
