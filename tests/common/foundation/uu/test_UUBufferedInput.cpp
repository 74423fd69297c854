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

} // namespace
