#pragma once
// The sound tests' world: a manual clock, a headless sink the sound device
// plays into, a streaming pulse-task manager pulsed by hand (so every step
// is deterministic), a sound manager unmuted in an output format, one sound
// group, and sound files opened from memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/af/AFPulseTask.h"
#include "foundation/al/ALTime.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/resource/MMResourceReference.h"
#include "mmfw/task/MMTaskManager.h"
#include "mmfw/sound/MMSoundChannel.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "mmfw/sound/MMSoundGroup.h"
#include "mmfw/sound/MMSoundLoader.h"
#include "mmfw/sound/MMSoundManager.h"
#include "platform/OSClock.h"
#include "platform/headless/OSHeadlessSound.h"
#include "support/mmfw/SoundFileWriter.h"

class SoundWorld {
public:
    explicit SoundWorld(uint32_t outputFormat = 2 | kMMSound16Bit)
    {
        OSSetClockSource(&clock);
        ALResetClockBase();
        sink = std::make_unique<OSHeadlessSoundSink>();
        OSSetHeadlessSoundSink(sink.get());
        MMSetStreamingPulseTaskManager(&streaming);
        MMSetSoundFormat(outputFormat);
        manager = std::make_unique<MMSoundManager>();
        // As the stage's start-up does: the device opens.
        manager->Unmute();
        group = std::make_unique<MMSoundGroup>(manager.get());
    }
    ~SoundWorld()
    {
        group.reset();
        manager.reset();
        MMDeleteSoundCollections();
        MMSetStreamingPulseTaskManager(nullptr);
        MMSetSoundFormat(kMMDefaultSoundFormat);
        OSSetHeadlessSoundSink(nullptr);
        sink.reset();
        OSSetClockSource(nullptr);
        ALResetClockBase();
    }
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    // Opens a written file (registered under the writer's file number).
    MMSoundLoader* Load(const SoundFileWriter& writer)
    {
        const std::vector<uint8_t> bytes = writer.Build();
        return MMOpenSoundLoaderFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "test.mma");
    }
    static MMResourceReference Sound(uint16_t file, uint16_t index)
    {
        MMResourceReference reference;
        reference.SetSound(MMMakeResourceID(file, index));
        return reference;
    }

    // Pulses every task that is due, as the streaming thread would; a task
    // that keeps asking to run at once fails the test.
    void RunPulses()
    {
        for (int32_t pass = 0; pass < 10000; ++pass) {
            const int32_t due = streaming.GetEarliestDueTime();
            if (due == kAFPulseNever || ALTimeBefore(ALGetTime(), due))
                return;
            streaming.RunDueTasks();
        }
        ADD_FAILURE() << "a pulse task asks to run again at once for ever";
    }
    // One frame: the clock moves, the streaming thread runs, the stage
    // updates its channels.
    void Step(uint32_t ms = 10)
    {
        clock.Advance(ms);
        RunPulses();
        manager->Update();
        RunPulses();
    }
    void RunFor(uint32_t ms, uint32_t step = 10)
    {
        for (uint32_t done = 0; done < ms; done += step)
            Step(step);
    }

    // What was heard from an ALGetTime time on.
    std::vector<int16_t> Heard(int32_t from, int64_t frames)
    {
        sink->CatchUp();
        return sink->GetFrames(sink->FrameAt(ALConvertToSystemTime(from)), frames);
    }
    int64_t FrameOf(int32_t time) const { return sink->FrameAt(ALConvertToSystemTime(time)); }

    OSManualClock clock{0x40000000u};
    std::unique_ptr<OSHeadlessSoundSink> sink;
    AFPulseTaskManager streaming;
    std::unique_ptr<MMSoundManager> manager;
    std::unique_ptr<MMSoundGroup> group;
};

// Counts the completions a channel posts, as immediate tasks of a task group
// of its own.
class CompletionCounter {
public:
    explicit CompletionCounter(MMLogicalSoundChannel& channel)
    {
        channel.SetCompletionCallback(MMTaskCallback(
            &group_, UUCallbackRef(ALMake<UUFunctionCallback<std::function<void()>>>([this] { ++count_; }))));
    }
    // Runs the posted tasks; the completions so far.
    int32_t Count()
    {
        tasks_.RunUntil(tasks_.GetTime() + 1);
        return count_;
    }

private:
    MMTaskManager tasks_;
    MMTaskGroup group_{&tasks_};
    int32_t count_ = 0;
};

// Opens a file of one 16-bit 22050 Hz mono tone of ms milliseconds; its
// samples.
inline std::vector<int16_t> LoadTone(SoundWorld& world, int32_t ms, bool streamed = false)
{
    SoundFileWriter writer;
    TestSound sound;
    sound.streaming = streamed ? 1 : 0;
    sound.samples = TestTone(static_cast<int32_t>(int64_t{22050} * ms / 1000), 1, 22050);
    writer.AddSound(sound);
    EXPECT_NE(world.Load(writer), nullptr);
    return sound.samples;
}

// Frames of interleaved samples from a first frame on.
inline std::vector<int16_t> FramesOf(const std::vector<int16_t>& samples, int32_t channels, int64_t first,
                                     int64_t count)
{
    std::vector<int16_t> out(static_cast<std::size_t>(count * channels), 0);
    for (int64_t i = 0; i < count * channels; ++i) {
        const int64_t at = first * channels + i;
        if (at >= 0 && at < static_cast<int64_t>(samples.size()))
            out[static_cast<std::size_t>(i)] = samples[static_cast<std::size_t>(at)];
    }
    return out;
}

// Reads a source to its end.
inline std::vector<uint8_t> ReadAll(UUInputStream& source)
{
    std::vector<uint8_t> out;
    uint8_t chunk[3001];
    for (;;) {
        const int32_t n = source.Read(chunk, sizeof chunk, true);
        if (n <= 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

inline std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
