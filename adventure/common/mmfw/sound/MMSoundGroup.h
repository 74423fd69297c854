#pragma once
// A sound group: the channels of one scene (or of the stage), paused and
// muted together. Pause, Resume, Mute and Unmute are counted per group; the
// first Pause or Mute and the last Resume or Unmute apply to every channel of
// the group.
//
// Stage thread only.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUList.h"
#include "mmfw/sound/MMSoundCount.h"

class MMLogicalSoundChannel;
class MMSoundManager;

class MMSoundGroup : public ALObject {
public:
    // With the manager's pause and mute counts.
    explicit MMSoundGroup(MMSoundManager* manager);
    // Channels still in the group are left without one.
    virtual ~MMSoundGroup();
    MMSoundGroup(const MMSoundGroup&) = delete;
    MMSoundGroup& operator=(const MMSoundGroup&) = delete;

    // Pause, Resume, Mute or Unmute every channel of the group.
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnMute();
    virtual void OnUnmute();

    // A Resume or Unmute without a Pause or Mute does nothing.
    void Pause();
    void Resume();
    void Mute();
    void Unmute();

    int32_t GetPauseCount() const { return pauseCount_.Get(); }
    int32_t GetMuteCount() const { return muteCount_.Get(); }
    bool IsPaused() const { return pauseCount_.Get() > 0; }
    bool IsMuted() const { return muteCount_.Get() > 0; }
    MMSoundManager* GetSoundManager() const { return manager_; }
    const UUList<MMLogicalSoundChannel*>& GetChannels() const { return channels_; }

    // The channels' constructor and destructor.
    void AddChannel(MMLogicalSoundChannel* channel);
    void RemoveChannel(MMLogicalSoundChannel* channel);

private:
    MMSoundManager* manager_;
    UUList<MMLogicalSoundChannel*> channels_;
    MMSoundCount pauseCount_;
    MMSoundCount muteCount_;
};
