#pragma once
// The committed frame files of the decoder tests (tests/common/decoder/
// fixtures): which streams they hold, their file layout, and how the test
// encoder writes them. The decoder tests read them; tools/
// write_decoder_fixtures.cpp writes them.
#include <cstdint>
#include <string>
#include <vector>

namespace txctest {

struct FixtureStream {
    const char* file;
    uint32_t rate;
    int channels;
    bool midSide;  // stereo: every band M/S coded
};

constexpr int kFixtureStreamCount = 3;
extern const FixtureStream kFixtureStreams[kFixtureStreamCount];

// The block type of each frame, the same in every stream.
extern const std::vector<int32_t> kFixtureBlockTypes;

// File layout: per frame a 16-bit little-endian length, then the frame's
// bytes. Reading fails on a file that ends inside a frame.
bool ReadBlocks(const std::string& path, std::vector<std::vector<uint8_t>>& blocks);
bool WriteBlocks(const std::string& path, const std::vector<std::vector<uint8_t>>& blocks);

// The frames of one stream: a rising tone with clicks, one frame per block
// type, coarsely quantised. Empty when the encoder refuses.
std::vector<std::vector<uint8_t>> EncodeFixtureStream(const FixtureStream& stream);

}  // namespace txctest
