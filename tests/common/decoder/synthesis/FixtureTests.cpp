// Committed frames of every block type decode to committed hashes of their
// PCM, so any change to the synthesis output shows.
//
// The fixture files were written by the test encoder; to write them again (a
// deliberate change of the encoder), run
//   TXC_WRITE_FIXTURES=1 decoder_tests --gtest_filter=SynthesisFixtures.* --gtest_also_run_disabled_tests
// and update the hashes below from the test's output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/decoder/DecoderFixture.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace {

// Stored frames are read from the fixture files, decoded in order by one decoder per pass, and the
// PCM is reduced to a 64-bit hash that must equal the one in the table. Stereo files get a second
// pass in mix mode with a hash of its own. The disabled test makes the same files from a computed
// signal, with the reader and writer sharing one layout and both tests sharing one list of block
// types. A change to that list, the signal or the encoding settings therefore needs new files and
// new hashes together.
std::string FixtureDirectory()
{
    // The path is the one given to the compiler, so it must contain a slash and still lead to the
    // sources from the directory the test runs in.
    std::string file = __FILE__;
    return file.substr(0, file.find_last_of('/')) + "/../fixtures/";
}

// File layout: per frame a 16-bit little-endian length, then the frame's bytes.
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
        // Low byte first: the bytes 0x2C 0x01 mean 300.
        const size_t length = data[at] | size_t(data[at + 1]) << 8;
        at += 2;
        // A frame cut short by the end of the file fails the read; blocks then still holds the
        // frames before it.
        if (at + length > data.size())
            return false;
        blocks.emplace_back(data.begin() + long(at), data.begin() + long(at + length));
        at += length;
    }
    // A single byte left over is a failure too. An empty file succeeds with no blocks, which the
    // caller's count check catches.
    return at == data.size();
}

bool WriteBlocks(const std::string& path, const std::vector<std::vector<uint8_t>>& blocks)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    for (const auto& b : blocks) {
        // Frames must be shorter than 65536 bytes, or the stored length loses its upper bits.
        const uint8_t length[2] = {uint8_t(b.size()), uint8_t(b.size() >> 8)};
        std::fwrite(length, 1, 2, f);
        std::fwrite(b.data(), 1, b.size(), f);
    }
    // Closing writes out what is still buffered, so it can fail even after the writes above.
    return std::fclose(f) == 0;
}

// 64-bit FNV-1a over the samples, low byte first whatever the machine's byte order: -2 goes in as
// 0xFE, then 0xFF.
uint64_t Fnv1a(const std::vector<int16_t>& pcm)
{
    uint64_t h = 14695981039346656037ull;
    for (int16_t s : pcm)
        for (int shift : {0, 8}) {
            h ^= uint8_t(uint16_t(s) >> shift);
            h *= 1099511628211ull;
        }
    return h;
}

struct Fixture {
    const char* file;
    uint32_t rate;
    int channels;
    // Used only when the files are written; decoding does not look at it.
    bool midSide;
    uint64_t hash;        // of the whole decoded PCM
    uint64_t mixHash;     // stereo, decoded in mix mode
};

const Fixture kFixtures[] = {
    {"every_type_11025_mono.bin", 11025, 1, false, 0x8f040ee90b783bc1ull, 0},
    {"every_type_22050_stereo_ms.bin", 22050, 2, true, 0xecdc5552fa921ea9ull, 0xf8fd42df3fee6e41ull},
    {"every_type_44100_stereo.bin", 44100, 2, false, 0x8a1bce828ee9715bull, 0x52148dae739ed679ull},
};

// Holds each type from 0 to 7 at least once. The order matters, because the encoder refuses
// neighbours whose window sides do not fit.
const std::vector<int32_t> kTypes = {0, 1, 3, 4, 5, 6, 7, 2, 0, 1, 7, 4, 3, 2};

std::vector<int16_t> DecodeBlocks(const std::vector<std::vector<uint8_t>>& blocks, const Fixture& f, uint32_t flags)
{
    // One decoder takes all the frames, since each frame overlaps with state kept from the one
    // before.
    ScopedDecoder decoder(f.rate, uint16_t(f.channels));
    std::vector<int16_t> all, pcm;
    for (const auto& block : blocks) {
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(decoder.Decode(&block, 1, flags, pcm), kTXCResultOk);
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
}

TEST(SynthesisFixtures, DecodeToTheCommittedHashes)
{
    for (const Fixture& f : kFixtures) {
        std::vector<std::vector<uint8_t>> blocks;
        ASSERT_TRUE(ReadBlocks(FixtureDirectory() + f.file, blocks)) << f.file;
        ASSERT_EQ(blocks.size(), kTypes.size()) << f.file;
        // Each frame names the block type it was written with.
        for (size_t g = 0; g < blocks.size(); ++g)
            ASSERT_EQ((blocks[g][0] >> 4) & 7, kTypes[g]) << f.file << " frame " << g;
        const std::vector<int16_t> pcm = DecodeBlocks(blocks, f, kTXCDecodeNoConcealment);
        ASSERT_EQ(pcm.size(), blocks.size() * 1024 * size_t(f.channels));
        // On a mismatch the new hash is printed in hexadecimal, ready for the table.
        EXPECT_EQ(Fnv1a(pcm), f.hash) << f.file << std::hex << " hash 0x" << Fnv1a(pcm);
        if (f.channels == 2) {
            const std::vector<int16_t> mix = DecodeBlocks(blocks, f, kTXCDecodeNoConcealment | kTXCDecodeMix);
            EXPECT_EQ(Fnv1a(mix), f.mixHash) << f.file << std::hex << " mix hash 0x" << Fnv1a(mix);
        }
    }
}

TEST(SynthesisFixtures, DISABLED_WriteFixtures)
{
    // A second guard, so that running all disabled tests does not overwrite the committed files.
    if (std::getenv("TXC_WRITE_FIXTURES") == nullptr)
        GTEST_SKIP() << "set TXC_WRITE_FIXTURES to write the fixture files";
    for (const Fixture& f : kFixtures) {
        // One frame fewer than the types, as the coding lags by a frame: 13 * 1024 samples give
        // the 14 frames checked below.
        const size_t samples = (kTypes.size() - 1) * 1024;
        std::vector<int16_t> pcm(samples * size_t(f.channels));
        // A tone of rising frequency, shifted by one radian per channel, with a click of 8000 at
        // sample 300 and every 1500 after it. The peak of 14000 stays within 16 bits.
        for (size_t i = 0; i < samples; ++i)
            for (int c = 0; c < f.channels; ++c)
                pcm[i * size_t(f.channels) + size_t(c)] =
                    int16_t(std::lround(6000.0 * std::sin(0.00002 * double(i) * double(i) + c) +
                                        (i % 1500 == 300 ? 8000.0 : 0.0)));
        txctest::BlockEncoding encoding;
        encoding.types = kTypes;
        encoding.maxMagnitude = 11;
        encoding.midSide = f.midSide;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        ASSERT_EQ(blocks.size(), kTypes.size());
        ASSERT_TRUE(WriteBlocks(FixtureDirectory() + f.file, blocks));
    }
}

}  // namespace
