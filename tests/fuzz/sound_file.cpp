// Fuzz target: a fuzzed sound file opened from memory; every sound of it
// (the first 12) has its attached data read and is played to its end on a
// channel, headless, on a manual clock: loading, streaming from the file,
// decoding, refilling and mixing (into a 44100 Hz stereo sink, so other
// rates are converted).
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decoder/Decoder.h"
#include "foundation/af/AFError.h"
#include "foundation/af/AFPulseTask.h"
#include "foundation/al/ALTime.h"
#include "mmfw/resource/MMResourceError.h"
#include "mmfw/resource/MMResourceReference.h"
#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "mmfw/sound/MMSoundGroup.h"
#include "mmfw/sound/MMSoundLoader.h"
#include "mmfw/sound/MMSoundManager.h"
#include "platform/OSClock.h"
#include "platform/headless/OSHeadlessSound.h"

namespace {

// Sounds that unpack to more are skipped, only to keep a run short.
constexpr uint32_t kLargestSound = 1u << 20;
constexpr int32_t kStep = 20;

void RunPulses(AFPulseTaskManager& streaming)
{
    for (int32_t pass = 0; pass < 100000; ++pass) {
        const int32_t due = streaming.GetEarliestDueTime();
        if (due == kAFPulseNever || ALTimeBefore(ALGetTime(), due))
            return;
        streaming.RunDueTasks();
    }
    // A task that asks to run at once for ever.
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 21))
        return 0;
    TXCSetDebugOutput(nullptr);
    OSManualClock clock(0x7FFFF000u);
    OSSetClockSource(&clock);
    ALResetClockBase();
    {
        OSHeadlessSoundSink sink;
        OSSetHeadlessSoundSink(&sink);
        AFPulseTaskManager streaming;
        MMSetStreamingPulseTaskManager(&streaming);
        MMSetSoundFormat(4 | kMMSound16Bit | kMMSoundStereo);
        std::unique_ptr<MMSoundLoader> loader(
            MMOpenSoundLoaderFromMemory(data, static_cast<int32_t>(size), "fuzz.mma"));
        // Failed opens record errors; the first would stay in the record.
        MMClearLastResourceError();
        AFResetErrorStateForTesting();
        if (loader != nullptr) {
            MMSoundManager manager;
            manager.Unmute();
            MMSoundGroup group(&manager);
            for (int32_t i = 0; i < loader->GetSoundCount() && i < 12; ++i) {
                if (loader->GetUnpackedSize(i) > kLargestSound)
                    continue;
                loader->GetAttachedData(i);
                MMResourceReference sound;
                sound.SetSound(MMMakeResourceID(loader->GetFileNumber(), static_cast<uint16_t>(i)));
                MMGenericSoundChannel channel(&group);
                channel.Play(sound, false);
                const int32_t steps = loader->GetDuration(i) / kStep + 50;
                for (int32_t s = 0; s < steps && (channel.IsPlaying() || channel.HasRequest()); ++s) {
                    clock.Advance(kStep);
                    RunPulses(streaming);
                    manager.Update();
                }
                channel.Stop();
                manager.Update();
            }
            manager.Mute();
        }
        loader.reset();
        MMSetStreamingPulseTaskManager(nullptr);
        MMSetSoundFormat(kMMDefaultSoundFormat);
        OSSetHeadlessSoundSink(nullptr);
        MMClearLastResourceError();
        AFResetErrorStateForTesting();
    }
    OSSetClockSource(nullptr);
    ALResetClockBase();
    return 0;
}
