/*
 * Sums the playing buffers into 16-bit output, chunk by chunk. Buffers at the output rate are
 * added straight into sum_; the others are gathered by frequency, resampled by soxr and then
 * added. When the clock drives the mixer, CatchUpLocked turns the time since the last reading into
 * frames and mixes them for the sink or just moves the cursors. One mutex per mixer guards it and
 * its buffers; methods ending in Locked expect it to be held, and a buffer's public methods take
 * it through Access, which catches up first.
 */
#include "platform/internal/OSSoundMixer.h"

#include <soxr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/OSClock.h"
#include "platform/headless/OSHeadlessSound.h"

namespace {

int16_t Saturate(int32_t v)
{
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// Q15 gains: 32768 passes a sample unchanged.
int32_t Scale(int32_t sample, int32_t gain)
{
    // The largest product, -32768 * 32768, is -2^30 and still fits an int32_t. A gain of 16384
    // halves: 1000 becomes 500.
    return (sample * gain) >> 15;
}

// Adds n frames of in (inChannels) into sum (outChannels) at the gains of
// the left, right and only channel: scale(sample, gain) for each sample, the
// two sides at half level into one.
template <class T, class Gain, class ScaleFunction>
void AddFrames(T* __restrict sum, const int16_t* __restrict in, int32_t n, int32_t inChannels, int32_t outChannels,
               Gain left, Gain right, Gain mono, ScaleFunction scale)
{
    if (outChannels == 2) {
        if (inChannels == 1) {
            for (int32_t i = 0; i < n; ++i) {
                sum[2 * i] += scale(in[i], left);
                sum[2 * i + 1] += scale(in[i], right);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                sum[2 * i] += scale(in[2 * i], left);
                sum[2 * i + 1] += scale(in[2 * i + 1], right);
            }
        }
    } else if (inChannels == 1) {
        for (int32_t i = 0; i < n; ++i)
            sum[i] += scale(in[i], mono);
    } else {
        // Each side is scaled before the halving, so a pan still changes the balance of a stereo
        // sound in mono output: 1000 and 3000 at full gain give 2000.
        for (int32_t i = 0; i < n; ++i)
            sum[i] += (scale(in[2 * i], left) + scale(in[2 * i + 1], right)) / 2;
    }
}

} // namespace

bool OSSoundFormat::IsValid() const
{
    // A valid format has a frame of 1, 2 or 4 bytes, which the divisions by the frame size in the
    // buffers rely on.
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           rate >= static_cast<int32_t>(OS_SOUND_FREQUENCY_MIN) && rate <= static_cast<int32_t>(OS_SOUND_FREQUENCY_MAX);
}

int32_t OSSoundGainQ15(int32_t hundredths)
{
    if (hundredths >= 0)
        return 32768;
    if (hundredths <= OS_SOUND_VOLUME_MIN)
        return 0;
    // An amplitude changes by a factor of ten every 20 dB, hence 2000 hundredths: -600 gives 32768
    // * 0.50119, rounded to 16423.
    return static_cast<int32_t>(std::lround(32768.0 * std::pow(10.0, hundredths / 2000.0)));
}

// Volume -600 with pan 1000 leaves the right side at -600 and puts the left at -1600. The sum may
// fall below OS_SOUND_VOLUME_MIN, down to -20000; OSSoundGainQ15 turns that into 0.
void OSSoundChannelGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right)
{
    // A pan to one side takes its level off the other side.
    *left = OSSoundGainQ15(volume - (pan > 0 ? pan : 0));
    *right = OSSoundGainQ15(volume + (pan < 0 ? pan : 0));
}

// ---------------------------------------------------------------------------
// The mixer

OSSoundMixer::OSSoundMixer()
{
    output_ = {22050, 2, 16};
    // Room for a full stereo chunk, so neither vector has to grow while mixing.
    sum_.reserve(kChunkFrames * 2);
    chunk_.reserve(kChunkFrames * 2);
}

OSSoundMixer::~OSSoundMixer()
{
    // No lock is needed: each buffer holds a shared_ptr to the mixer and removes itself before
    // letting go, so no buffer is left in the list by now.
    DropGroupsLocked();
}

void OSSoundMixer::Mix(int16_t* out, int32_t frames)
{
    std::lock_guard<std::mutex> hold(mutex_);
    MixLocked(out, frames);
}

// The sum stays in 32 bits and is saturated only once all buffers are in. Samples of 30000, 30000
// and -30000 therefore give 30000; clipping after each addition would give 2767.
void OSSoundMixer::MixLocked(int16_t* out, int32_t frames)
{
    const int32_t channels = output_.channels;
    const uint32_t rate = static_cast<uint32_t>(output_.rate);
    while (frames > 0) {
        const int32_t n = frames < kChunkFrames ? frames : kChunkFrames;
        const std::size_t values = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
        sum_.assign(values, 0);
        for (OSSoundMixerBuffer* buffer : buffers_)
            if (buffer->IsPlayingLocked() && buffer->GetFrequencyLocked() == rate)
                buffer->MixDirectLocked(sum_.data(), n, output_);
        MixGroupsLocked(n);
        for (std::size_t i = 0; i < values; ++i)
            out[i] = Saturate(sum_[i]);
        out += values;
        frames -= n;
    }
}

// The pointer is good only until groups_ gains or loses an entry.
OSSoundMixer::Group* OSSoundMixer::FindGroupLocked(uint32_t frequency)
{
    for (Group& group : groups_)
        if (group.frequency == frequency)
            return &group;
    return nullptr;
}

void OSSoundMixer::DropGroupsLocked()
{
    for (Group& group : groups_)
        soxr_delete(group.resampler);
    groups_.clear();
}

// Buffers of one frequency share a group and its resampler, so the cost of resampling grows with
// the number of different frequencies, not of buffers. The playing marks are rebuilt for each
// chunk, because buffers can stop or change frequency between chunks.
void OSSoundMixer::MixGroupsLocked(int32_t frames)
{
    const uint32_t rate = static_cast<uint32_t>(output_.rate);
    for (Group& group : groups_)
        group.playing = false;
    for (OSSoundMixerBuffer* buffer : buffers_) {
        if (!buffer->IsPlayingLocked() || buffer->GetFrequencyLocked() == rate)
            continue;
        Group* group = FindGroupLocked(buffer->GetFrequencyLocked());
        if (group == nullptr) {
            // 16-bit quality with the shortest delay: the sounds are at most
            // 44100 Hz, and a longer delay lets speech lag its pictures.
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
            soxr_error_t error = nullptr;
            soxr_t resampler = soxr_create(buffer->GetFrequencyLocked(), rate,
                                           static_cast<unsigned>(output_.channels), &error, &io, &quality, nullptr);
            if (error != nullptr) {
                // Nothing to convert with: the buffer plays on as silence.
                soxr_delete(resampler);
                // The cursor still moves, so a buffer that does not loop ends on time. Creating
                // the resampler is tried again with the next chunk.
                buffer->SkipLocked(frames, output_);
                continue;
            }
            groups_.push_back(Group{buffer->GetFrequencyLocked(), resampler, 0, false});
            group = &groups_.back();
        }
        group->playing = true;
    }
    // Groups without a playing buffer are visited too, since their resamplers may still hold the
    // tail of a sound.
    for (Group& group : groups_)
        MixGroupLocked(group, frames);
    // Frequencies that went quiet long ago are forgotten, beyond a few.
    for (std::size_t i = groups_.size(); i-- > 0 && groups_.size() > 8;) {
        if (!groups_[i].playing && groups_[i].quietFrames >= kInputFrames) {
            soxr_delete(groups_[i].resampler);
            groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void OSSoundMixer::MixGroupLocked(Group& group, int32_t frames)
{
    // A group whose buffers stopped gives out what its resampler still
    // holds, then rests.
    if (!group.playing && group.quietFrames >= kInputFrames)
        return;
    const int32_t channels = output_.channels;
    const uint32_t rate = static_cast<uint32_t>(output_.rate);
    groupOut_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    int32_t produced = 0;
    // Each pass takes input or gives output; the bound only guards against a
    // resampler that does neither.
    for (int32_t pass = 0; produced < frames && pass < 64; ++pass) {
        const int32_t want = frames - produced;
        // The input that the missing output takes, plus one frame for the rounding: 100 frames at
        // 22050 Hz from a group at 11025 Hz need 51. The product is 64-bit, and the cap bounds
        // groupIn_, with further passes fetching the rest.
        int64_t need = static_cast<int64_t>(want) * group.frequency / rate + 1;
        need = need < kInputFrames ? need : kInputFrames;
        // The zeros matter beyond clearing: when no buffer of the group plays, they are the
        // silence that pushes the tail out of the resampler.
        groupIn_.assign(static_cast<std::size_t>(need) * static_cast<std::size_t>(channels), 0.0f);
        for (OSSoundMixerBuffer* buffer : buffers_)
            if (buffer->IsPlayingLocked() && buffer->GetFrequencyLocked() == group.frequency)
                buffer->AccumulateLocked(groupIn_.data(), static_cast<int32_t>(need), output_);
        std::size_t taken = 0;
        std::size_t made = 0;
        soxr_process(group.resampler, groupIn_.data(), static_cast<std::size_t>(need), &taken,
                     groupOut_.data() + static_cast<std::ptrdiff_t>(produced) * channels,
                     static_cast<std::size_t>(want), &made);
        // The cursors move only now, by what the resampler really took. AccumulateLocked leaves
        // them in place, so frames that were offered but not taken are read again in the next
        // pass; advancing earlier would lose them.
        for (OSSoundMixerBuffer* buffer : buffers_)
            if (buffer->IsPlayingLocked() && buffer->GetFrequencyLocked() == group.frequency)
                buffer->AdvanceLocked(static_cast<int64_t>(taken));
        produced += static_cast<int32_t>(made);
        // group.playing was set before the mixing, so a buffer that ends during this call still
        // counts as playing; its quiet time starts with the next chunk.
        group.quietFrames = group.playing ? 0 : group.quietFrames + static_cast<int64_t>(taken);
        if (taken == 0 && made == 0)
            break;
    }
    const std::size_t values = static_cast<std::size_t>(produced) * static_cast<std::size_t>(channels);
    // The floats keep the scale of 16-bit samples, so rounding is enough. If fewer frames were
    // produced than asked for, the rest of the chunk goes without this group.
    for (std::size_t i = 0; i < values; ++i)
        sum_[i] += static_cast<int32_t>(std::lrint(groupOut_[i]));
    // Emptied once at rest, so that the next sound at this frequency starts without remains of the
    // last one.
    if (!group.playing && group.quietFrames >= kInputFrames)
        soxr_clear(group.resampler);
}

// Moves the cursors as if frames of output had been mixed, without reading a sample or touching
// the resamplers.
void OSSoundMixer::SkipLocked(int64_t frames)
{
    for (OSSoundMixerBuffer* buffer : buffers_)
        if (buffer->IsPlayingLocked())
            buffer->SkipLocked(frames, output_);
}

// A unit is a thousandth of a frame, so milliseconds times rate needs no fractions. With a sink
// that started 1 ms ago at 22050 Hz there are 22050 units: framesDone_ becomes 22 and units_ keeps
// 50. Without a sink the count starts at 0.
void OSSoundMixer::RebaseLocked(uint32_t now)
{
    lastClock_ = now;
    units_ = 0;
    framesDone_ = 0;
    if (sink_ != nullptr) {
        // The sink's timeline: frame f is the clock reading start + f / rate.
        const int32_t since = static_cast<int32_t>(now - sink_->GetStartTime());
        const int64_t units = since > 0 ? static_cast<int64_t>(since) * output_.rate : 0;
        framesDone_ = units / 1000;
        units_ = units % 1000;
    }
}

void OSSoundMixer::StartClockDriveLocked(OSHeadlessSoundSink* sink)
{
    clockDriven_ = true;
    sink_ = sink;
    // RebaseLocked reads sink_, so the sink has to be set first. Time that passed before the start
    // is never played.
    RebaseLocked(OSClockNow());
    if (sink_ != nullptr)
        sink_->CountDevice();
}

void OSSoundMixer::StopClockDriveLocked()
{
    // From here on CatchUpLocked returns at once, so the clock no longer moves the buffers.
    clockDriven_ = false;
    sink_ = nullptr;
}

// Expects the mutex to be held and so mixes through MixLocked; Mix would lock the same
// non-recursive mutex again.
void OSSoundMixer::CatchUpLocked()
{
    if (!clockDriven_)
        return;
    const uint32_t now = OSClockNow();
    // The signed difference survives the wrap of the 32-bit clock: from 0xFFFFFFFB to 5 is 10 ms.
    const int32_t elapsed = static_cast<int32_t>(now - lastClock_);
    // A clock that went back waits until it passes the last reading again.
    if (elapsed <= 0)
        return;
    lastClock_ = now;
    units_ += static_cast<int64_t>(elapsed) * output_.rate;
    // The remainder carries over, so short steps do not drift: 3 ms at 22050 Hz are 66150 units,
    // which give 66 frames and leave 150 for the next call.
    const int64_t frames = units_ / 1000;
    units_ %= 1000;
    if (frames <= 0)
        return;
    if (sink_ == nullptr) {
        SkipLocked(frames);
    } else {
        const int32_t channels = output_.channels;
        for (int64_t done = 0; done < frames;) {
            const int32_t n = static_cast<int32_t>(frames - done < kChunkFrames ? frames - done : kChunkFrames);
            chunk_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(channels));
            MixLocked(chunk_.data(), n);
            // The position counts from the start of the sink's timeline, so framesDone_ is raised
            // only after the loop.
            sink_->Write(output_, framesDone_ + done, chunk_.data(), n);
            done += n;
        }
    }
    framesDone_ += frames;
}

void OSSoundMixer::SetOutputFormatLocked(const OSSoundFormat& format)
{
    // The time up to now is mixed in the old format first. Afterwards framesDone_ and units_,
    // which count in the old rate, are worked out anew.
    CatchUpLocked();
    output_ = format;
    output_.bitsPerSample = 16;
    if (clockDriven_)
        RebaseLocked(OSClockNow());
    // The resamplers of the old rate and channels go.
    DropGroupsLocked();
}

void OSSoundMixer::AddLocked(OSSoundMixerBuffer* buffer)
{
    // The mixer does not own the buffer; the buffer's destructor takes it off the list.
    buffers_.push_back(buffer);
}

void OSSoundMixer::RemoveLocked(OSSoundMixerBuffer* buffer)
{
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

// ---------------------------------------------------------------------------
// Buffers

class OSSoundMixerBuffer::Access {
public:
    // hold_ is initialised before the body runs, so the catch-up happens under the lock. It makes
    // a change take effect at the present clock reading: what played before it is mixed with the
    // old settings.
    explicit Access(OSSoundMixer& mixer) : hold_(mixer.Mutex()) { mixer.CatchUpLocked(); }

private:
    std::lock_guard<std::mutex> hold_;
};

OSSoundMixerBuffer* OSSoundMixerBuffer::Create(std::shared_ptr<OSSoundMixer> mixer, const OSSoundFormat& format,
                                               uint32_t bytes)
{
    auto* data = new (std::nothrow) uint8_t[bytes];
    if (data == nullptr)
        return nullptr;
    // Unsigned 8-bit samples have their middle, and so their silence, at 0x80.
    std::memset(data, format.bitsPerSample == 8 ? 0x80 : 0, bytes);
    // The mixer is passed as a copy because it is still needed below to register the buffer. Once
    // the object exists it holds data; only a failed allocation leaves it to be freed here.
    auto* buffer = new (std::nothrow) OSSoundMixerBuffer(mixer, format, bytes, data);
    if (buffer == nullptr) {
        delete[] data;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(mixer->Mutex());
    mixer->AddLocked(buffer);
    return buffer;
}

// ringBytes_ is the size cut down to whole frames: 1002 bytes of 16-bit stereo play as a ring of
// 1000, while Lock still covers all 1002.
OSSoundMixerBuffer::OSSoundMixerBuffer(std::shared_ptr<OSSoundMixer> mixer, const OSSoundFormat& format,
                                       uint32_t bytes, uint8_t* data)
    : mixer_(std::move(mixer)),
      format_(format),
      size_(bytes),
      frameBytes_(static_cast<uint32_t>(format.BytesPerFrame())),
      ringBytes_(bytes - bytes % static_cast<uint32_t>(format.BytesPerFrame())),
      data_(data),
      frequency_(static_cast<uint32_t>(format.rate))
{
}

OSSoundMixerBuffer::~OSSoundMixerBuffer()
{
    // The lock ends with the body, before the members go, so the mutex is free again when mixer_
    // drops what may be the last reference.
    Access access(*mixer_);
    mixer_->RemoveLocked(this);
}

bool OSSoundMixerBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                              uint32_t* secondBytes)
{
    Access access(*mixer_);
    if (locked_ || bytes == 0 || bytes > size_ || offset >= size_ || first == nullptr || firstBytes == nullptr)
        return false;
    // With 1000 bytes, a lock of 300 from offset 900 gives 100 bytes up to the end and 200 from
    // the start.
    const uint32_t head = bytes < size_ - offset ? bytes : size_ - offset;
    *first = data_.get() + offset;
    *firstBytes = head;
    if (second != nullptr)
        *second = head < bytes ? data_.get() : nullptr;
    if (secondBytes != nullptr)
        *secondBytes = bytes - head;
    // A range that wraps needs both second pointers. Without them the buffer stays unlocked,
    // although the first region has been filled in.
    if (head < bytes && (second == nullptr || secondBytes == nullptr))
        return false;
    locked_ = true;
    lockOffset_ = offset;
    lockBytes_ = bytes;
    return true;
}

bool OSSoundMixerBuffer::Unlock()
{
    Access access(*mixer_);
    if (!locked_)
        return false;
    locked_ = false;
    return true;
}

bool OSSoundMixerBuffer::Play(bool looping)
{
    // Access has caught up before playing_ is set, so time that passed before the call does not
    // move the cursor. A buffer that is already playing goes on from where it is.
    Access access(*mixer_);
    playing_ = true;
    looping_ = looping;
    return true;
}

bool OSSoundMixerBuffer::Stop()
{
    Access access(*mixer_);
    playing_ = false;
    return true;
}

uint32_t OSSoundMixerBuffer::GetStatus()
{
    // The catch-up may stop a buffer that has reached its end by now, so the status is read after
    // it.
    Access access(*mixer_);
    if (!playing_)
        return 0;
    return OS_SOUND_STATUS_PLAYING | (looping_ ? OS_SOUND_STATUS_LOOPING : 0);
}

bool OSSoundMixerBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    Access access(*mixer_);
    if (play != nullptr)
        *play = play_;
    if (write != nullptr)
        *write = play_;
    return true;
}

bool OSSoundMixerBuffer::SetCurrentPosition(uint32_t position)
{
    Access access(*mixer_);
    if (position >= size_)
        return false;
    // In a buffer of 1002 bytes with 4-byte frames, 7 becomes 4, and 1001 becomes 1000, which lies
    // past the last whole frame and so goes to 0. play_ thus stays below ringBytes_ and on a frame
    // boundary.
    position -= position % frameBytes_;
    play_ = position < ringBytes_ ? position : 0;
    skipRemainder_ = 0;
    return true;
}

bool OSSoundMixerBuffer::SetFrequency(uint32_t frequency)
{
    if (frequency == OS_SOUND_FREQUENCY_ORIGINAL)
        frequency = static_cast<uint32_t>(format_.rate);
    if (frequency < OS_SOUND_FREQUENCY_MIN || frequency > OS_SOUND_FREQUENCY_MAX)
        return false;
    Access access(*mixer_);
    // The next mix finds the buffer under its new frequency and so moves it to another group, or
    // to direct mixing when it equals the output rate.
    frequency_ = frequency;
    return true;
}

uint32_t OSSoundMixerBuffer::GetFrequency()
{
    Access access(*mixer_);
    return frequency_;
}

bool OSSoundMixerBuffer::SetVolume(int32_t hundredths)
{
    if (hundredths < OS_SOUND_VOLUME_MIN || hundredths > OS_SOUND_VOLUME_MAX)
        return false;
    Access access(*mixer_);
    volume_ = hundredths;
    UpdateGainsLocked();
    return true;
}

int32_t OSSoundMixerBuffer::GetVolume()
{
    Access access(*mixer_);
    return volume_;
}

bool OSSoundMixerBuffer::SetPan(int32_t hundredths)
{
    if (hundredths < OS_SOUND_PAN_LEFT || hundredths > OS_SOUND_PAN_RIGHT)
        return false;
    Access access(*mixer_);
    pan_ = hundredths;
    UpdateGainsLocked();
    return true;
}

int32_t OSSoundMixerBuffer::GetPan()
{
    Access access(*mixer_);
    return pan_;
}

// Must follow each change of volume_ or pan_: mixing reads only these stored gains. The mono gain
// leaves the pan out.
void OSSoundMixerBuffer::UpdateGainsLocked()
{
    OSSoundChannelGains(volume_, pan_, &gainLeft_, &gainRight_);
    gainMono_ = OSSoundGainQ15(volume_);
}

bool OSSoundMixerBuffer::IsLockedByteLocked(uint32_t offset) const
{
    // The distance from the lock's start, going round the ring. With size 1000 and a lock of 300
    // from 900, offset 50 is 150 away and locked, while offset 250 is 350 away and free.
    const uint32_t from = offset >= lockOffset_ ? offset - lockOffset_ : offset + size_ - lockOffset_;
    return locked_ && from < lockBytes_;
}

// The range asked about must not wrap itself; PeekFramesLocked splits its reads at the ring's end.
bool OSSoundMixerBuffer::OverlapsLockLocked(uint32_t offset, uint32_t n) const
{
    if (!locked_ || n == 0)
        return false;
    // The lock as up to two ranges of the ring.
    const uint32_t head = lockBytes_ < size_ - lockOffset_ ? lockBytes_ : size_ - lockOffset_;
    const uint64_t end = static_cast<uint64_t>(offset) + n;
    if (offset < static_cast<uint64_t>(lockOffset_) + head && lockOffset_ < end)
        return true;
    // The wrapped part of the lock starts at 0, so a range meets it exactly when it begins before
    // that part's end.
    return lockBytes_ > head && offset < lockBytes_ - head;
}

void OSSoundMixerBuffer::ConvertLocked(uint32_t offset, uint32_t frames, int16_t* out) const
{
    const uint32_t bytes = frames * frameBytes_;
    const uint8_t* in = data_.get() + offset;
    const uint32_t samples = frames * static_cast<uint32_t>(format_.channels);
    if (format_.bitsPerSample == 16)
        std::memcpy(out, in, bytes);
    else
        for (uint32_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>((static_cast<int32_t>(in[i]) - 128) * 256);
    // One check for the whole range spares the loop over frames in the usual case of no lock
    // nearby.
    if (!OverlapsLockLocked(offset, bytes))
        return;
    // Bytes being written play as silence.
    const uint32_t channels = static_cast<uint32_t>(format_.channels);
    for (uint32_t f = 0; f < frames; ++f)
        if (IsLockedByteLocked(offset + f * frameBytes_))
            for (uint32_t c = 0; c < channels; ++c)
                out[f * channels + c] = 0;
}

// Converts up to count frames into converted_ without moving the cursor and returns how many there
// are. With a ring of 100 frames and the cursor at 80, a request for 250 is read as 20, 100, 100
// and 30 when looping; otherwise it ends after 20.
int32_t OSSoundMixerBuffer::PeekFramesLocked(int32_t count)
{
    converted_.resize(static_cast<std::size_t>(count > 0 ? count : 0) * static_cast<std::size_t>(format_.channels));
    int16_t* out = converted_.data();
    if (ringBytes_ == 0 || count <= 0)
        return 0;
    int64_t available = count;
    if (!looping_) {
        const int64_t left = (ringBytes_ - play_) / frameBytes_;
        available = left < count ? left : count;
    }
    uint32_t position = play_;
    int64_t done = 0;
    while (done < available) {
        const int64_t toEnd = (ringBytes_ - position) / frameBytes_;
        const int64_t n = available - done < toEnd ? available - done : toEnd;
        ConvertLocked(position, static_cast<uint32_t>(n), out + done * format_.channels);
        done += n;
        position += static_cast<uint32_t>(n) * frameBytes_;
        if (position >= ringBytes_)
            position = 0;
    }
    return static_cast<int32_t>(done);
}

void OSSoundMixerBuffer::AdvanceLocked(int64_t frames)
{
    if (frames <= 0 || ringBytes_ == 0)
        return;
    const int64_t ringFrames = ringBytes_ / frameBytes_;
    const int64_t at = play_ / frameBytes_;
    if (looping_) {
        // From frame 80 of 100, an advance of 250 lands on frame 30.
        play_ = static_cast<uint32_t>((at + frames % ringFrames) % ringFrames) * frameBytes_;
        return;
    }
    // Reaching the end exactly already stops the buffer, so play_ never rests on ringBytes_.
    if (at + frames < ringFrames) {
        play_ = static_cast<uint32_t>(at + frames) * frameBytes_;
        return;
    }
    // The end of a buffer that does not loop.
    play_ = 0;
    playing_ = false;
}

void OSSoundMixerBuffer::MixDirectLocked(int32_t* sum, int32_t frames, const OSSoundFormat& output)
{
    const int32_t n = PeekFramesLocked(frames);
    // The samples are already in converted_, so the cursor may move, and the buffer even stop,
    // before they are added.
    AdvanceLocked(n);
    AddFrames(sum, converted_.data(), n, format_.channels, output.channels, gainLeft_, gainRight_, gainMono_,
              [](int32_t sample, int32_t gain) { return Scale(sample, gain); });
}

void OSSoundMixerBuffer::AccumulateLocked(float* sum, int32_t frames, const OSSoundFormat& output)
{
    const int32_t n = PeekFramesLocked(frames);
    AddFrames(sum, converted_.data(), n, format_.channels, output.channels, gainLeft_ / 32768.0f,
              gainRight_ / 32768.0f, gainMono_ / 32768.0f, [](float sample, float gain) { return sample * gain; });
}

// At 11025 Hz into 22050 Hz output, 3 frames are 33075 units: one source frame, with 11025 kept.
// The next 3 make 44100 units and give two, so nothing is lost over many short skips.
void OSSoundMixerBuffer::SkipLocked(int64_t frames, const OSSoundFormat& output)
{
    if (!playing_)
        return;
    // The source frames that frames of output take, the remainder kept.
    const uint64_t units = skipRemainder_ + static_cast<uint64_t>(frames) * frequency_;
    const uint64_t rate = static_cast<uint64_t>(output.rate);
    skipRemainder_ = units % rate;
    AdvanceLocked(static_cast<int64_t>(units / rate));
}
