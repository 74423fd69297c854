/*
 * Turns a logical channel's rate, volume and pan into calls on one platform buffer, and feeds that
 * buffer as a ring when the sound comes from a source. CreateBuffer must succeed before Play has
 * an effect. Streamed playback seeks the source, fills the ring and then hands over to a refill
 * task, whose Pulse chases the play cursor with the write position. When the source ends, Pulse
 * pads with silence until the cursor has passed the last sound byte, then stops the buffer.
 */
#include "mmfw/sound/MMSoundPhysicalChannel.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "mmfw/sound/MMSoundLoader.h"
#include "mmfw/sound/MMSoundManager.h"
#include "mmfw/sound/MMSoundSource.h"
#include "platform/OSSound.h"

// ---------------------------------------------------------------------------
// MMPhysicalSoundChannel

MMPhysicalSoundChannel::MMPhysicalSoundChannel(MMLogicalSoundChannel* logical, uint32_t format)
    : logical_(logical), format_(format)
{
}

MMPhysicalSoundChannel::~MMPhysicalSoundChannel()
{
    Release();
}

int32_t MMPhysicalSoundChannel::VolumeToHundredths(int32_t volume)
{
    if (volume <= 0)
        return OS_SOUND_VOLUME_MIN;
    // Halving the volume costs 1000: 512 gives -1000 and 256 gives -2000. Zero and below returned
    // earlier because log2 has no finite value there; volumes above 1024 are held at 0 below.
    const double level = std::trunc(1000.0 * std::log2(volume / 1024.0));
    if (level < OS_SOUND_VOLUME_MIN)
        return OS_SOUND_VOLUME_MIN;
    return level > 0 ? 0 : static_cast<int32_t>(level);
}

int32_t MMPhysicalSoundChannel::PanToHundredths(int32_t pan)
{
    // The two sides mirror each other: 512 gives p = 0.5 and trunc(584.96) = 584, while -512 gives
    // -584. Full pan, 1024, reaches only 1000.
    const double p = pan / 1024.0;
    double level = 0;
    if (p > 0.0001)
        level = std::trunc(1000.0 * std::log2(1.0 + p));
    else if (p < -0.0001)
        level = std::trunc(-1000.0 * std::log2(1.0 - p));
    if (level < OS_SOUND_PAN_LEFT)
        return OS_SOUND_PAN_LEFT;
    return level > OS_SOUND_PAN_RIGHT ? OS_SOUND_PAN_RIGHT : static_cast<int32_t>(level);
}

uint32_t MMPhysicalSoundChannel::RateToFrequency(uint32_t format, int32_t rate)
{
    // Adding 0.5 before trunc rounds to the nearest hertz: multiple 2 at rate 0x8000 gives
    // 11025.5, so 11025. The range is checked while still a double, since converting an
    // out-of-range value to uint32_t is undefined.
    const double frequency = std::trunc(MMSoundRateMultiple(format) * 11025.0 * rate / 65536.0 + 0.5);
    return frequency <= 0 ? 0 : frequency >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frequency);
}

bool MMPhysicalSoundChannel::MakeBuffer(uint32_t bytes)
{
    MMSoundManager* manager = logical_ != nullptr ? logical_->GetSoundManager() : nullptr;
    ALCriticalSectionLock hold(lock_);
    // An existing buffer is kept, so a repeated call succeeds without making another.
    if (buffer_ == nullptr && manager != nullptr)
        buffer_ = manager->CreateBuffer(format_, bytes);
    hasBuffer_ = buffer_ != nullptr;
    return hasBuffer_;
}

bool MMPhysicalSoundChannel::IsLooping() const
{
    return logical_ != nullptr && logical_->IsPlaying() && logical_->IsLooping();
}

void MMPhysicalSoundChannel::Release()
{
    // Without the lock: a refill task that waits for it is removed here.
    OnRelease();
    // A second Release finds a null buffer and does no harm, which matters because a derived
    // destructor may already have released it.
    ALCriticalSectionLock hold(lock_);
    delete buffer_;
    buffer_ = nullptr;
    hasBuffer_ = false;
}

bool MMPhysicalSoundChannel::IsStopped()
{
    ALCriticalSectionLock hold(lock_);
    // Pause also stops the buffer, so its status alone would make a paused channel look finished.
    return !paused_ && (buffer_ == nullptr || buffer_->GetStatus() == 0);
}

void MMPhysicalSoundChannel::Play(int64_t offset)
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ == nullptr)
        return;
    buffer_->SetCurrentPosition(static_cast<uint32_t>(offset < 0 ? 0 : offset > UINT32_MAX ? UINT32_MAX : offset));
    // Remembered even while paused, because Resume starts the buffer with this value and does not
    // ask the logical channel again.
    looping_ = IsLooping();
    if (!paused_)
        buffer_->Play(looping_);
}

void MMPhysicalSoundChannel::Stop()
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->Stop();
}

void MMPhysicalSoundChannel::Pause()
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->Stop();
    paused_ = true;
}

void MMPhysicalSoundChannel::Resume()
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->Play(looping_);
    paused_ = false;
}

void MMPhysicalSoundChannel::ApplyRate(int32_t rate)
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->SetFrequency(RateToFrequency(format_, rate));
}

void MMPhysicalSoundChannel::ApplyVolume(int32_t volume)
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->SetVolume(VolumeToHundredths(volume));
}

void MMPhysicalSoundChannel::ApplyPan(int32_t pan)
{
    ALCriticalSectionLock hold(lock_);
    if (buffer_ != nullptr)
        buffer_->SetPan(PanToHundredths(pan));
}

// ---------------------------------------------------------------------------
// MMPermanentPhysicalSoundChannel

MMPermanentPhysicalSoundChannel::MMPermanentPhysicalSoundChannel(MMLogicalSoundChannel* logical,
                                                                 MMSoundSource* source)
    : MMPhysicalSoundChannel(logical, source != nullptr ? source->GetFormat() : 0),
      source_(source),
      ringSize_(static_cast<uint32_t>(MMSoundRingSize(GetFormat())))
{
}

bool MMPermanentPhysicalSoundChannel::CreateBuffer()
{
    // MakeBuffer takes the same lock again, so the lock has to be one that its owning thread can
    // re-enter.
    ALCriticalSectionLock hold(GetLock());
    write_ = 0;
    return source_ != nullptr && ringSize_ > 0 && MakeBuffer(ringSize_);
}

// Writes one contiguous stretch and leaves the second region unused, so callers must keep the
// write position plus n within the ring. The position advances by what fill reports, not by n, so
// a short read resumes at the right byte.
template <class Fill>
bool MMPermanentPhysicalSoundChannel::WriteRegion(uint32_t n, Fill fill)
{
    OSSoundBuffer* buffer = GetBuffer();
    void* region = nullptr;
    void* second = nullptr;
    uint32_t bytes = 0;
    uint32_t secondBytes = 0;
    if (buffer == nullptr || !buffer->Lock(write_, n, &region, &bytes, &second, &secondBytes))
        return false;
    const uint32_t written = fill(static_cast<uint8_t*>(region), bytes);
    buffer->Unlock();
    write_ += written;
    // The position wraps to 0 on reaching the end: in a ring of 1000, writing 400 bytes at 600
    // leaves it at 0, ready for the stretch before the play cursor.
    if (write_ >= ringSize_)
        write_ = 0;
    return true;
}

bool MMPermanentPhysicalSoundChannel::Refill(uint32_t upTo, bool wait)
{
    if (upTo <= write_)
        return true;
    // A short or failed read makes the result false, but bytes that did arrive stay counted in the
    // write position.
    const uint32_t n = upTo - write_;
    uint32_t got = 0;
    const bool locked = WriteRegion(n, [&](uint8_t* bytes, uint32_t length) {
        const int32_t read = source_->Read(bytes, static_cast<int32_t>(length), wait);
        got = read > 0 ? static_cast<uint32_t>(read) : 0;
        return got;
    });
    return locked && got == n;
}

void MMPermanentPhysicalSoundChannel::FillWithSilence(uint32_t upTo)
{
    if (upTo <= write_)
        return;
    // 8-bit samples are unsigned with their midpoint at 0x80; 16-bit samples are signed and rest
    // at 0.
    const int silence = (GetFormat() & kMMSound16Bit) != 0 ? 0 : 0x80;
    WriteRegion(upTo - write_, [&](uint8_t* bytes, uint32_t length) {
        std::memset(bytes, silence, length);
        return length;
    });
}

void MMPermanentPhysicalSoundChannel::Play(int64_t)
{
    ALCriticalSectionLock hold(GetLock());
    write_ = 0;
    // Filled before the buffer starts, so the cursor does not run over old bytes. A complete fill
    // wraps the write position back to 0.
    Refill(ringSize_, true);
    MMPhysicalSoundChannel::Play(0);
    fillState_ = kFillStreaming;
}

void MMPermanentPhysicalSoundChannel::Stop()
{
    ALCriticalSectionLock hold(GetLock());
    MMPhysicalSoundChannel::Stop();
    write_ = 0;
    fillState_ = kFillNotStarted;
}

// ---------------------------------------------------------------------------
// MMStreamedPhysicalSoundChannel

int32_t WinMMStreamedPhysicalSoundChannelTask::Pulse()
{
    return channel_->Pulse();
}

MMStreamedPhysicalSoundChannel::MMStreamedPhysicalSoundChannel(MMLogicalSoundChannel* logical,
                                                               MMSoundSource* source)
    : MMPermanentPhysicalSoundChannel(logical, source)
{
}

MMStreamedPhysicalSoundChannel::~MMStreamedPhysicalSoundChannel()
{
    // Must happen here: once the base destructor runs, the virtual OnRelease no longer reaches
    // this class, and the task would outlive the channel it pulses.
    Release();
}

bool MMStreamedPhysicalSoundChannel::CreateBuffer()
{
    return MMGetStreamingPulseTaskManager() != nullptr && MMPermanentPhysicalSoundChannel::CreateBuffer();
}

void MMStreamedPhysicalSoundChannel::RemoveRefillTask()
{
    if (task_ == nullptr)
        return;
    // Waits while the task is being pulsed, so never under the lock.
    if (AFPulseTaskManager* manager = task_->GetManager())
        manager->RemoveTask(task_);
    delete task_;
    task_ = nullptr;
}

void MMStreamedPhysicalSoundChannel::OnRelease()
{
    RemoveRefillTask();
}

// Relies on Seek returning the position it reached. With a source of 100 bytes and offset 250, the
// first Seek reaches 100, leaving 150; that is reduced to 149 % 100 + 1 = 50, and the second Seek
// lands there. An exact multiple such as 300 ends at 100, the source's end, not at 0.
void MMStreamedPhysicalSoundChannel::SeekSource(int64_t offset)
{
    MMSoundSource* source = GetSource();
    int64_t remaining = offset;
    for (;;) {
        const int32_t wanted = static_cast<int32_t>(remaining > INT32_MAX ? INT32_MAX : remaining);
        const int32_t reached = source->Seek(wanted);
        // Reached; or a source that cannot move (empty) or stops short of
        // the offset without being at its end (whole samples only).
        if (reached >= remaining || reached <= 0 || !source->AtEnd())
            return;
        remaining -= reached;
        // Past the end: the rest wraps around, whole rounds at once.
        if (remaining > reached)
            remaining = (remaining - 1) % reached + 1;
    }
}

void MMStreamedPhysicalSoundChannel::Play(int64_t offset)
{
    // The old task goes before the lock is taken: its pulse may be waiting
    // for the lock, and removing it waits for the pulse.
    RemoveRefillTask();
    AFPulseTaskManager* manager = MMGetStreamingPulseTaskManager();
    ALCriticalSectionLock hold(GetLock());
    if (GetSource() == nullptr || GetBuffer() == nullptr)
        return;
    SeekSource(offset);
    // The offset is already spent on the source, so the ring starts at 0. This also sets the
    // streaming state before the task exists; a pulse that saw the not-started state would end its
    // task.
    MMPermanentPhysicalSoundChannel::Play(0);
    if (manager != nullptr) {
        task_ = ALMake<WinMMStreamedPhysicalSoundChannelTask>(this);
        manager->AddTask(task_);
    }
}

// Moves through streaming, source ended and draining, and may pass through several of them in one
// call. The result is the delay before the next pulse, or kAFPulseNever once the ring is stopped.
int32_t MMStreamedPhysicalSoundChannel::Pulse()
{
    ALCriticalSectionLock hold(GetLock());
    OSSoundBuffer* buffer = GetBuffer();
    MMSoundSource* source = GetSource();
    // A ring that is not playing waits for the next Play, which brings a new
    // task.
    if (buffer == nullptr || source == nullptr || GetFillState() == kFillNotStarted)
        return kAFPulseNever;
    uint32_t play = 0;
    if (!buffer->GetCurrentPosition(&play, nullptr))
        return kRefillInterval;
    const uint32_t ring = GetRingSize();

    if (GetFillState() == kFillStreaming) {
        const uint32_t write = GetWritePosition();
        // With the cursor behind the write position, the free space is in two parts. In a ring of
        // 1000 with play 300 and write 800, the first Refill covers 800 to 1000 and wraps, the
        // second 0 to 300. The second runs only if the first was complete, or the sound would have
        // a gap. Equal positions count as a full ring.
        if (play < write) {
            if (Refill(ring, false) && play > 0 && !source->AtEnd())
                Refill(play, false);
        } else if (play > write) {
            Refill(play, false);
        }
        if (!source->AtEnd())
            return kRefillInterval;
        if (GetLogicalChannel() != nullptr && GetLogicalChannel()->IsPlaying() &&
            GetLogicalChannel()->IsLooping()) {
            // The write position stays put, so the sound's start follows its last byte directly.
            // Returning 0 asks for a pulse at once to fill the remaining space.
            source->Seek(0);
            // An empty source ends rather than asking for the next pulse at
            // once for ever.
            if (!source->AtEnd())
                return 0;
        }
        // Recorded before silence moves the write position on; draining compares the cursor with
        // this point.
        SetEndPosition(GetWritePosition());
        SetFillState(kFillSourceEnded);
    }

    if (GetFillState() == kFillSourceEnded) {
        // The cursor has yet to reach the sound's end, or has come round the ring. Say ring 1000,
        // end 300, play 100: silence covers 300 to 1000, then 0 to 100, and the channel drains
        // until play exceeds 300.
        if (play < GetWritePosition()) {
            FillWithSilence(ring);
            FillWithSilence(play);
            SetFillState(kFillDraining);
        } else {
            // The cursor is still ahead in the ring, with unplayed sound between it and the ring's
            // end, so only the stretch already played is silenced.
            FillWithSilence(play);
            return kRefillInterval;
        }
    }

    // Draining: the cursor has passed the last byte of the sound, or has
    // come round the ring's end.
    if (play > GetEndPosition() || play < GetWritePosition()) {
        // The buffer loops, so it would repeat the ring for ever unless stopped here. The task
        // object remains until the next Play or Release deletes it.
        buffer->Stop();
        SetFillState(kFillNotStarted);
        SetWritePosition(0);
        return kAFPulseNever;
    }
    FillWithSilence(play);
    return kRefillInterval;
}
