/*
 * Collects the sound of devices into one buffer of 16-bit samples addressed by frame number, and
 * lets a test read it back. Devices add frames with Write; a test calls CatchUp first to bring the
 * recording up to the clock, then reads it, using FrameAt to turn a clock time into a frame. The
 * mutex guards the recording, its format and the device count.
 */
#include "platform/headless/OSHeadlessSound.h"

#include <climits>

#include "platform/OSClock.h"
#include "platform/internal/OSSoundMixer.h"

OSHeadlessSoundSink::OSHeadlessSoundSink() : start_(OSClockNow()) {}

OSHeadlessSoundSink::~OSHeadlessSoundSink()
{
    // The check leaves another sink that has been installed in the meantime in place.
    if (OSGetHeadlessSoundSink() == this)
        OSSetHeadlessSoundSink(nullptr);
}

void OSHeadlessSoundSink::CatchUp()
{
    // Called without holding mutex_, since the mixing ends in Write, which locks it.
    OSCatchUpClockMixers();
}

std::vector<int16_t> OSHeadlessSoundSink::GetSamples() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return samples_;
}

std::vector<int16_t> OSHeadlessSoundSink::GetFrames(int64_t first, int64_t count) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    const int64_t channels = hasFormat_ ? format_.channels : 1;
    // Starts as silence at full length; only the overlap with the recording is copied. With first
    // = -2 and count = 5, frames 0 to 2 land at positions 2 to 4.
    std::vector<int16_t> out(static_cast<std::size_t>(count > 0 ? count * channels : 0), 0);
    const int64_t have = static_cast<int64_t>(samples_.size()) / channels;
    for (int64_t f = first < 0 ? 0 : first; f < first + count && f < have; ++f)
        for (int64_t c = 0; c < channels; ++c)
            out[static_cast<std::size_t>((f - first) * channels + c)] =
                samples_[static_cast<std::size_t>(f * channels + c)];
    return out;
}

int64_t OSHeadlessSoundSink::GetFrameCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return hasFormat_ ? static_cast<int64_t>(samples_.size()) / format_.channels : 0;
}

OSSoundFormat OSHeadlessSoundSink::GetFormat() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return format_;
}

uint32_t OSHeadlessSoundSink::GetStartTime() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return start_;
}

int64_t OSHeadlessSoundSink::FrameAt(uint32_t clockTime) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    // The signed difference allows times before the start, and 64 bits keep the product from
    // overflowing. At rate 22050, 1 ms before the start is frame -23.
    const int64_t units = static_cast<int64_t>(static_cast<int32_t>(clockTime - start_)) * format_.rate;
    // Rounded down, also before the start.
    return units >= 0 ? units / 1000 : -((-units + 999) / 1000);
}

int32_t OSHeadlessSoundSink::GetDeviceCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return devices_;
}

void OSHeadlessSoundSink::CountDevice()
{
    std::lock_guard<std::mutex> hold(mutex_);
    ++devices_;
}

void OSHeadlessSoundSink::Write(const OSSoundFormat& format, int64_t frame, const int16_t* samples, int32_t frames)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!hasFormat_ || format.rate != format_.rate || format.channels != format_.channels) {
        format_ = format;
        hasFormat_ = true;
        samples_.clear();
    }
    const int64_t channels = format_.channels;
    // Frames before the timeline's start are dropped: frame = -3 with 10 frames skips 3, and the
    // fourth lands at frame 0.
    int64_t skip = frame < 0 ? -frame : 0;
    if (skip >= frames)
        return;
    const int64_t end = (frame + frames) * channels;
    if (static_cast<int64_t>(samples_.size()) < end)
        samples_.resize(static_cast<std::size_t>(end), 0);
    for (int64_t i = skip * channels; i < static_cast<int64_t>(frames) * channels; ++i) {
        int16_t& to = samples_[static_cast<std::size_t>(frame * channels + i)];
        // Adds to what is there, so overlapping devices mix; the sum is clamped, 30000 + 10000
        // giving 32767.
        const int32_t sum = to + samples[i];
        to = static_cast<int16_t>(sum < INT16_MIN ? INT16_MIN : sum > INT16_MAX ? INT16_MAX : sum);
    }
}
