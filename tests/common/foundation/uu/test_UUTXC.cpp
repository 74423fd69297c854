/*
 * Tests the buffered input that plays block-compressed sound. Its constructor takes a compressed
 * source, the sound's format and decoded length, and a table with the compressed size of each
 * block. Reads decode one block after another, and seeks use the table to find the source offset.
 * Most cases swap the decoder for a stub whose static fields script its results and record its
 * calls, so they must be reset before each test. The last cases run the real decoder and compare
 * the stream with blocks decoded directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "decoder/Decoder.h"
#include "foundation/uu/UUTXC.h"
#include "support/decoder/analysis/BlockEncoder.h"
#include "support/foundation/ScriptedBufferedInput.h"

namespace {

using support::MakeScriptedInput;
using support::ScriptedBufferedInput;
using UUTXC::DecompressFromBufferedInput;

// A stand-in decoder: each block of compressed bytes decodes to samples equal
// to its first byte, and the stub records the sizes it was given.
struct Stub {
    // The compressed length passed to each Decode call, in order. Tests compare it with the table
    // to see that blocks arrive whole and are decoded once.
    static std::vector<uint32_t> sizes;
    // Results the next calls return; 0 means success. They stay set until Reset, so a test with
    // several failures must clear them in between.
    static int32_t createResult;
    static int32_t decodeResult;
    static int frees;
    // The address only serves as a recognisable non-null handle. The stub never uses it as a
    // decoder, and Free checks that the same one comes back.
    static TXCDecoder* Handle() { return reinterpret_cast<TXCDecoder*>(&sizes); }

    static int32_t Create(TXCDecoder** decoder, TXCFormat* format)
    {
        // At 1024 samples per frame and 2 bytes per sample, a decoded block is 2048 bytes in mono
        // and 4096 in stereo. The sizes and positions in these tests rest on that.
        format->samplesPerFrame = 1024;
        *decoder = createResult == 0 ? Handle() : nullptr;
        return createResult;
    }
    static int32_t Decode(TXCDecoder*, uint32_t, const uint8_t* input, uint32_t length, int16_t* output,
                          uint32_t* outputBytes, const TXCDecodeParams* params, TXCDecodeStats*)
    {
        EXPECT_EQ(params->decodeFlags, kTXCDecodeNoConcealment);
        sizes.push_back(length);
        const int16_t value = input != nullptr && length > 0 ? input[0] : 0;
        // On failure the buffer is filled with 1234 and reported as 0 bytes. Zeros in the caller's
        // output then prove that the stream made the silence itself and did not pass on what the
        // decoder left behind.
        for (uint32_t i = 0; i < *outputBytes / 2; ++i)
            output[i] = decodeResult == 0 ? value : 1234;
        if (decodeResult != 0)
            *outputBytes = 0;
        return decodeResult;
    }
    static void Free(TXCDecoder* decoder)
    {
        EXPECT_EQ(decoder, Handle());
        ++frees;
    }
    static void Reset()
    {
        sizes.clear();
        createResult = 0;
        decodeResult = 0;
        frees = 0;
    }
};
std::vector<uint32_t> Stub::sizes;
int32_t Stub::createResult = 0;
int32_t Stub::decodeResult = 0;
int Stub::frees = 0;

// Passed as the last constructor argument to replace the decoder. The real decoder tests leave
// that argument out.
constexpr UUTXC::DecoderCalls kStub{&Stub::Create, &Stub::Decode, &Stub::Free};

// Compressed data of blocks whose bytes all equal the block's number + 1.
std::vector<uint8_t> Blocks(const std::vector<uint16_t>& sizes)
{
    std::vector<uint8_t> data;
    for (size_t i = 0; i < sizes.size(); ++i)
        data.insert(data.end(), sizes[i], static_cast<uint8_t>(i + 1));
    return data;
}

class TXCStream : public ::testing::Test {
protected:
    // The stub's state is static and would otherwise carry over from one test to the next.
    void SetUp() override { Stub::Reset(); }
};

TEST_F(TXCStream, DecodesWholeBlocksDirectlyAndTheRestThroughItsBuffer)
{
    const std::vector<uint16_t> sizes = {100, 120, 90, 110, 80, 70};
    const int32_t total = 6 * 2048;
    DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}), 0, false, total, sizes.data(), 6,
                                       static_cast<int32_t>(Blocks(sizes).size()), kStub);
    std::vector<int16_t> out(5000, -1);
    // Four whole blocks make 8192 bytes, and the remaining 1808 come from the start of block 5.
    // That block has to be decoded in full, so its 80 compressed bytes are already in the list,
    // while block 6 has not been touched.
    EXPECT_EQ(stream.Read(out.data(), 10000, true), 10000);
    EXPECT_EQ(Stub::sizes, (std::vector<uint32_t>{100, 120, 90, 110, 80}));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1024], 2);
    EXPECT_EQ(out[4095], 4);
    EXPECT_EQ(out[4096], 5);
    EXPECT_EQ(out[4999], 5); // the first 1808 bytes of block 5
    EXPECT_EQ(stream.GetPosition(), 10000);
    // The rest of block 5 comes from the buffer, then block 6.
    EXPECT_EQ(stream.Read(out.data(), 4000, true), 2288);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[119], 5); // 240 bytes were left of block 5
    EXPECT_EQ(out[120], 6);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.Read(out.data(), 10, true), 0);
    EXPECT_EQ(stream.GetError(), 0);
}

TEST_F(TXCStream, SeekThroughATableWhoseSizesAddUpPast32Bits)
{
    // The longest sound the 32-bit length allows, with every block at the
    // largest size and no compressed length to check the table against.
    const int32_t blocks = INT32_MAX / 2048;
    // 1048575 blocks of 65535 bytes add up to 68718362625, far beyond 32 bits. A sum that wrapped
    // could come out as a small offset and put the source at a wrong place instead of at its end.
    const std::vector<uint16_t> sizes(static_cast<size_t>(blocks), 65535);
    ScriptedBufferedInput* source = nullptr;
    DecompressFromBufferedInput stream(MakeScriptedInput(std::vector<uint8_t>(10, 1), {}, &source), 0, false,
                                       blocks * 2048, sizes.data(), blocks, -1, kStub);
    EXPECT_EQ(stream.Seek(blocks * 2048 - 1), blocks * 2048 - 1);
    EXPECT_EQ(source->GetPosition(), 10); // past the data: the source's end
}

TEST_F(TXCStream, OddReadsNeverDecodeIntoAMisalignedBuffer)
{
    const std::vector<uint16_t> sizes = {100, 120, 90};
    DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}), 0, false, 3 * 2048, sizes.data(), 3,
                                       310, kStub);
    // After an odd first read the rest of the caller's buffer is misaligned
    // for samples: blocks go through the block buffer, and the bytes still
    // come out in order.
    std::vector<uint8_t> out(3 * 2048 + 1, 0xEE);
    EXPECT_EQ(stream.Read(out.data(), 1, true), 1);
    // One byte more is asked than remains, so the count also shows that the single byte already
    // read was taken off the length.
    EXPECT_EQ(stream.Read(out.data() + 1, 3 * 2048, true), 3 * 2048 - 1);
    for (int block = 0; block < 3; ++block) {
        int16_t sample;
        // The first read went to out[0], so offsets in the buffer equal positions in the sound.
        // Byte 100 of each block lies well inside it and must hold that block's number.
        std::memcpy(&sample, out.data() + block * 2048 + 100, 2);
        EXPECT_EQ(sample, block + 1);
    }
}

TEST_F(TXCStream, SeekGoesToTheBlockStartAndSkipsIntoIt)
{
    const std::vector<uint16_t> sizes = {100, 120, 90, 110};
    ScriptedBufferedInput* source = nullptr;
    DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}, &source), 1, false, 4 * 2048,
                                       sizes.data(), 4, 420, kStub);
    // 5000 is 2 * 2048 + 904, so the source goes to the start of block 3, at 100 + 120 = 220. The
    // 904 decoded bytes before the target still have to be dropped when reading.
    EXPECT_EQ(stream.Seek(5000), 5000);
    EXPECT_EQ(source->GetPosition(), 220);
    EXPECT_EQ(stream.GetPosition(), 5000);
    std::vector<int16_t> out(2000, -1);
    // Block 3 has 2048 - 904 = 1144 bytes left, so the last 48 of this read come from block 4.
    EXPECT_EQ(stream.Read(out.data(), 1192, true), 1192); // 904 skipped of block 3's 2048
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(stream.GetPosition(), 6192);
    // A seek to where the stream already is changes nothing.
    const int seeks = source->seeks;
    EXPECT_EQ(stream.Seek(6192), 6192);
    EXPECT_EQ(source->seeks, seeks);
    // A target past the end is cut to the sound's length, 8192.
    EXPECT_EQ(stream.Seek(1 << 30), 4 * 2048);
    EXPECT_TRUE(stream.AtEnd());
}

TEST_F(TXCStream, GathersABlockOfferedInPieces)
{
    const std::vector<uint16_t> sizes = {300, 200};
    // No offered run holds the 300 bytes of the first block, and one run is empty. The stream has
    // to collect a block before it calls the decoder, as the recorded sizes 300 and 200 confirm.
    DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {7, 0, 100, 1, 250}), 2, true, 2 * 4096,
                                       sizes.data(), 2, 500, kStub);
    std::vector<int16_t> out(4096, -1);
    int32_t got = 0;
    while (got < 2 * 4096) {
        const int32_t n = stream.Read(reinterpret_cast<uint8_t*>(out.data()) + got, 2 * 4096 - got, true);
        // A read may return less than asked, but one that returned 0 here would loop forever, so
        // the test stops instead.
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(Stub::sizes, (std::vector<uint32_t>{300, 200}));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2048], 2);
}

TEST_F(TXCStream, PartialLastBlockTakesTheRemainingBytes)
{
    // 2.5 blocks of sound: the table lists two whole blocks only.
    const std::vector<uint16_t> sizes = {100, 120};
    std::vector<uint8_t> data = Blocks({100, 120, 40});
    // The third block's size is not in the table. It is what remains of the data, 260 - 220 = 40
    // bytes, and only the first 1024 of its 2048 decoded bytes belong to the sound.
    DecompressFromBufferedInput stream(MakeScriptedInput(data, {}), 0, false, 2 * 2048 + 1024, sizes.data(), 2,
                                       static_cast<int32_t>(data.size()), kStub);
    std::vector<int16_t> out(4000, -1);
    EXPECT_EQ(stream.Read(out.data(), 8000, true), 5120);
    EXPECT_EQ(Stub::sizes, (std::vector<uint32_t>{100, 120, 40}));
    EXPECT_EQ(out[2559], 3);
    EXPECT_TRUE(stream.AtEnd());
}

TEST_F(TXCStream, BadTablesAndFailuresPlayAsSilenceWithAnError)
{
    const std::vector<uint16_t> sizes = {100, 120, 90};
    {
        // The table lists fewer blocks than the sound has.
        DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}), 0, false, 5 * 2048, sizes.data(), 3,
                                           310, kStub);
        // A table that does not fit is found in the constructor. The stream then has nothing to
        // play: it stands at its end at once and reads return 0. Decoder failures further down
        // differ, as they keep the full length and give silence.
        EXPECT_EQ(stream.GetError(), UUInputErrorInvalidData);
        EXPECT_TRUE(stream.AtEnd());
        int16_t out[8];
        EXPECT_EQ(stream.Read(out, 16, true), 0);
    }
    {
        // The listed blocks are longer than the data.
        DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}), 0, false, 3 * 2048, sizes.data(), 3,
                                           200, kStub);
        // The table adds up to 310 bytes, but the stated compressed length is only 200.
        EXPECT_EQ(stream.GetError(), UUInputErrorInvalidData);
        EXPECT_TRUE(stream.AtEnd());
    }
    // Reads the whole sound and expects silence with the error kept.
    auto expectSilence = [&sizes] {
        DecompressFromBufferedInput stream(MakeScriptedInput(Blocks(sizes), {}), 0, false, 3 * 2048, sizes.data(), 3,
                                           310, kStub);
        std::vector<int16_t> out(3 * 1024, -1);
        EXPECT_EQ(stream.Read(out.data(), 3 * 2048, true), 3 * 2048);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), 3 * 1024);
        EXPECT_EQ(stream.GetError(), UUInputErrorInvalidData);
    };
    // A decoder that cannot be made: silence for the whole length.
    Stub::createResult = kTXCResultNoMemory;
    expectSilence();
    // No decoder was made, so there is none to free. In the decode failure below one was made, and
    // it must be freed once although its blocks failed.
    EXPECT_EQ(Stub::frees, 0);
    // A block that fails to decode is silence, and the error is kept.
    Stub::Reset();
    Stub::decodeResult = kTXCResultBadFrame;
    expectSilence();
    EXPECT_EQ(Stub::frees, 1);
}

TEST_F(TXCStream, DataThatEndsEarlyIsSilenceAndNeverSpins)
{
    const std::vector<uint16_t> sizes = {100, 120, 90};
    std::vector<uint8_t> data = Blocks(sizes);
    data.resize(150); // cut inside block 2
    // The compressed length of -1 means unknown, so the constructor cannot notice the cut. It
    // shows up in block 2, which gets 50 of its 120 bytes; the error is then end of file and not
    // invalid data, and the read still fills the whole length.
    DecompressFromBufferedInput stream(MakeScriptedInput(data, {}), 0, false, 3 * 2048, sizes.data(), 3, -1, kStub);
    std::vector<int16_t> out(3 * 1024, -1);
    EXPECT_EQ(stream.Read(out.data(), 3 * 2048, true), 3 * 2048);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1024], 0);
    EXPECT_EQ(stream.GetError(), UUInputErrorEndOfFile);
}

TEST(TXCStreamRealDecoder, PlaysEncodedBlocksAsTheDecoderDecodesThem)
{
    for (const bool stereo : {false, true}) {
        const int channels = stereo ? 2 : 1;
        const uint32_t rate = stereo ? 44100 : 22050;
        // Three frames of a sweep.
        std::vector<int16_t> pcm(3 * 1024 * static_cast<size_t>(channels));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(8000.0 * std::sin(0.002 * static_cast<double>(i * i / channels)));
        txctest::BlockEncoding encoding;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), 3 * 1024, channels, rate, encoding);
        // Three frames of input become four blocks, so the expected sound is four frames long:
        // 8192 bytes in mono and 16384 in stereo.
        ASSERT_EQ(blocks.size(), 4u);

        // The reference: each block decoded on its own by one decoder.
        TXCFormat format{static_cast<uint16_t>(channels), rate, 0, 0};
        // One decoder takes all blocks in order, as the stream does, so anything it carries from
        // one block to the next is the same on both sides.
        TXCDecoder* decoder = nullptr;
        ASSERT_EQ(TXCDecoderCreate(&decoder, &format), kTXCResultOk);
        std::vector<int16_t> expected;
        std::vector<uint16_t> sizes;
        std::vector<uint8_t> data;
        for (const auto& block : blocks) {
            std::vector<int16_t> frame(1024 * static_cast<size_t>(channels));
            uint32_t bytes = static_cast<uint32_t>(frame.size() * 2);
            // The same flag the stub insists on, so the reference and the stream decode under
            // equal settings.
            const TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
            ASSERT_EQ(TXCDecoderDecode(decoder, 1, block.data(), static_cast<uint32_t>(block.size()), frame.data(),
                                       &bytes, &params, nullptr),
                      kTXCResultOk);
            expected.insert(expected.end(), frame.begin(), frame.end());
            // Table entries are 16 bits wide, so a block must stay below 65536 bytes.
            sizes.push_back(static_cast<uint16_t>(block.size()));
            data.insert(data.end(), block.begin(), block.end());
        }
        TXCDecoderFree(decoder);

        // Through the stream, offered in awkward runs and read in odd sizes.
        const int32_t total = static_cast<int32_t>(expected.size() * 2);
        DecompressFromBufferedInput stream(MakeScriptedInput(data, {37, 0, 500, 3}), stereo ? 2 : 1, stereo, total,
                                           sizes.data(), static_cast<int32_t>(sizes.size()),
                                           static_cast<int32_t>(data.size()));
        std::vector<int16_t> out(expected.size(), -1);
        int32_t got = 0;
        // The first three requests end at byte 6064, inside a block for both formats. The last
        // asks for more than out has left, so the stream's own length is what ends it at total.
        for (int32_t want : {1000, 5000, 64, 100000}) {
            got += stream.Read(reinterpret_cast<uint8_t*>(out.data()) + got, want & ~1, true);
        }
        EXPECT_EQ(got, total);
        EXPECT_EQ(out, expected) << (stereo ? "stereo" : "mono");
        EXPECT_EQ(stream.GetError(), 0);
        // The decoded sound is not silence.
        EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);
    }
}

TEST(TXCStreamRealDecoder, UnparsableBlocksComeOutAsSilence)
{
    const std::vector<uint16_t> sizes = {4, 4};
    const std::vector<uint8_t> data(8, 0xFF);
    // Only rate 2 is run in stereo, where a block decodes to 4096 bytes instead of 2048. The
    // buffer of 4096 samples fits that larger case exactly, and in mono only its first half is
    // filled and counted.
    for (int32_t rate : {0, 1, 2}) {
        DecompressFromBufferedInput stream(MakeScriptedInput(data, {}), rate, rate == 2, 2 * (rate == 2 ? 4096 : 2048),
                                           sizes.data(), 2, 8);
        std::vector<int16_t> out(4096, -1);
        const int32_t n = stream.Read(out.data(), 8192, true);
        EXPECT_EQ(n, 2 * stream.GetBlockBytes());
        EXPECT_EQ(std::count(out.begin(), out.begin() + n / 2, 0), n / 2);
        EXPECT_EQ(stream.GetError(), UUInputErrorInvalidData);
    }
}

} // namespace
