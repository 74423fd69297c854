#pragma once
// Logical sound channels: what everything that plays a sound holds. A
// channel says what to play and whether to loop, and keeps the playing
// position (in milliseconds of the ALGetTime clock), volume, pan, rate and
// counted pause and mute states. Its physical channel exists only while it
// plays unmuted, and can be dropped and made again at any time without the
// channel losing its place. Play requests and state changes take effect in
// Update, which the sound manager runs once per frame.
//
// Stage thread only; the physical channels lock themselves.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUCallback.h"
#include "foundation/uu/UUList.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/resource/MMResourceID.h"
#include "mmfw/task/MMTaskCallback.h"
#include "mmfw/sound/MMSoundCount.h"
#include "mmfw/sound/MMSoundSource.h"

class MMPhysicalSoundChannel;
class MMResourceReference;
class MMSoundGroup;
class MMSoundManager;

class MMLogicalSoundChannel : public ALObject {
public:
    enum PauseState : int32_t {
        kRunning = 0,
        kPausedWithChannel = 1,    // its physical channel paused
        kPausedWithoutChannel = 2, // the position frozen, no physical channel
    };
    static constexpr int32_t kFullVolume = 1024;
    static constexpr int32_t kNormalRate = 0x10000;

    // Joins the group's and its manager's lists, with the group's pause and
    // mute counts.
    explicit MMLogicalSoundChannel(MMSoundGroup* group);
    // Drops the physical channel and leaves both lists.
    virtual ~MMLogicalSoundChannel();
    MMLogicalSoundChannel(const MMLogicalSoundChannel&) = delete;
    MMLogicalSoundChannel& operator=(const MMLogicalSoundChannel&) = delete;

    // Run before deletion: stops.
    virtual void Detach() { Stop(); }
    // The pause count is applied in Update.
    virtual void OnPause() {}
    virtual void OnResume() {}
    // Drops the physical channel.
    virtual void OnMute();
    // Update makes the physical channel again.
    virtual void OnUnmute() {}
    virtual void OnStart() {}
    // A new physical channel (owned by the caller), or null.
    virtual MMPhysicalSoundChannel* CreatePhysicalChannel() = 0;
    // Never while looping; with a physical channel, when it has stopped by
    // itself; without one, when the position is past the end.
    virtual bool HasFinished();
    // Not playing, no loop, position 0.
    virtual void Reset();
    virtual bool IsPastEnd() = 0;

    // Asks to play from the start at the next Update.
    void PlayFromStart(bool loop);
    // When playing: stops the physical channel and resets. The pending
    // request is cleared in any case.
    void Stop();
    // Milliseconds: 0 when not playing, the frozen position while paused.
    int32_t GetPosition() const;
    // Posted (as an immediate task of its group) when a sound ends by itself.
    void SetCompletionCallback(const MMTaskCallback& callback) { completion_ = callback; }
    // Called at the end of every Update; owned (null: none).
    void SetUpdateCallback(UUCallback* callback);

    // Counted: only the first Pause and Mute and the last Resume and Unmute
    // act; a Resume or Unmute without a Pause or Mute does nothing.
    void Pause();
    void Resume();
    void Mute();
    void Unmute();

    // Once per frame (the sound manager's Update).
    void Update();

    bool IsPlaying() const { return playing_; }
    bool IsLooping() const { return looping_; }
    bool HasRequest() const { return requested_; }
    int32_t GetPauseState() const { return pauseState_; }
    int32_t GetPauseCount() const { return pauseCount_.Get(); }
    int32_t GetMuteCount() const { return muteCount_.Get(); }
    int32_t GetVolume() const { return volume_; }
    int32_t GetPan() const { return pan_; }
    int32_t GetRate() const { return rate_; }
    MMPhysicalSoundChannel* GetPhysicalChannel() const { return physical_; }
    MMSoundGroup* GetSoundGroup() const { return group_; }
    MMSoundManager* GetSoundManager() const { return manager_; }

    // When the group or the manager goes before the channel.
    void ForgetSoundGroup() { group_ = nullptr; }
    void ForgetSoundManager();

protected:
    // Takes a new physical channel (null drops the current one): it is kept
    // only when it has its buffer or can make it now; volume, pan and rate
    // are applied to it.
    void SetPhysicalChannel(MMPhysicalSoundChannel* channel);
    // Brings the pause state in line with the pause count.
    void ApplyPauseState();
    // Moves to a position in ms: the physical channel plays from its byte
    // offset.
    void Seek(int32_t ms);

private:
    // Current play state.
    bool playing_ = false;
    bool looping_ = false;
    // While running: the clock time of position 0; while paused: the
    // position.
    int32_t time_ = 0;
    // Pending request.
    bool requested_ = false;
    bool requestLoop_ = false;
    int32_t requestStart_ = 0;

    MMPhysicalSoundChannel* physical_ = nullptr;
    int32_t pauseState_ = kRunning;
    int32_t volume_ = kFullVolume;
    int32_t pan_ = 0;
    int32_t rate_ = kNormalRate;
    MMSoundGroup* group_;
    MMSoundManager* manager_;
    UUCallback* update_ = nullptr;
    MMTaskCallback completion_;
    MMSoundCount pauseCount_;
    MMSoundCount muteCount_;
};

// Runs an operation (Pause, Resume, Mute, Unmute) on every channel of a list.
void MMApplyToChannels(const UUList<MMLogicalSoundChannel*>& channels, void (MMLogicalSoundChannel::*operation)());

// Plays any sound of the sound files.
class MMGenericSoundChannel : public MMLogicalSoundChannel {
public:
    static constexpr int32_t kRingMilliseconds = 1500;

    explicit MMGenericSoundChannel(MMSoundGroup* group);
    // The physical channel goes before the source it reads.
    ~MMGenericSoundChannel() override;

    // Asks to play the sound from its start at the next Update; an empty
    // reference asks for nothing.
    void Play(const MMResourceReference& sound, bool loop);

    // A streamed physical channel over a new source of the sound.
    MMPhysicalSoundChannel* CreatePhysicalChannel() override;
    bool IsPastEnd() override { return GetPosition() >= duration_; }
    // Also drops the physical channel and deletes the source.
    void Reset() override;

    MMResourceID GetSoundID() const { return soundID_; }
    int32_t GetDuration() const { return duration_; }
    MMSoundSource* GetSource() const { return source_.Get(); }

private:
    MMResourceID soundID_ = kMMNoResource;
    int32_t duration_ = 0;
    UUOwned<MMSoundSource> source_;
};

// A channel bound to a source it is given (a film's sound track); a
// derived channel makes its physical channel.
class MMPermanentSoundChannel : public MMLogicalSoundChannel {
public:
    // The source is not owned.
    MMPermanentSoundChannel(MMSoundGroup* group, MMSoundSource* source);
    ~MMPermanentSoundChannel() override;

    bool IsPastEnd() override { return source_ == nullptr || source_->AtEnd(); }
    MMSoundSource* GetSource() const { return source_; }

private:
    MMSoundSource* source_;
};
