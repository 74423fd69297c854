#pragma once
// The headless sound sink: what a listener would have heard, for tests.
//
// While a sink is installed, every sound device opened afterwards plays into
// it. Such a device is driven by the platform clock: whenever a buffer is
// touched (and when the sink is asked to catch up) it mixes the frames that
// fell due since its last mix. The sink keeps them on one timeline of 16-bit
// frames in the devices' output format; frame 0 is the clock reading at which
// the sink was made, and frame f holds the sound of the clock
// time start + f * 1000 / rate. Times when no device played stay silent.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/OSSound.h"

class OSHeadlessSoundSink {
public:
    OSHeadlessSoundSink();
    // Uninstalls itself when installed.
    ~OSHeadlessSoundSink();
    OSHeadlessSoundSink(const OSHeadlessSoundSink&) = delete;
    OSHeadlessSoundSink& operator=(const OSHeadlessSoundSink&) = delete;

    // Mixes every open device that plays into the sink up to the current
    // clock reading.
    void CatchUp();

    // The recording, interleaved in the output format; frames never written
    // are silence.
    std::vector<int16_t> GetSamples() const;
    // Frames of [first, first + count), silence where nothing was written.
    std::vector<int16_t> GetFrames(int64_t first, int64_t count) const;
    int64_t GetFrameCount() const;
    // The output format of the devices that wrote (the first device's until
    // one of another format starts the recording again).
    OSSoundFormat GetFormat() const;
    uint32_t GetStartTime() const;
    // The frame of a platform clock reading (negative before the start).
    int64_t FrameAt(uint32_t clockTime) const;
    // Devices opened on the sink so far.
    int32_t GetDeviceCount() const;

    // For the devices: adds frames at a position of the timeline (saturated),
    // restarting the recording when the format differs from the one kept.
    void Write(const OSSoundFormat& format, int64_t frame, const int16_t* samples, int32_t frames);
    void CountDevice();

private:
    int64_t FrameAtLocked(uint32_t clockTime) const;

    mutable std::mutex mutex_;
    OSSoundFormat format_;
    bool hasFormat_ = false;
    uint32_t start_;
    std::vector<int16_t> samples_;
    int32_t devices_ = 0;
};

// Installs the sink that devices opened from now on play into (null: none).
// The sink must outlive the devices opened on it.
void OSSetHeadlessSoundSink(OSHeadlessSoundSink* sink);
OSHeadlessSoundSink* OSGetHeadlessSoundSink();
