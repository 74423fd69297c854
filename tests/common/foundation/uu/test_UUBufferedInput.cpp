#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "foundation/uu/UUBufferedInput.h"
#include "support/foundation/ScriptedBufferedInput.h"

namespace {

using support::MakeScriptedInput;
using support::ScriptedBufferedInput;

std::vector<uint8_t> Ramp(int n)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

TEST(UUInputFromBufferedInput, CopiesAcrossOddAndEmptyRuns)
{
    const std::vector<uint8_t> data = Ramp(100);
    ScriptedBufferedInput* source = nullptr;
    UUInputFromBufferedInput input(MakeScriptedInput(data, {3, 0, 5, 1, 0, 7}, &source));

    std::vector<uint8_t> out(100, 0);
    // Without wait the read stops at the first empty run.
    EXPECT_EQ(input.Read(out.data(), 60, false), 3);
    EXPECT_EQ(source->fills, 0);
    int32_t got = 3;
    // With wait an empty run is filled and reading goes on.
    got += input.Read(out.data() + got, 60 - got, true);
    EXPECT_EQ(got, 60);
    EXPECT_GT(source->fills, 0);
    EXPECT_EQ(input.GetPosition(), 60);
    // At the end, fewer bytes than asked.
    got += input.Read(out.data() + got, 1000, true);
    EXPECT_EQ(got, 100);
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(out, data);
    EXPECT_EQ(input.Read(out.data(), 10, true), 0);
    EXPECT_EQ(input.GetError(), 0);
}

TEST(UUInputFromBufferedInput, StopsOnASourceErrorInsteadOfWaiting)
{
    ScriptedBufferedInput* source = nullptr;
    UUInputFromBufferedInput input(MakeScriptedInput(Ramp(50), {10}, &source));
    uint8_t out[50];
    EXPECT_EQ(input.Read(out, 5, true), 5);
    source->error = 38;
    EXPECT_EQ(input.Read(out, 40, true), 0);
    EXPECT_EQ(input.GetError(), 38);
}

TEST(UUSwapWordsFromBufferedInput, SwapsEveryWord)
{
    UUSwapWordsFromBufferedInput input(MakeScriptedInput({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {4, 2}));
    uint8_t out[6] = {};
    EXPECT_EQ(input.Read(out, 6, true), 6);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03, 0x06, 0x05}));
}

TEST(UUBufferedInputFromMemory, OffersTheRestAndStopsAtTheEnd)
{
    const std::vector<uint8_t> bytes = Ramp(10);
    UUBufferedInputFromMemory input(bytes.data(), 10);
    EXPECT_FALSE(input.IsBigEndian());
    const uint8_t* run = nullptr;
    EXPECT_EQ(input.Peek(&run), 10);
    EXPECT_EQ(run, bytes.data());
    input.Consume(3);
    EXPECT_EQ(input.GetPosition(), 3);
    EXPECT_EQ(input.Peek(&run), 7);
    EXPECT_EQ(run, bytes.data() + 3);
    // Past the end: the seek stops there and reports the size.
    EXPECT_EQ(input.Seek(11), 10);
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(input.Peek(&run), 0);
    EXPECT_EQ(input.Seek(-4), 0);
    input.Consume(25);
    EXPECT_EQ(input.GetPosition(), 10);
    // Fill and Detach change nothing.
    input.Seek(4);
    input.Fill();
    input.Detach();
    EXPECT_EQ(input.GetPosition(), 4);
}

TEST(UUBufferedInputFromMemory, EmptyAndBadBlocksAreEmpty)
{
    const uint8_t byte = 1;
    for (auto* input : {ALMake<UUBufferedInputFromMemory>(nullptr, 5), ALMake<UUBufferedInputFromMemory>(&byte, -3),
                        ALMake<UUBufferedInputFromMemory>(&byte, 0)}) {
        const uint8_t* run = nullptr;
        EXPECT_TRUE(input->AtEnd());
        EXPECT_EQ(input->Peek(&run), 0);
        EXPECT_EQ(input->Seek(3), 0);
        delete input;
    }
}

TEST(UUBufferedInputFromMemory, CarriesTheByteOrderItIsGiven)
{
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78};
    UUSwapWordsFromBufferedInput swapped(UUOwned<UUBufferedInput>(ALMake<UUBufferedInputFromMemory>(bytes.data(), 4, true)));
    EXPECT_TRUE(swapped.IsBigEndian());
    uint8_t out[4] = {};
    EXPECT_EQ(swapped.Read(out, 4, false), 4);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[3], 0x56);
    EXPECT_TRUE(swapped.AtEnd());
}

// Odd-length data: a lone trailing byte ends the stream with error 38
// instead of leaving a reader waiting for a word that never comes.
TEST(UUSwapWordsFromBufferedInput, ALoneTrailingByteEndsTheStreamWithAnError)
{
    for (const bool wait : {true, false}) {
        UUSwapWordsFromBufferedInput input(MakeScriptedInput({0x01, 0x02, 0x03, 0x04, 0x05}, {}, nullptr, true));
        uint8_t out[6] = {};
        EXPECT_EQ(input.Read(out, 6, wait), 4);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03}));
        EXPECT_TRUE(input.AtEnd());
        EXPECT_EQ(input.GetError(), 38);
        EXPECT_EQ(input.Read(out, 2, wait), 0);
    }
}

// A word split between two runs is joined, also when the second run comes
// only with a later read.
TEST(UUSwapWordsFromBufferedInput, AWordSplitBetweenRunsIsJoined)
{
    const std::vector<uint8_t> data = Ramp(12);
    UUSwapWordsFromBufferedInput input(MakeScriptedInput(data, {3, 1, 5, 0}, nullptr, true));
    uint8_t out[12] = {};
    // Runs of 3, 1 and 5 bytes; the last ends inside a word and nothing more
    // is buffered.
    EXPECT_EQ(input.Read(out, 12, false), 8);
    EXPECT_EQ(input.GetPosition(), 8);
    EXPECT_EQ(input.Read(out + 8, 4, true), 4);
    for (size_t i = 0; i < 12; i += 2) {
        EXPECT_EQ(out[i], data[i + 1]) << i;
        EXPECT_EQ(out[i + 1], data[i]) << i;
    }
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(input.GetError(), 0);
    // A seek drops a half-read word.
    EXPECT_EQ(input.Seek(0), 0);
    EXPECT_EQ(input.GetPosition(), 0);
}

} // namespace
