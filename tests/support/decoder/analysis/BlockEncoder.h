#pragma once
// An encoder for every block type: the forward transforms of TXCAnalysis,
// then the test encoder's quantiser and frame writer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace txctest {

struct BlockEncoding {
    // Block type of each frame; repeated when shorter than the frame count.
    // The types must follow the sequencing rule (TXCAnalysis::MayFollow).
    std::vector<int32_t> types{0};
    int32_t maxMagnitude = 8191;  // largest quantised magnitude per band
    bool midSide = false;         // stereo: code every band as M/S
};

// Encodes interleaved 16-bit PCM (channelCount 1 or 2, sampleCount samples per
// channel) into ceil(sampleCount / 1024) + 1 frames, one byte block each; the
// decoder's output lags one frame behind. Empty when a frame cannot be
// written or the types break the sequencing rule.
std::vector<std::vector<uint8_t>> EncodeBlocks(const int16_t* samples, size_t sampleCount, int channelCount,
                                               uint32_t sampleRate, const BlockEncoding& encoding);

}  // namespace txctest
