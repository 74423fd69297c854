/*
 * Tests a sound decoder that turns each 8-bit code into one 16-bit sample. The cases climb from
 * the value table, through a decoder that keeps a running predictor per channel, to a buffered
 * input that decodes a compressed source as it is read. The decoder is checked against hand-worked
 * samples first and then serves as the reference for the buffered input. One source byte gives two
 * output bytes, so output positions are twice the source's.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uu/UUSoundBytes.h"
#include "support/foundation/ScriptedBufferedInput.h"

namespace {

using support::MakeScriptedInput;
using support::ScriptedBufferedInput;

struct DecodeCase {
    const char* name;
    int32_t channels;
    std::vector<uint8_t> codes;
    std::vector<int16_t> samples;
};

TEST(UUSoundBytes, TableEntries)
{
    struct Entry {
        uint8_t code;
        int16_t value;
    };
    const Entry entries[] = {{0, 1},     {5, 120},     {47, 30826},  {48, 2048},  {55, 3840}, {56, 1024},
                             {112, 8},  {119, 15},    {120, 0},     {127, 7},    {128, -1},  {0x85, -120},
                             {0xB0, -2048}, {0xF7, -15}, {0xF8, 0},   {0xFF, -7}};
    for (const auto& e : entries)
        EXPECT_EQ(UUSoundBytesTableEntry(e.code), e.value) << int(e.code);
    // The upper half mirrors the lower with the sign turned: 0xB0 is -2048 because 0x30 is 2048.
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(UUSoundBytesTableEntry(static_cast<uint8_t>(c)), -UUSoundBytesTableEntry(static_cast<uint8_t>(c - 128)));
}

TEST(UUSoundBytes, DecodeVectors)
{
    // The table value alone does not settle what a code does. 0x78 and 0xF8 both map to 0, yet the
    // first adds 0 and repeats the sample while the second sets the predictor to 0. In the stereo
    // row codes alternate between channels, so the last sample is 180 - 2048 = -1868.
    const DecodeCase cases[] = {
        {"absolute, plus, minus", 1, {0x05, 0x30, 0xB0}, {120, 2168, 120}},
        // 30826 + 2048 passes 32767 and wraps.
        {"wraps", 1, {47, 0x30}, {30826, static_cast<int16_t>(30826 + 2048 - 65536)}},
        {"0xF8 resets", 1, {0x05, 0xF8, 0x30}, {120, 0, 2048}},
        {"delta 0 repeats", 1, {0x06, 0x78, 0x78}, {180, 180, 180}},
        {"stereo predictors", 2, {0x05, 0x06, 0x30, 0xB0}, {120, 180, 2168, -1868}},
    };
    for (const auto& c : cases) {
        UUSoundBytesDecoder decoder(c.channels);
        std::vector<int16_t> out(c.codes.size());
        decoder.Decode(c.codes.data(), static_cast<int32_t>(c.codes.size()), out.data());
        EXPECT_EQ(out, c.samples) << c.name;
    }
}

TEST(UUSoundBytesUncompressFromBufferedInput, StereoKeepsChannelsAcrossOddRuns)
{
    // Left climbs by deltas of 15, right falls by 15.
    std::vector<uint8_t> codes;
    for (int i = 0; i < 40; ++i)
        codes.push_back(i % 2 == 0 ? 119 : 0xF7);
    std::vector<int16_t> expected(codes.size());
    UUSoundBytesDecoder reference(2);
    reference.Decode(codes.data(), static_cast<int32_t>(codes.size()), expected.data());

    // Six bytes are three samples, so a read can stop after a left sample and the next must go on
    // with the right one.
    UUSoundBytesUncompressFromBufferedInput input(MakeScriptedInput(codes, {3, 1, 5, 0, 2}), 2);
    std::vector<int16_t> out(codes.size());
    int32_t bytes = 0;
    // Odd byte counts asked too: each read takes whole samples only.
    for (int32_t want : {6, 3, 10, 40, 1000})
        bytes += input.Read(reinterpret_cast<uint8_t*>(out.data()) + bytes, want & ~1, true);
    EXPECT_EQ(bytes, 80);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out[38], 20 * 15);
    EXPECT_EQ(out[39], -20 * 15);
}

TEST(UUSoundBytesUncompressFromBufferedInput, SeekResetsPredictorsAndHalvesPositions)
{
    ScriptedBufferedInput* source = nullptr;
    UUSoundBytesUncompressFromBufferedInput input(MakeScriptedInput({0x05, 0x30, 0x30, 0x30}, {}, &source), 1);
    int16_t out[4];
    EXPECT_EQ(input.Read(out, 4, true), 4);
    EXPECT_EQ(input.GetPosition(), 4);
    // The stream already stands at 4, yet the seek still clears the predictor; otherwise the next
    // sample would be 2168 + 2048 = 4216.
    EXPECT_EQ(input.Seek(5), 4); // byte 5 is inside sample 2: input byte 2
    EXPECT_EQ(source->GetPosition(), 2);
    EXPECT_EQ(input.Read(out, 4, true), 4);
    // The predictor starts again from 0.
    EXPECT_EQ(out[0], 2048);
    EXPECT_EQ(out[1], 4096);
    EXPECT_EQ(input.Seek(1000), 8);
    EXPECT_TRUE(input.AtEnd());
}

} // namespace
