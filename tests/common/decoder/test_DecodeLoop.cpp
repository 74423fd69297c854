// The frame loop: lost frames, refused flags, output capacity, failures.
#include <gtest/gtest.h>

#include <random>

#include "support/decoder/DecoderFixture.h"
#include "support/decoder/TXCEncoder.h"

namespace {

constexpr uint32_t kProgramFlags = kTXCDecodeNoConcealment;  // what the programs pass

// The 19 bits are padded to three bytes, so frames can be joined as byte vectors. The two five-bit
// fields at the end, 31 and 18, add up to 49, the number of bands in a long block.
std::vector<uint8_t> SilentLongFrame()
{
    txctest::BitWriter w;
    w.WriteBits("0 000 0  0000 11111 10010");
    w.AlignToByte();
    return w.Bytes();
}

// Differs from the silent frame in the last field alone: 31 + 31 = 62 runs past the 49 bands of a
// long block, which is what makes the decoder refuse it.
std::vector<uint8_t> BrokenLongFrame()
{
    txctest::BitWriter w;
    w.WriteBits("0 000 0  0000 11111 11111");
    w.AlignToByte();
    return w.Bytes();
}

TEST(DecodeLoop, ANullInputGivesOneFrameOfZeroBytesPerFrame)
{
    for (uint16_t channels : {uint16_t(1), uint16_t(2)}) {
        ScopedDecoder decoder(22050, channels);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        std::vector<int16_t> pcm;
        EXPECT_EQ(decoder.Decode(nullptr, 1, kProgramFlags, pcm), kTXCResultOk);
        // pcm counts 16-bit samples, so twice its size is the byte count: 1024 samples give 2048
        // bytes in mono and 4096 in stereo.
        ASSERT_EQ(pcm.size() * 2, channels == 1 ? 2048u : 4096u);
        for (int16_t s : pcm)
            ASSERT_EQ(s, 0);
        // The result has exactly three frames although pcm still held one from the call before, so
        // each call replaces the vector's contents.
        EXPECT_EQ(decoder.Decode(nullptr, 3, kProgramFlags, pcm), kTXCResultOk);
        EXPECT_EQ(pcm.size() * 2, 3u * decoder->bytesPerFrame);
    }
}

TEST(DecodeLoop, FlagsThatAskForConcealmentAreRefused)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    const std::vector<uint8_t> frame = SilentLongFrame();
    std::vector<int16_t> pcm;
    // None of these values carries the no-concealment flag, and that alone has the call refused,
    // with no output even though the frame itself is valid.
    for (uint32_t flags : {0u, uint32_t(kTXCDecodeMix), 1u << 2}) {
        EXPECT_EQ(decoder.Decode(&frame, 1, flags, pcm), kTXCResultUnsupported) << flags;
        EXPECT_TRUE(pcm.empty());
    }
    // The flags count for a null input too, where there is no frame to decode.
    EXPECT_EQ(decoder.Decode(nullptr, 1, 0, pcm), kTXCResultUnsupported);
}

// Each of the first three calls leaves out one argument: the decoder, the byte count, then the
// parameters. A missing output buffer is a different case and is answered as one that is too
// small.
TEST(DecodeLoop, MissingArgumentsAreRefused)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    int16_t out[1024];
    uint32_t bytes = sizeof out * 2;
    const TXCDecodeParams params{kProgramFlags, 0, 0, 0};
    EXPECT_EQ(TXCDecoderDecode(nullptr, 1, nullptr, 0, out, &bytes, &params, nullptr), kTXCResultBadFormat);
    EXPECT_EQ(TXCDecoderDecode(decoder.get(), 1, nullptr, 0, out, nullptr, &params, nullptr), kTXCResultBadFormat);
    EXPECT_EQ(TXCDecoderDecode(decoder.get(), 1, nullptr, 0, out, &bytes, nullptr, nullptr), kTXCResultBadFormat);
    // The byte count goes in as the capacity and comes back as the amount written, so it is set
    // again before this call and has to be 0 after it.
    bytes = 4096;
    EXPECT_EQ(TXCDecoderDecode(decoder.get(), 1, nullptr, 0, nullptr, &bytes, &params, nullptr),
              kTXCResultOutputTooSmall);
    EXPECT_EQ(bytes, 0u);
}

TEST(DecodeLoop, TheOutputCapacityIsChecked)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    const std::vector<uint8_t> frames = [] {
        std::vector<uint8_t> two = SilentLongFrame();
        const std::vector<uint8_t> one = SilentLongFrame();
        two.insert(two.end(), one.begin(), one.end());
        return two;
    }();
    std::vector<int16_t> pcm;
    // A mono frame takes 2048 bytes. One byte less and no part of the frame is delivered.
    EXPECT_EQ(decoder.Decode(&frames, 1, kProgramFlags, pcm, 2047), kTXCResultOutputTooSmall);
    EXPECT_TRUE(pcm.empty());
    // 4094 bytes hold the first frame and leave 2046, two short of the second. The call reports
    // the lack of room but keeps the 1024 samples already written.
    EXPECT_EQ(decoder.Decode(&frames, 2, kProgramFlags, pcm, 2048 + 2046), kTXCResultOutputTooSmall);
    EXPECT_EQ(pcm.size(), 1024u) << "the frame that fits is kept";
    EXPECT_EQ(decoder.Decode(&frames, 2, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_EQ(pcm.size(), 2048u);
    // Asking for no frames is a success with empty output, even with input at hand.
    EXPECT_EQ(decoder.Decode(&frames, 0, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_TRUE(pcm.empty());
}

TEST(DecodeLoop, AFailedFrameIsSilenceAndEndsTheCall)
{
    QuietDebugOutput quiet;
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::vector<uint8_t> block = SilentLongFrame();
    const std::vector<uint8_t> broken = BrokenLongFrame();
    // The block holds a good, a broken and another good frame. The third is there to show that
    // decoding stops at the failure: the output has two frames, not three.
    block.insert(block.end(), broken.begin(), broken.end());
    const std::vector<uint8_t> more = SilentLongFrame();
    block.insert(block.end(), more.begin(), more.end());
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&block, 3, kProgramFlags, pcm), kTXCResultBadFrame);
    ASSERT_EQ(pcm.size(), 2048u) << "the good frame and the failed frame's silence";
    for (int16_t s : pcm)
        ASSERT_EQ(s, 0);
    // The failed frame is written as silence but not counted.
    EXPECT_EQ(decoder->frameCounter, 1u);
    // The next call starts afresh at its own block.
    const std::vector<uint8_t> good = SilentLongFrame();
    EXPECT_EQ(decoder.Decode(&good, 1, kProgramFlags, pcm), kTXCResultOk);
}

TEST(DecodeLoop, MixModeFollowsTheFlagOnEveryCall)
{
    ScopedDecoder decoder(22050, 2);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::mt19937 random(3);
    txctest::FramePlan plan;
    plan.channelCount = 2;
    // Small values, -3 to 3 in one channel and -2 to 2 in the other. Together with the different
    // scale factors they make the channels differ, so equal outputs can come only from mix mode.
    for (int i = 0; i < 200; ++i) {
        plan.channels[0].quantised[size_t(i)] = int32_t(random() % 7) - 3;
        plan.channels[1].quantised[size_t(i)] = int32_t(random() % 5) - 2;
    }
    for (int b = 0; b < 49; ++b) {
        plan.channels[0].scaleFactors[size_t(b)] = 40;
        plan.channels[1].scaleFactors[size_t(b)] = 30;
    }
    txctest::BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    const std::vector<uint8_t> frame = writer.Bytes();
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&frame, 1, kProgramFlags | kTXCDecodeMix, pcm), kTXCResultOk);
    EXPECT_EQ(decoder->channelMode, kTXCChannelsMix);
    ASSERT_EQ(pcm.size(), 2048u);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(pcm[2 * i], pcm[2 * i + 1]) << "sample " << i;
    // The same frame on the same decoder without the flag brings back separate channels: the mode
    // is not carried over from the call before.
    EXPECT_EQ(decoder.Decode(&frame, 1, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_EQ(decoder->channelMode, kTXCChannelsSeparate);
}

// Valid frames of every type, damaged by bit flips and cuts: the decoder
// answers 0 or 19, always writes whole frames, and never reads or writes
// outside its buffers (run under the sanitizer build).
TEST(DecodeLoop, DamagedFramesFailCleanly)
{
    QuietDebugOutput quiet;
    std::mt19937 random(11);
    for (uint32_t rate : {22050u, 44100u}) {
        ScopedDecoder decoder(rate, 2);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        for (int type = 0; type < 8; ++type) {
            txctest::FramePlan plan;
            plan.blockType = type;
            plan.channelCount = 2;
            // The last end is 8, the number of windows in a type 3 block. The other types have one
            // window.
            plan.groupEnds = {2, 3, 8};
            const TXCBlockLayout& layout = txctest::LayoutsFor(rate).types[type];
            // Every third coefficient up to the end of the last coded band is filled, with -20 to
            // 20 in one channel and -1 to 1 in the other.
            for (int i = 0; i < layout.codedBandEnds[layout.codedBands - 1]; i += 3) {
                plan.channels[0].quantised[size_t(i)] = int32_t(random() % 41) - 20;
                plan.channels[1].quantised[size_t(i)] = int32_t(random() % 3) - 1;
            }
            for (int b = 0; b < kTXCMaxCodedBands; ++b) {
                plan.channels[0].scaleFactors[size_t(b)] = uint8_t(20 + b % 7);
                plan.channels[1].scaleFactors[size_t(b)] = uint8_t(50 - b % 5);
            }
            txctest::BitWriter writer;
            ASSERT_TRUE(txctest::WriteFrame(writer, plan, rate));
            const std::vector<uint8_t> clean = writer.Bytes();
            std::vector<int16_t> pcm;
            // The undamaged frame has to decode first, so that the failures counted below come
            // from the damage.
            ASSERT_EQ(decoder.Decode(&clean, 1, kProgramFlags, pcm), kTXCResultOk);
            int failures = 0;
            for (int trial = 0; trial < 300; ++trial) {
                std::vector<uint8_t> damaged = clean;
                if (trial % 3 == 0) {
                    // Cuts to between 0 and size - 1 bytes, so an empty input is among the cases.
                    damaged.resize(random() % damaged.size());
                } else {
                    for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                        damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
                }
                // Two frames are asked for while the input was written as one, so the decoder also
                // has to cope with running out of data. Damage need not make a frame invalid, so
                // both results are accepted.
                const TXCResult result = decoder.Decode(&damaged, 2, kProgramFlags, pcm);
                ASSERT_TRUE(result == kTXCResultOk || result == kTXCResultBadFrame) << result;
                ASSERT_EQ(pcm.size() % 2048, 0u);
                failures += result == kTXCResultBadFrame ? 1 : 0;
            }
            EXPECT_GT(failures, 0) << "type " << type << ": no damage was ever noticed";
        }
    }
}

}  // namespace
