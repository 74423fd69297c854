// The decoder's entry points: creation and its failures, the frame loop,
// committed frames decoded to committed hashes, and whole sounds through the
// test encoder and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/decoder/DecoderFixture.h"
#include "support/decoder/FixtureStreams.h"
#include "support/decoder/TXCEncoder.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace {

// One call of TXCDecoderCreate with the result it has to give. A rate or channel count outside the
// format gives BadFormat, while a flag for a feature that is not offered gives Unsupported.
struct CreateCase {
    uint32_t rate;
    uint16_t channels;
    uint32_t flags;
    TXCResult expected;
};

class DecoderCreate : public ::testing::TestWithParam<CreateCase> {};

TEST_P(DecoderCreate, AcceptsOrRefusesAndHandsOutNothingOnFailure)
{
    const CreateCase c = GetParam();
    // The count of live blocks is taken before creation and compared after the free, so a leak
    // shows in the failing cases as well as in the good ones.
    const int32_t liveBefore = TXCDecoderLiveBlockCount();
    TXCFormat format{c.channels, c.rate, c.flags, 0};
    // Starts as a pointer that is not null, so the check for null after a failure proves that
    // creation wrote to it. If it were left as it is, the free below would be given the address of
    // format.
    TXCDecoder* decoder = reinterpret_cast<TXCDecoder*>(&format);  // must be overwritten
    EXPECT_EQ(TXCDecoderCreate(&decoder, &format), c.expected);
    // The field goes in as 0 and has to be 1024 for refused formats too.
    EXPECT_EQ(format.samplesPerFrame, 1024u);
    if (c.expected == kTXCResultOk) {
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->bytesPerFrame, c.channels == 1 ? 2048u : 4096u);
        EXPECT_EQ(decoder->channelMode, c.channels == 1 ? TXCChannelMode::Mono : TXCChannelMode::Separate);
        EXPECT_GT(TXCDecoderLiveBlockCount(), liveBefore);
    } else {
        EXPECT_EQ(decoder, nullptr);
    }
    // Runs for both outcomes: after a failure the pointer is null and the free has no effect.
    TXCDecoderFree(decoder);
    EXPECT_EQ(TXCDecoderLiveBlockCount(), liveBefore);
}

// The accepted rates are matched exactly: 22050 passes and 22051 does not. Channel counts 0 and 3
// sit just outside the range of 1 to 2, and the flag cases use valid rates and channels so that
// the flag is what gets refused.
INSTANTIATE_TEST_SUITE_P(
    RatesChannelsAndFlags, DecoderCreate,
    ::testing::Values(CreateCase{8000, 1, 0, kTXCResultOk}, CreateCase{11025, 2, 0, kTXCResultOk},
                      CreateCase{16000, 1, 0, kTXCResultOk}, CreateCase{22050, 2, 0, kTXCResultOk},
                      CreateCase{32000, 2, 0, kTXCResultOk}, CreateCase{44100, 1, 0, kTXCResultOk},
                      CreateCase{44100, 2, 0, kTXCResultOk}, CreateCase{48000, 2, 0, kTXCResultBadFormat},
                      CreateCase{22051, 1, 0, kTXCResultBadFormat}, CreateCase{0, 1, 0, kTXCResultBadFormat},
                      CreateCase{22050, 3, 0, kTXCResultBadFormat}, CreateCase{22050, 0, 0, kTXCResultBadFormat},
                      CreateCase{22050, 1, kTXCCreatePrediction, kTXCResultUnsupported},
                      CreateCase{22050, 1, kTXCCreateStreamMode, kTXCResultUnsupported},
                      CreateCase{22050, 2, kTXCCreateDescramble, kTXCResultUnsupported},
                      CreateCase{22050, 2, 1u << 9, kTXCResultUnsupported}));

TEST(DecoderCreateArguments, MissingFormatOrOutIsRefused)
{
    TXCDecoder* decoder = nullptr;
    EXPECT_EQ(TXCDecoderCreate(&decoder, nullptr), kTXCResultBadFormat);
    EXPECT_EQ(decoder, nullptr);
    TXCFormat format{1, 22050, 0, 0};
    EXPECT_EQ(TXCDecoderCreate(nullptr, &format), kTXCResultBadFormat);
    TXCDecoderFree(nullptr);  // no effect
}

// Compares the rates on either side of the threshold by the band count of the wavelet block, type
// 4, which is the low-rate table's 88 or the high-rate table's 80.
TEST(DecoderCreateArguments, TheHighRateLayoutsStartAbove40000Hz)
{
    ScopedDecoder low(32000, 1);
    ScopedDecoder high(44100, 1);
    ASSERT_EQ(low.result(), kTXCResultOk);
    ASSERT_EQ(high.result(), kTXCResultOk);
    EXPECT_EQ(low->layouts.types[4].codedBands, 88);
    EXPECT_EQ(high->layouts.types[4].codedBands, 80);
}

// Every allocation of creation, made to fail in turn, gives 17, no decoder
// and nothing left allocated.
TEST(DecoderCreateAllocation, EveryFailedAllocationIsReportedAndCleanedUp)
{
    const int32_t liveBefore = TXCDecoderLiveBlockCount();
    int32_t allocations = 0;
    {
        // A full creation in its own scope shows how many blocks a decoder holds. The scope frees
        // it again, so the count is back at liveBefore when the loop starts.
        ScopedDecoder decoder(44100, 2);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        allocations = TXCDecoderLiveBlockCount() - liveBefore;
    }
    // A lower limit on the count, so that the loop below cannot pass by running few times or not
    // at all.
    ASSERT_GE(allocations, 10);
    for (int32_t failing = 0; failing < allocations; ++failing) {
        // The number is how many allocations succeed before one fails: 0 fails the first, and
        // allocations - 1 the last. The later the failure, the more blocks creation has to release
        // on its way out.
        TXCDecoderFailAllocationAfter(failing);
        TXCFormat format{2, 44100, 0, 0};
        TXCDecoder* decoder = nullptr;
        EXPECT_EQ(TXCDecoderCreate(&decoder, &format), kTXCResultNoMemory) << "allocation " << failing;
        EXPECT_EQ(decoder, nullptr);
        EXPECT_EQ(TXCDecoderLiveBlockCount(), liveBefore) << "allocation " << failing;
        // -1 switches the failure off again, so that it does not reach into later allocations or
        // other tests.
        TXCDecoderFailAllocationAfter(-1);
    }
}

}  // namespace

// The frame loop: lost frames, refused flags, output capacity, failures.
namespace {

constexpr uint32_t kProgramFlags = kTXCDecodeNoConcealment;  // what the programs pass

// The first byte carries the block type in bits 6 to 4, the field that ExpectTheCommittedHashes
// reads as well, and 000 selects type 0. Aligning matters when frames are joined, since each
// starts on a whole byte.
std::vector<uint8_t> SilentLongFrame()
{
    txctest::BitWriter w;
    w.WriteBits("0 000 0  0000 11111 10010");
    w.AlignToByte();
    return w.Bytes();
}

// The header is that of a valid long frame, so the decoder gets as far as the band data before it
// fails: the lengths 31 and 31 reach 62 where the block has 49 bands.
std::vector<uint8_t> BrokenLongFrame()
{
    txctest::BitWriter w;
    w.WriteBits("0 000 0  0000 11111 11111");
    w.AlignToByte();
    return w.Bytes();
}

// A null input stands for lost frames: the call succeeds and fills the requested number of frames
// with zeros. The size follows bytesPerFrame, so three frames come to 6144 bytes in mono and 12288
// in stereo.
TEST(DecodeLoop, ANullInputGivesOneFrameOfZeroBytesPerFrame)
{
    for (uint16_t channels : {uint16_t(1), uint16_t(2)}) {
        ScopedDecoder decoder(22050, channels);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        std::vector<int16_t> pcm;
        EXPECT_EQ(decoder.Decode(nullptr, 1, kProgramFlags, pcm), kTXCResultOk);
        ASSERT_EQ(pcm.size() * 2, channels == 1 ? 2048u : 4096u);
        for (int16_t s : pcm)
            ASSERT_EQ(s, 0);
        EXPECT_EQ(decoder.Decode(nullptr, 3, kProgramFlags, pcm), kTXCResultOk);
        EXPECT_EQ(pcm.size() * 2, 3u * decoder->bytesPerFrame);
    }
}

// The decoder does not hide lost frames itself, so a caller has to say that it expects none of
// that. Leaving the flag out is an error and not a silent default.
TEST(DecodeLoop, FlagsThatAskForConcealmentAreRefused)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    const std::vector<uint8_t> frame = SilentLongFrame();
    std::vector<int16_t> pcm;
    for (uint32_t flags : {0u, uint32_t(kTXCDecodeMix), 1u << 2}) {
        EXPECT_EQ(decoder.Decode(&frame, 1, flags, pcm), kTXCResultUnsupported) << flags;
        EXPECT_TRUE(pcm.empty());
    }
    EXPECT_EQ(decoder.Decode(nullptr, 1, 0, pcm), kTXCResultUnsupported);
}

// A missing decoder, byte count or parameter block gives BadFormat, whereas a null output pointer
// gives OutputTooSmall whatever capacity is claimed for it.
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
    // Set anew because the count is both input and output. The 4096 bytes would be enough for a
    // mono frame, so the refusal comes from the null pointer and not from the capacity.
    bytes = 4096;
    EXPECT_EQ(TXCDecoderDecode(decoder.get(), 1, nullptr, 0, nullptr, &bytes, &params, nullptr),
              kTXCResultOutputTooSmall);
    EXPECT_EQ(bytes, 0u);
}

// The capacity is checked frame by frame and not for the whole request: with 2047 bytes nothing is
// written, and with 4094 the first of two frames is. Callers have to look at the size of the
// output even after an error.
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
    EXPECT_EQ(decoder.Decode(&frames, 1, kProgramFlags, pcm, 2047), kTXCResultOutputTooSmall);
    EXPECT_TRUE(pcm.empty());
    EXPECT_EQ(decoder.Decode(&frames, 2, kProgramFlags, pcm, 2048 + 2046), kTXCResultOutputTooSmall);
    EXPECT_EQ(pcm.size(), 1024u) << "the frame that fits is kept";
    EXPECT_EQ(decoder.Decode(&frames, 2, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_EQ(pcm.size(), 2048u);
    EXPECT_EQ(decoder.Decode(&frames, 0, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_TRUE(pcm.empty());
}

// A bad frame still takes its place in the output, so the sound before it keeps its timing. What
// follows in the same block is dropped, since the start of the next frame is known only once the
// one before it has been read.
TEST(DecodeLoop, AFailedFrameIsSilenceAndEndsTheCall)
{
    QuietDebugOutput quiet;
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::vector<uint8_t> block = SilentLongFrame();
    const std::vector<uint8_t> broken = BrokenLongFrame();
    block.insert(block.end(), broken.begin(), broken.end());
    const std::vector<uint8_t> more = SilentLongFrame();
    block.insert(block.end(), more.begin(), more.end());
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&block, 3, kProgramFlags, pcm), kTXCResultBadFrame);
    ASSERT_EQ(pcm.size(), 2048u) << "the good frame and the failed frame's silence";
    for (int16_t s : pcm)
        ASSERT_EQ(s, 0);
    // One good frame was counted before the failure, and the silent frame adds nothing to the
    // counter.
    EXPECT_EQ(decoder->frameCounter, 1u);
    // The next call starts afresh at its own block.
    const std::vector<uint8_t> good = SilentLongFrame();
    // A failure leaves the decoder usable: the next call needs no reset and no new decoder.
    EXPECT_EQ(decoder.Decode(&good, 1, kProgramFlags, pcm), kTXCResultOk);
}

// Decodes one stereo frame twice with the same decoder, first with the mix flag and then without
// it. The mode set at creation is therefore no more than a starting value, and each call chooses
// again.
TEST(DecodeLoop, MixModeFollowsTheFlagOnEveryCall)
{
    ScopedDecoder decoder(22050, 2);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    std::mt19937 random(3);
    txctest::FramePlan plan;
    plan.channelCount = 2;
    for (int i = 0; i < 200; ++i) {
        plan.channels[0].quantised[size_t(i)] = int32_t(random() % 7) - 3;
        plan.channels[1].quantised[size_t(i)] = int32_t(random() % 5) - 2;
    }
    // 49 is the number of bands in a long block. The unequal factors, 40 and 30, keep the two
    // coded channels apart in level.
    for (int b = 0; b < 49; ++b) {
        plan.channels[0].scaleFactors[size_t(b)] = 40;
        plan.channels[1].scaleFactors[size_t(b)] = 30;
    }
    txctest::BitWriter writer;
    ASSERT_TRUE(txctest::WriteFrame(writer, plan, 22050));
    const std::vector<uint8_t> frame = writer.Bytes();
    std::vector<int16_t> pcm;
    EXPECT_EQ(decoder.Decode(&frame, 1, kProgramFlags | kTXCDecodeMix, pcm), kTXCResultOk);
    EXPECT_EQ(decoder->channelMode, TXCChannelMode::Mix);
    ASSERT_EQ(pcm.size(), 2048u);
    // The output is interleaved, so the two samples of a pair are the left and right outputs at
    // the same moment.
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(pcm[2 * i], pcm[2 * i + 1]) << "sample " << i;
    EXPECT_EQ(decoder.Decode(&frame, 1, kProgramFlags, pcm), kTXCResultOk);
    EXPECT_EQ(decoder->channelMode, TXCChannelMode::Separate);
}

// Valid frames of every type, damaged by bit flips and cuts: the decoder
// answers 0 or 19, always writes whole frames, and never reads or writes
// outside its buffers (run under the sanitizer build).
TEST(DecodeLoop, DamagedFramesFailCleanly)
{
    QuietDebugOutput quiet;
    // The fixed seed makes each run damage the same bits, so a failing trial can be repeated.
    std::mt19937 random(11);
    for (uint32_t rate : {22050u, 44100u}) {
        ScopedDecoder decoder(rate, 2);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        for (int type = 0; type < 8; ++type) {
            txctest::FramePlan plan;
            plan.blockType = type;
            plan.channelCount = 2;
            plan.groupEnds = {2, 3, 8};
            // Taken for the same rate as the decoder, since the wavelet and hybrid types have
            // other band tables above 40000 Hz.
            const TXCBlockLayout& layout = txctest::LayoutsFor(rate).types[type];
            for (int i = 0; i < layout.codedBandEnds[layout.codedBands - 1]; i += 3) {
                plan.channels[0].quantised[size_t(i)] = int32_t(random() % 41) - 20;
                plan.channels[1].quantised[size_t(i)] = int32_t(random() % 3) - 1;
            }
            // Filled up to the largest band count of any type, so the loop serves all eight
            // layouts. The factors stay within 20 to 26 and 46 to 50.
            for (int b = 0; b < kTXCMaxCodedBands; ++b) {
                plan.channels[0].scaleFactors[size_t(b)] = uint8_t(20 + b % 7);
                plan.channels[1].scaleFactors[size_t(b)] = uint8_t(50 - b % 5);
            }
            txctest::BitWriter writer;
            ASSERT_TRUE(txctest::WriteFrame(writer, plan, rate));
            const std::vector<uint8_t> clean = writer.Bytes();
            std::vector<int16_t> pcm;
            ASSERT_EQ(decoder.Decode(&clean, 1, kProgramFlags, pcm), kTXCResultOk);
            int failures = 0;
            for (int trial = 0; trial < 300; ++trial) {
                std::vector<uint8_t> damaged = clean;
                if (trial % 3 == 0) {
                    damaged.resize(random() % damaged.size());
                } else {
                    // One to four flips at random places. Two may hit the same bit and cancel out,
                    // which is harmless because a successful decode is allowed.
                    for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                        damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
                }
                const TXCResult result = decoder.Decode(&damaged, 2, kProgramFlags, pcm);
                ASSERT_TRUE(result == kTXCResultOk || result == kTXCResultBadFrame) << result;
                // 2048 samples are one stereo frame, so a frame is either written whole or not at
                // all, also when the call fails.
                ASSERT_EQ(pcm.size() % 2048, 0u);
                failures += result == kTXCResultBadFrame ? 1 : 0;
            }
            EXPECT_GT(failures, 0) << "type " << type << ": no damage was ever noticed";
        }
    }
}

}  // namespace

// Committed frames of every block type decode to committed hashes of their
// PCM, so any change to the synthesis output shows.
//
// The fixture files were written by the test encoder; to write them again (a
// deliberate change of the encoder), run
//   build/tools/write_decoder_fixtures tests/common/decoder/fixtures
// and update the hashes below from this test's output.
namespace {

using txctest::FixtureStream;
using txctest::kFixtureBlockTypes;

// Finds the fixtures next to this source through the path the compiler was given, so with a
// relative path the test has to run from the directory that the path starts at. The last forward
// slash marks the end of the directory.
std::string FixtureDirectory()
{
    std::string file = __FILE__;
    return file.substr(0, file.find_last_of('/')) + "/fixtures/";
}

// The 64-bit FNV-1a hash over the bytes of the samples. An empty vector gives the starting value.
uint64_t Fnv1a(const std::vector<int16_t>& pcm)
{
    uint64_t h = 14695981039346656037ull;
    for (int16_t s : pcm)
        for (int shift : {0, 8}) {
            // The low byte goes first whatever the byte order of the machine, so the hashes hold
            // everywhere. The sample -2 is 0xFFFE and feeds 0xFE, then 0xFF. The exclusive or has
            // to come before the multiplication, or it is a different hash.
            h ^= uint8_t(uint16_t(s) >> shift);
            h *= 1099511628211ull;
        }
    return h;
}

// Per stream of txctest::kFixtureStreams, in order.
struct FixtureHashes {
    uint64_t hash;     // of the whole decoded PCM
    uint64_t mixHash;  // stereo, decoded in mix mode
};

// The first stream's mixHash of 0 is a filler: mix hashes are compared only for streams with two
// channels.
const FixtureHashes kFixtureHashes[txctest::kFixtureStreamCount] = {
    {0x8f040ee90b783bc1ull, 0},
    {0xecdc5552fa921ea9ull, 0xf8fd42df3fee6e41ull},
    {0x8a1bce828ee9715bull, 0x52148dae739ed679ull},
};

// One decoder runs through all the blocks, because each frame's output depends on what the one
// before left behind. The first frame is kept here, unlike in DecodeAll, so the hash covers all
// that was written.
std::vector<int16_t> DecodeBlocks(const std::vector<std::vector<uint8_t>>& blocks, const FixtureStream& f,
                                  uint32_t flags)
{
    ScopedDecoder decoder(f.rate, uint16_t(f.channels));
    std::vector<int16_t> all, pcm;
    for (const auto& block : blocks) {
        EXPECT_EQ(decoder.Decode(&block, 1, flags, pcm), kTXCResultOk);
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
}

// Shared by the two tests below. A failed ASSERT leaves this function only, so the remaining
// streams are skipped but the calling test goes on.
void ExpectTheCommittedHashes()
{
    for (int stream = 0; stream < txctest::kFixtureStreamCount; ++stream) {
        const FixtureStream& f = txctest::kFixtureStreams[stream];
        std::vector<std::vector<uint8_t>> blocks;
        ASSERT_TRUE(txctest::ReadBlocks(FixtureDirectory() + f.file, blocks)) << f.file;
        ASSERT_EQ(blocks.size(), kFixtureBlockTypes.size()) << f.file;
        // Each frame names the block type it was written with.
        for (size_t g = 0; g < blocks.size(); ++g)
            ASSERT_EQ((blocks[g][0] >> 4) & 7, kFixtureBlockTypes[g]) << f.file << " frame " << g;
        const std::vector<int16_t> pcm = DecodeBlocks(blocks, f, kTXCDecodeNoConcealment);
        ASSERT_EQ(pcm.size(), blocks.size() * 1024 * size_t(f.channels));
        // The message carries the new hash, ready to be copied into the table after a deliberate
        // change.
        EXPECT_EQ(Fnv1a(pcm), kFixtureHashes[stream].hash) << f.file << std::hex << " hash 0x" << Fnv1a(pcm);
        if (f.channels == 2) {
            const std::vector<int16_t> mix = DecodeBlocks(blocks, f, kTXCDecodeNoConcealment | kTXCDecodeMix);
            EXPECT_EQ(Fnv1a(mix), kFixtureHashes[stream].mixHash) << f.file << std::hex << " mix hash 0x" << Fnv1a(mix);
        }
    }
}

TEST(SynthesisFixtures, DecodeToTheCommittedHashes)
{
    ExpectTheCommittedHashes();
}

// The vector paths change the schedule of the arithmetic, never its
// operations: every one gives the same PCM.
TEST(SynthesisFixtures, EveryVectorPathDecodesToTheCommittedHashes)
{
    // A scoped limit per round, so each level is undone before the next is set. The trace adds the
    // level in use to the failure messages, which would otherwise look the same for every path.
    for (TXCSimd level : kTXCSimdLevels) {
        ScopedSimdLevel limit(level);
        SCOPED_TRACE(int(limit.used()));
        ExpectTheCommittedHashes();
    }
}

}  // namespace

// Whole sounds through the test encoder (every block type) and the decoder.
namespace {

// A sweep over the whole band with noise and clicks, per channel a little
// different so that stereo coding has something to do.
std::vector<int16_t> TestPcm(size_t samples, int channels, uint32_t rate, uint32_t seed, double level = 1.0)
{
    // The generator's numbers are fixed by the standard but those of the normal distribution are
    // not, so the exact samples depend on the library. The tests on this signal therefore check
    // error limits and not hashes.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 800.0 * level);
    std::vector<int16_t> pcm(samples * size_t(channels));
    const double pi = 3.14159265358979323846;
    double phase = 0;
    for (size_t i = 0; i < samples; ++i) {
        // Rises in a straight line from 40 Hz to almost half the sample rate, so every band gets
        // some signal at some time.
        const double f = 40.0 + (rate / 2.0 - 40.0) * double(i) / samples;
        // The phase is summed up step by step, which keeps the sine free of jumps while its
        // frequency changes.
        phase += 2 * pi * f / rate;
        for (int c = 0; c < channels; ++c) {
            // The second channel runs one radian ahead and draws its own noise, so the channels
            // are related but not equal.
            double v = 9000.0 * level * std::sin(phase + c) + noise(random);
            // A click at samples 700, 3200, 5700 and so on, in all channels at once.
            if (i % 2500 == 700)
                v += 9000.0 * level;
            // Clamped before the conversion, since a peak, a click and noise together can come
            // near or past the 16-bit range.
            pcm[i * size_t(channels) + size_t(c)] = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return pcm;
}

// Decodes the blocks and drops the first frame (the lag of one frame).
std::vector<int16_t> DecodeAll(const std::vector<std::vector<uint8_t>>& blocks, uint32_t rate, int channels,
                               uint32_t flags = kTXCDecodeNoConcealment)
{
    ScopedDecoder decoder(rate, uint16_t(channels));
    EXPECT_EQ(decoder.result(), kTXCResultOk);
    std::vector<int16_t> all, pcm;
    for (const auto& block : blocks) {
        EXPECT_EQ(decoder.Decode(&block, 1, flags, pcm), kTXCResultOk);
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    const size_t frame = 1024 * size_t(channels);
    // Fewer samples than one frame give an empty result, because the iterator below would point
    // past the end.
    if (all.size() < frame)
        return {};
    return std::vector<int16_t>(all.begin() + long(frame), all.end());
}

struct Quality {
    double snr;       // dB
    int32_t worst;    // largest sample error
};

// Measures the samples both vectors have, so extra output after the signal, such as the padding of
// the last block, does not count as an error.
Quality Compare(const std::vector<int16_t>& want, const std::vector<int16_t>& got)
{
    double signal = 0, error = 0;
    int32_t worst = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        const double d = double(got[i]) - want[i];
        signal += double(want[i]) * want[i];
        error += d * d;
        worst = std::max(worst, int32_t(std::fabs(d)));
    }
    // Output that is too short gets the worst possible marks, which fail any limit used here.
    // Without this an empty decode would look perfect.
    if (got.size() < want.size())
        return {0.0, 65535};
    // Equal signals would divide by zero, so they get a fixed 200 dB. Otherwise an error with a
    // hundredth of the signal's energy gives 20 dB.
    return {error == 0 ? 200.0 : 10.0 * std::log10(signal / error), worst};
}

// The finest scale factor (gain 0.5) with the |q|^1.5 law leaves a step of
// 0.75 (2 |x|)^(1/3) at a coefficient x. Long transforms carry a sample at
// about 32 times its size, the short ones at about 11 times, the wavelet tree
// at 1.4 times, so a loud signal is coded within 2 steps of 16-bit output by
// long blocks, 3 by short ones and only about 15 by wavelet and hybrid
// blocks; those reach 2 steps on quiet signals.
struct Sequence {
    const char* name;
    // Shorter than the number of blocks in most cases, so it is not one entry per block.
    // Neighbouring types have to fit: a short right side needs a short left side after it.
    std::vector<int32_t> types;
    int32_t loudWorst;  // largest error for a signal of about 10^4
    double loudSnr;     // and the signal-to-noise ratio it keeps, in dB
};

// The mixed sequence visits all eight types and so takes the wavelet blocks' error limit of 16,
// while its long and short blocks lift the overall ratio to 72 dB.
const Sequence kSequences[] = {
    {"long", {0}, 2, 78},         {"long_short", {1, 2}, 2, 78}, {"eight_short", {3}, 3, 75},
    {"wavelet", {4}, 16, 65},     {"hybrid_low", {5}, 16, 67},   {"hybrid_high", {6}, 16, 67},
    {"short_edges", {7}, 2, 78},  {"mixed", {0, 1, 3, 4, 5, 6, 7, 2, 0, 1, 7, 3, 2}, 16, 72}};

struct Format {
    uint32_t rate;
    int channels;
};

class SoundRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(SoundRoundTrip, FineScaleFactorsKeepTheFormatsPrecision)
{
    const Format f = GetParam();
    // The 300 extra samples leave the last frame partly filled. 14 full frames, the partial one
    // and one more for the lag make the 16 blocks expected below.
    const size_t samples = 14 * 1024 + 300;
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 1);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        // A high limit on the quantised values, so that the loud signal can be coded with fine
        // steps. The coarse test below sets 7 in the same place.
        encoding.maxMagnitude = 8191;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        ASSERT_EQ(blocks.size(), 16u) << seq.name;
        const Quality q = Compare(pcm, DecodeAll(blocks, f.rate, f.channels));
        EXPECT_LE(q.worst, seq.loudWorst) << seq.name;
        EXPECT_GE(q.snr, seq.loudSnr) << seq.name;
    }
}

TEST_P(SoundRoundTrip, FineScaleFactorsOnAQuietSignalStayWithinTwoSteps)
{
    const Format f = GetParam();
    const size_t samples = 8 * 1024;
    // At 1/256 of the level the sine and the clicks peak at about 35 and the noise has a deviation
    // of about 3. The quantiser's step grows with the coefficient, so on this signal the wavelet
    // types have to keep to 2 as well, where 16 is allowed on the loud one.
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 3, 1.0 / 256);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        EXPECT_LE(Compare(pcm, DecodeAll(blocks, f.rate, f.channels)).worst, 2) << seq.name;
    }
}

TEST_P(SoundRoundTrip, CoarseQuantisationKeepsTheNoiseFloor)
{
    const Format f = GetParam();
    const size_t samples = 14 * 1024;
    const std::vector<int16_t> pcm = TestPcm(samples, f.channels, f.rate, f.rate + 2);
    for (const Sequence& seq : kSequences) {
        txctest::BlockEncoding encoding;
        encoding.types = seq.types;
        encoding.maxMagnitude = 7;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, f.channels, f.rate, encoding);
        ASSERT_FALSE(blocks.empty()) << seq.name;
        const Quality q = Compare(pcm, DecodeAll(blocks, f.rate, f.channels));
        // Largest magnitude 7 per band: each band's peak is coded to within
        // about a tenth, which keeps the error some 20 dB below the signal.
        EXPECT_GE(q.snr, 19.0) << seq.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundRoundTrip,
                         ::testing::Values(Format{11025, 1}, Format{22050, 2}, Format{44100, 2}),
                         [](const ::testing::TestParamInfo<Format>& p) {
                             // Gives names such as 22050Stereo. Test names have to be unique and
                             // may hold only letters, digits and underscores.
                             return std::to_string(p.param.rate) + (p.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST(RoundTripStereo, MidSideCodingGivesBothChannelsBack)
{
    const size_t samples = 10 * 1024;
    for (uint32_t rate : {22050u, 44100u}) {
        const std::vector<int16_t> pcm = TestPcm(samples, 2, rate, 11);
        for (const Sequence& seq : kSequences) {
            txctest::BlockEncoding encoding;
            encoding.types = seq.types;
            encoding.midSide = true;
            const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, 2, rate, encoding);
            ASSERT_FALSE(blocks.empty());
            const Quality q = Compare(pcm, DecodeAll(blocks, rate, 2));
            // Each output adds the errors of both coded channels.
            EXPECT_LE(q.worst, 2 * seq.loudWorst) << rate << " " << seq.name;
            // Two independent errors of equal power raise the noise by 3 dB, so a loss of 4 dB is
            // allowed: long blocks have to reach 74 instead of 78.
            EXPECT_GE(q.snr, seq.loudSnr - 4) << rate << " " << seq.name;
        }
    }
}

// Mix mode synthesises only the second coded channel: without M/S it is
// made the sum L + R, with M/S it already is B = (L + R) / 2 and stays so.
TEST(RoundTripStereo, MixModeSendsTheSecondChannelToBothOutputs)
{
    const size_t samples = 6 * 1024;
    const std::vector<int16_t> pcm = TestPcm(samples, 2, 22050, 12);
    for (bool midSide : {false, true}) {
        txctest::BlockEncoding encoding;
        // A chain whose sides fit: type 1 leads from long to short, 3 and 7 are short on both
        // sides, and 2 leads back to long.
        encoding.types = {1, 3, 7, 2};
        encoding.midSide = midSide;
        const auto blocks = txctest::EncodeBlocks(pcm.data(), samples, 2, 22050, encoding);
        const std::vector<int16_t> out = DecodeAll(blocks, 22050, 2, kTXCDecodeNoConcealment | kTXCDecodeMix);
        ASSERT_EQ(out.size(), pcm.size());
        int32_t worst = 0;
        for (size_t i = 0; i < samples; ++i) {
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
            const int32_t sum = int32_t(pcm[2 * i]) + pcm[2 * i + 1];
            // With both inputs at 20000 the sum is 40000, which the output limits to 32767 without
            // M/S. With M/S the expected value is the half sum, 20000, which always fits.
            const int32_t want = midSide ? int32_t(std::lround(sum / 2.0)) : std::clamp(sum, -32768, 32767);
            worst = std::max(worst, std::abs(out[2 * i] - want));
        }
        EXPECT_LE(worst, 3) << midSide;
    }
}

// The encoder reports a refusal as an empty list of blocks, which is why the round trips check the
// list before they decode it.
TEST(RoundTripEncoder, RefusesBrokenSequences)
{
    const std::vector<int16_t> pcm = TestPcm(2048, 1, 22050, 13);
    txctest::BlockEncoding encoding;
    encoding.types = {0, 3};  // a short left side after a long right side
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
    // Type 1 ends in a short right side and starts with a long left side, so it cannot follow
    // itself.
    encoding.types = {1, 1};
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
    // Block types run from 0 to 7, so 8 is the first value out of range.
    encoding.types = {8};
    EXPECT_TRUE(txctest::EncodeBlocks(pcm.data(), 2048, 1, 22050, encoding).empty());
}

}  // namespace
