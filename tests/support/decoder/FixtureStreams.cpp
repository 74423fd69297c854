/*
 * Describes the fixture streams, makes their frames from a computed signal, and stores or loads
 * frames as length-prefixed blocks. EncodeFixtureStream's result is in the form WriteBlocks takes
 * and ReadBlocks gives back.
 */
#include "support/decoder/FixtureStreams.h"

#include <cmath>
#include <cstdio>

#include "support/decoder/analysis/BlockEncoder.h"

namespace txctest {

const FixtureStream kFixtureStreams[kFixtureStreamCount] = {
    {"every_type_11025_mono.bin", 11025, 1, false},
    {"every_type_22050_stereo_ms.bin", 22050, 2, true},
    {"every_type_44100_stereo.bin", 44100, 2, false},
};

// Fourteen frames in which each type from 0 to 7 occurs at least once.
const std::vector<int32_t> kFixtureBlockTypes = {0, 1, 3, 4, 5, 6, 7, 2, 0, 1, 7, 4, 3, 2};

// If the file cannot be opened, blocks is left alone; if it ends early, blocks keeps the frames
// read up to there.
bool ReadBlocks(const std::string& path, std::vector<std::vector<uint8_t>>& blocks)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(f);
    blocks.clear();
    size_t at = 0;
    while (at + 2 <= data.size()) {
        const size_t length = data[at] | size_t(data[at + 1]) << 8;
        at += 2;
        if (at + length > data.size())
            return false;
        blocks.emplace_back(data.begin() + long(at), data.begin() + long(at + length));
        at += length;
    }
    // A single stray byte at the end is too short for a length: it stops the loop and fails here.
    return at == data.size();
}

bool WriteBlocks(const std::string& path, const std::vector<std::vector<uint8_t>>& blocks)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool written = true;
    for (const auto& b : blocks) {
        const uint8_t length[2] = {uint8_t(b.size()), uint8_t(b.size() >> 8)};
        // A block over 65535 bytes does not fit the 16-bit length. After one failure nothing more
        // is written.
        written = written && b.size() <= 0xFFFF && std::fwrite(length, 1, 2, f) == 2 &&
                  std::fwrite(b.data(), 1, b.size(), f) == b.size();
    }
    // fclose comes first so that the file is closed even after a failed write, and an error while
    // flushing counts too.
    return std::fclose(f) == 0 && written;
}

std::vector<std::vector<uint8_t>> EncodeFixtureStream(const FixtureStream& stream)
{
    // One frame more than there are blocks of 1024 samples, as in EncodePcm: 14 types give 13 *
    // 1024 = 13312 samples.
    const size_t samples = (kFixtureBlockTypes.size() - 1) * 1024;
    std::vector<int16_t> pcm(samples * size_t(stream.channels));
    // The tone peaks at 6000 and a click adds 8000 at samples 300, 1800, 3300 and so on, so the
    // sum stays within 16 bits. The second channel runs one radian ahead.
    for (size_t i = 0; i < samples; ++i)
        for (int c = 0; c < stream.channels; ++c)
            pcm[i * size_t(stream.channels) + size_t(c)] =
                int16_t(std::lround(6000.0 * std::sin(0.00002 * double(i) * double(i) + c) +
                                    (i % 1500 == 300 ? 8000.0 : 0.0)));
    BlockEncoding encoding;
    encoding.types = kFixtureBlockTypes;
    encoding.maxMagnitude = 11;
    encoding.midSide = stream.midSide;
    return EncodeBlocks(pcm.data(), samples, stream.channels, stream.rate, encoding);
}

}  // namespace txctest
