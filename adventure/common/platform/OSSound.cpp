/*
 * Opens sound devices that each wrap one mixer and choose where its output goes. The output starts
 * with the first accepted format or buffer request: either SDL is opened on the mixer, or the
 * platform clock drives it. Clock-driven mixers are also listed in a registry, so that
 * OSCatchUpClockMixers can bring them up to the present. That call takes the registry's mutex and
 * then a mixer's, so code that holds a mixer's mutex must not enter the registry.
 */
#include "platform/OSSound.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/OSBackend.h"
#include "platform/OSClock.h"
#include "platform/headless/OSHeadlessSound.h"
#include "platform/internal/OSSoundMixer.h"

namespace {

// The clock-driven mixers, for the sink's catch-up.
struct ClockMixers {
    std::mutex mutex;
    std::vector<std::weak_ptr<OSSoundMixer>> mixers;
};

ClockMixers& Registry()
{
    // Allocated and never deleted, so the registry is still there for calls made during static
    // destruction.
    static ClockMixers* registry = new ClockMixers;
    return *registry;
}

std::atomic<OSHeadlessSoundSink*> gSink{nullptr};

// A device over one mixer, fed by SDL or driven by the clock.
class OSMixerSoundDevice final : public OSSoundDevice {
public:
    OSMixerSoundDevice(OSHeadlessSoundSink* sink, bool useSdl)
        : mixer_(std::make_shared<OSSoundMixer>()), sink_(sink), useSdl_(useSdl)
    {
    }

    ~OSMixerSoundDevice() override { StopOutput(); }

    bool SetPrimaryFormat(const OSSoundFormat& format) override
    {
        if (!format.IsValid())
            return false;
        OSSoundFormat output = format;
        output.bitsPerSample = 16;
        if (sdl_ != nullptr) {
            // SDL's device is opened in its format: open it again.
            StopOutput();
            {
                std::lock_guard<std::mutex> hold(mixer_->Mutex());
                mixer_->SetOutputFormatLocked(output);
            }
            StartOutput();
            return true;
        }
        {
            std::lock_guard<std::mutex> hold(mixer_->Mutex());
            mixer_->SetOutputFormatLocked(output);
        }
        // A clock-driven output that already runs needs no restart, since SetOutputFormatLocked
        // rebases its clock.
        if (!started_)
            StartOutput();
        return true;
    }

    OSSoundFormat GetPrimaryFormat() const override
    {
        std::lock_guard<std::mutex> hold(mixer_->Mutex());
        return mixer_->GetOutputFormatLocked();
    }

    OSSoundBuffer* CreateBuffer(const OSSoundFormat& format, uint32_t bytes) override
    {
        // The size must hold at least one frame, 4 bytes for 16-bit stereo.
        if (!format.IsValid() || bytes < static_cast<uint32_t>(format.BytesPerFrame()) ||
            bytes > OS_SOUND_BUFFER_MAX_BYTES)
            return nullptr;
        if (!started_)
            StartOutput();
        return OSSoundMixerBuffer::Create(mixer_, format, bytes);
    }

    const char* GetOutputName() const override
    {
        if (sdl_ != nullptr)
            return "sdl";
        return sink_ != nullptr ? "headless" : "none";
    }

private:
    void StartOutput()
    {
        started_ = true;
        OSSoundFormat output;
        {
            std::lock_guard<std::mutex> hold(mixer_->Mutex());
            output = mixer_->GetOutputFormatLocked();
        }
        if (useSdl_ && sink_ == nullptr) {
            sdl_ = OSSdlOpenSoundOutput(output, mixer_);
            if (sdl_ != nullptr)
                return;
        }
        {
            // The mixer's mutex is released at the end of this block, before OSRegisterClockMixer
            // takes the registry's.
            std::lock_guard<std::mutex> hold(mixer_->Mutex());
            mixer_->StartClockDriveLocked(sink_);
        }
        OSRegisterClockMixer(mixer_);
        clockDriven_ = true;
    }

    void StopOutput()
    {
        if (sdl_ != nullptr) {
            OSSdlCloseSoundOutput(sdl_);
            sdl_ = nullptr;
        }
        if (clockDriven_) {
            // Unregistering comes before the mixer's mutex is taken, which keeps the order
            // registry first, mixer second.
            OSUnregisterClockMixer(mixer_.get());
            std::lock_guard<std::mutex> hold(mixer_->Mutex());
            // What played up to now is heard before the device goes.
            mixer_->CatchUpLocked();
            mixer_->StopClockDriveLocked();
            clockDriven_ = false;
        }
    }

    std::shared_ptr<OSSoundMixer> mixer_;
    OSHeadlessSoundSink* sink_;
    bool useSdl_;
    bool started_ = false;
    bool clockDriven_ = false;
    OSSdlSoundOutput* sdl_ = nullptr;
};

} // namespace

void OSRegisterClockMixer(const std::shared_ptr<OSSoundMixer>& mixer)
{
    ClockMixers& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    registry.mixers.push_back(mixer);
}

void OSUnregisterClockMixer(const OSSoundMixer* mixer)
{
    ClockMixers& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    auto& list = registry.mixers;
    // Entries whose mixer is gone are dropped on the way, along with the one asked for.
    for (auto it = list.begin(); it != list.end();) {
        auto held = it->lock();
        if (held == nullptr || held.get() == mixer)
            it = list.erase(it);
        else
            ++it;
    }
}

void OSCatchUpClockMixers()
{
    ClockMixers& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    for (const auto& weak : registry.mixers) {
        // The strong reference outlives the inner lock_guard, so the mutex is released before the
        // mixer can be destroyed.
        if (auto mixer = weak.lock()) {
            std::lock_guard<std::mutex> holdMixer(mixer->Mutex());
            mixer->CatchUpLocked();
        }
    }
}

OSSoundDevice* OSOpenSoundDevice()
{
    OSHeadlessSoundSink* sink = gSink.load(std::memory_order_acquire);
    const char* headless = std::getenv(OS_HEADLESS_ENVIRONMENT_VARIABLE);
    // Only the exact value 1 turns SDL off; an unset variable or any other text leaves it on,
    // unless a sink is installed.
    const bool useSdl = sink == nullptr && !(headless != nullptr && std::strcmp(headless, "1") == 0);
    return new (std::nothrow) OSMixerSoundDevice(sink, useSdl);
}

// A device reads gSink once, when it is opened, so a change here reaches only devices opened
// later.
void OSSetHeadlessSoundSink(OSHeadlessSoundSink* sink)
{
    gSink.store(sink, std::memory_order_release);
}

OSHeadlessSoundSink* OSGetHeadlessSoundSink()
{
    return gSink.load(std::memory_order_acquire);
}
