/*
 * Pins how float samples become 16-bit PCM. A table of hand-picked values fixes the clamping and
 * rounding rule, and a sparse output buffer fixes the stride. After that a plain scalar model
 * supplies the expected values, and float bit patterns are swept through the single-sample call
 * and the buffer calls under different SIMD limits, so scalar and vector results are held to one
 * answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "decoder/Pcm.h"
#include "support/decoder/DecoderFixture.h"

namespace {

struct PcmCase {
    float sample;
    int16_t expected;
};

TEST(PcmConversion, ClampsThenRoundsHalfToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Ties go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2, while the floats next to
    // 0.5 on either side must fall to 0 and 1. NaN of either sign maps to the lower limit.
    const PcmCase cases[] = {
        {0.0f, 0},           {40000.4f, 32767},   {-0.5f, 0},         {0.5f, 0},         {1.5f, 2},
        {2.5f, 2},           {-1.5f, -2},         {-2.5f, -2},        {0.49999997f, 0},  {-0.49999997f, 0},
        {0.50000006f, 1},    {-0.50000006f, -1},  {32766.5f, 32766},  {32767.0f, 32767}, {32767.4f, 32767},
        {32767.5f, 32767},   {-32768.0f, -32768}, {-32767.5f, -32768}, {-32768.4f, -32768},
        {-32768.6f, -32768}, {nan, -32768},       {-nan, -32768},     {inf, 32767},      {-inf, -32768},
        {1e-30f, 0},         {-1e-30f, 0},        {100.25f, 100},     {-100.75f, -101},
    };
    for (const PcmCase& c : cases)
        EXPECT_EQ(TXCSampleToPcm(c.sample), c.expected) << "sample " << c.sample;
}

TEST(PcmConversion, WritesWithAStride)
{
    const float samples[3] = {1.0f, -2.0f, 3.6f};
    // The nines are markers: writing from out + 1 with stride 2 may touch only indices 1, 3 and 5.
    int16_t out[6] = {9, 9, 9, 9, 9, 9};
    TXCWritePcm(samples, 3, out + 1, 2);
    const int16_t expected[6] = {9, 1, 9, -2, 9, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace

// The exhaustive check of the branch-free conversion against the conversion
// it replaced: every float of magnitude 2^-3 to 2^17 (both signs), zeros,
// infinities, NaNs and a few tiny values, through every vector path.
namespace {

// The former conversion, kept here as the model: clamp, floor, then step up
// when the fraction is beyond one half, or exactly one half from an odd floor.
int16_t ModelSampleToPcm(float sample)
{
    if (sample > 32767.0f)
        return 32767;
    // The negated comparison also catches NaN, which fails every ordered comparison and so ends at
    // -32768.
    if (!(sample >= -32768.0f))
        return -32768;
    const float floor = std::floor(sample);
    // This subtraction can round: for -0.49999997 the floor is -1 and the fraction becomes exactly
    // 0.5. The odd floor then steps up to 0, which is still the right answer.
    const float fraction = sample - floor;
    float rounded = floor;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(floor, 2.0f) != 0.0f))
        rounded = floor + 1.0f;
    return int16_t(rounded);
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(PcmConversionExhaustive, EveryPathMatchesTheModelOnEveryFloatUpTo2To17)
{
    constexpr uint32_t kChunk = 1u << 16;
    std::vector<float> samples(kChunk);
    std::vector<int16_t> expected(kChunk), got(kChunk);
    const uint32_t first = 124u << 23;  // 2^-3
    const uint32_t last = 145u << 23;   // 2^18, exclusive
    uint64_t mismatches = 0;
    for (uint32_t sign : {0u, 0x80000000u}) {
        // Both bounds are multiples of the chunk size, so start + i covers each bit pattern once
        // and never carries into the next chunk.
        for (uint32_t start = first; start < last; start += kChunk) {
            for (uint32_t i = 0; i < kChunk; ++i) {
                samples[i] = FromBits(sign | (start + i));
                expected[i] = ModelSampleToPcm(samples[i]);
            }
            // The vector paths, at the best level and at SSE2.
            for (TXCSimd level : {TXCSimd::Avx2, TXCSimd::Sse2}) {
                ScopedSimdLevel limit(level);
                TXCWritePcm(samples.data(), int32_t(kChunk), got.data(), 1);
                // A whole-buffer comparison adds at most one here; the count only needs to be
                // nonzero for the assertion below to stop at this chunk.
                mismatches += got != expected;
            }
            for (uint32_t i = 0; i < kChunk; ++i)
                mismatches += TXCSampleToPcm(samples[i]) != expected[i];
            ASSERT_EQ(mismatches, 0u) << "in the chunk from 0x" << std::hex << (sign | start);
        }
    }
}

TEST(PcmConversionExhaustive, SpecialValuesAndPairsMatchTheModelOnEveryPath)
{
    std::vector<float> special;
    for (uint32_t sign : {0u, 0x80000000u}) {
        special.push_back(FromBits(sign));                 // zero
        special.push_back(FromBits(sign | 0x7F800000u));   // infinity
        for (uint32_t payload : {1u, 2u, 0x1234u, 0x400000u, 0x7FFFFFu})
            special.push_back(FromBits(sign | 0x7F800000u | payload));  // NaNs, signalling and quiet
        for (uint32_t bits : {1u, 0x7FFFFFu, 0x800000u, 0x3DFFFFFFu})    // denormals, tiny, below 2^-3
            special.push_back(FromBits(sign | bits));
        // The range runs from 32767.0 to just under 32770, across the upper clamp; with the sign
        // bit set it crosses the lower one.
        for (uint32_t bits = 0x46FFFE00u; bits < 0x47000200u; ++bits)  // around 32768
            special.push_back(FromBits(sign | bits));
    }
    // Odd lengths, so every path also ends in its scalar tail.
    while (special.size() % 16 != 7)
        special.push_back(0.5f);
    // Reversing the right channel makes swapped or duplicated channels show up in the pair output.
    std::vector<float> reversed(special.rbegin(), special.rend());
    const int32_t n = int32_t(special.size());
    for (TXCSimd level : kTXCSimdLevels) {
        ScopedSimdLevel limit(level);
        // Twice the needed length for the mono output leaves sevens after the last sample, and the
        // check after the loop reads the first of them.
        std::vector<int16_t> one(size_t(n) * 2, 7), pairs(size_t(n) * 2, 7);
        TXCWritePcm(special.data(), n, one.data(), 1);
        TXCWritePcmPairs(special.data(), reversed.data(), n, pairs.data());
        for (int32_t i = 0; i < n; ++i) {
            const int16_t want = ModelSampleToPcm(special[size_t(i)]);
            ASSERT_EQ(one[size_t(i)], want) << "sample " << i << " level " << int(level);
            ASSERT_EQ(pairs[2 * size_t(i)], want) << "left " << i << " level " << int(level);
            ASSERT_EQ(pairs[2 * size_t(i) + 1], ModelSampleToPcm(reversed[size_t(i)]))
                << "right " << i << " level " << int(level);
        }
        EXPECT_EQ(one[size_t(n)], 7) << "wrote past the samples";
    }
}

}  // namespace
