#pragma once
// The sound manager: the stage's one connection to the sound device. It
// keeps every logical channel, applies global pause and mute, and updates
// every channel once per frame. The device is open only while sound is
// unmuted; the mute count starts at 1, so nothing sounds until the stage's
// start-up unmutes.
//
// What the stage calls: Update once per frame (from its frame's end), Unmute
// at start-up and Mute at shut-down, Pause and Resume with the stage's own
// pause. Sound groups are made over the manager (MMSoundGroup).
//
// Stage thread only.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUList.h"
#include "mmfw/sound/MMSoundCount.h"

class MMLogicalSoundChannel;
class OSSoundBuffer;
class OSSoundDevice;

class MMSoundManager : public ALObject {
public:
    MMSoundManager();
    // Closes the device; channels still listed are left without a manager.
    virtual ~MMSoundManager();
    MMSoundManager(const MMSoundManager&) = delete;
    MMSoundManager& operator=(const MMSoundManager&) = delete;

    // Every channel's Update, in list order.
    virtual void Update();
    // Mute and Unmute.
    virtual void Detach() { Mute(); }
    virtual void Reattach() { Unmute(); }
    // Pause or Resume every channel.
    virtual void OnPause();
    virtual void OnResume();
    // Mutes every channel (dropping its physical channel), then closes the
    // device.
    virtual void OnMute();
    // Opens the device, then unmutes every channel.
    virtual void OnUnmute();

    // Counted; a Resume or Unmute without a Pause or Mute does nothing.
    void Pause();
    void Resume();
    void Mute();
    void Unmute();

    // A buffer of bytes in a format word's format, or null without a device.
    OSSoundBuffer* CreateBuffer(uint32_t format, uint32_t bytes);

    int32_t GetPauseCount() const { return pauseCount_.Get(); }
    int32_t GetMuteCount() const { return muteCount_.Get(); }
    OSSoundDevice* GetDevice() const { return device_; }
    const UUList<MMLogicalSoundChannel*>& GetChannels() const { return channels_; }

    // The channels' constructor and destructor.
    void AddChannel(MMLogicalSoundChannel* channel);
    void RemoveChannel(MMLogicalSoundChannel* channel);

protected:
    // Opens the device in the global sound format.
    void OpenDirectSound();
    void CloseDirectSound();

private:
    UUList<MMLogicalSoundChannel*> channels_;
    MMSoundCount pauseCount_;
    MMSoundCount muteCount_{1};
    OSSoundDevice* device_ = nullptr;
    // The channel an Update runs next (a channel removed meanwhile moves it on).
    UUUntypedListNode* updateNext_ = nullptr;
};

// The format of the device's output (a sound format word): 22050 Hz, 16-bit,
// mono until the program sets its own before any stage exists.
void MMSetSoundFormat(uint32_t format);
uint32_t MMGetSoundFormat();
