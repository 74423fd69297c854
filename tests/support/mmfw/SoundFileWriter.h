#pragma once
// Writes sound resource files (".mma") for tests on the resource container
// writer: PCM (8 or 16 bits, mono or stereo, 11025, 22050 or 44100 Hz),
// byte-coded through an encoder of the sound-byte code, transform-coded
// through the decoder's test encoder, with or without attached data, marked
// for streaming or not, in either byte order. Every table value and the
// stored data of each sound can be replaced to damage a file.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "support/mmfw/ResourceContainerWriter.h"

struct TestSound {
    // 0 11025, 1 22050, 2 (and 3) 44100 Hz.
    int32_t rateCode = 1;
    bool sixteenBit = true;
    bool stereo = false;
    // Bits 4-5 of the format byte: non-zero streams.
    int32_t streaming = 0;
    // 0 PCM, 1 byte-coded, 2 transform-coded.
    int32_t kind = 0;
    // The stored compression ratio; 0: 1 for PCM, 2 for byte-coded, the
    // ratio of the encoded data for transform-coded sounds.
    int32_t ratio = 0;
    // Interleaved 16-bit samples (every kind but 8-bit PCM).
    std::vector<int16_t> samples;
    // 8-bit PCM samples.
    std::vector<uint8_t> samples8;
    std::vector<uint8_t> attached;
    // Damage.
    std::optional<uint8_t> rawFormatByte;
    std::optional<uint8_t> rawCompressionByte;
    std::optional<uint32_t> rawAttachedSize;
    std::optional<uint32_t> rawUnpackedSize;
    // Replace the block table and the sound data as stored.
    std::optional<std::vector<uint16_t>> rawBlockTable;
    std::optional<std::vector<uint8_t>> rawData;
};

class SoundFileWriter {
public:
    // What a sound is stored as.
    struct Stored {
        uint8_t format = 0;
        uint8_t compression = 0;
        uint32_t attachedSize = 0;
        uint32_t unpackedSize = 0;
        std::vector<uint16_t> blockTable;
        std::vector<uint8_t> data; // in the file's byte order
    };

    explicit SoundFileWriter(bool bigEndian = false, uint16_t fileNumber = 0);

    int32_t AddSound(const TestSound& sound);
    TestSound& GetSound(int32_t i) { return sounds_[static_cast<std::size_t>(i)]; }
    int32_t GetSoundCount() const { return static_cast<int32_t>(sounds_.size()); }
    void SetVersion(uint16_t version) { version_ = version; }
    // Runs on the container writer before it builds (for header damage).
    void SetContainerHook(std::function<void(ResourceContainerWriter&)> hook) { hook_ = std::move(hook); }

    std::vector<uint8_t> Build() const;
    Stored Store(const TestSound& sound) const;

    // One code byte per sample, each the code whose decoded value comes
    // nearest (the predictors run per channel as the decoder's do).
    static std::vector<uint8_t> EncodeSoundBytes(const std::vector<int16_t>& samples, int32_t channels);
    // Transform-coded blocks of 1024 frames (one more than the samples fill,
    // since the decoder's output lags one block).
    static std::vector<std::vector<uint8_t>> EncodeTransform(const std::vector<int16_t>& samples, int32_t channels,
                                                             int32_t rateCode);

private:
    bool bigEndian_;
    uint16_t fileNumber_;
    uint16_t version_ = 8;
    std::vector<TestSound> sounds_;
    std::function<void(ResourceContainerWriter&)> hook_;
};

// Interleaved samples of a tone with a slow sweep, not silence anywhere long.
std::vector<int16_t> TestTone(int32_t frames, int32_t channels, int32_t rate, int32_t amplitude = 9000);
