#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoder/Pcm.h"

namespace {

struct PcmCase {
    float sample;
    int16_t expected;
};

TEST(PcmConversion, ClampsThenRoundsHalfToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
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
    int16_t out[6] = {9, 9, 9, 9, 9, 9};
    TXCWritePcm(samples, 3, out + 1, 2);
    const int16_t expected[6] = {9, 1, 9, -2, 9, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace
