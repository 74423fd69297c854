#include <gtest/gtest.h>

#include "mmfw/sound/MMSoundFormat.h"

namespace {

constexpr uint32_t k22Mono16 = 2 | kMMSound16Bit;
constexpr uint32_t k44Stereo16 = 4 | kMMSound16Bit | kMMSoundStereo;

TEST(MMSoundFormat, DurationOfBytes)
{
    EXPECT_EQ(MMSoundDuration(k22Mono16, 44100), 1000);
    EXPECT_EQ(MMSoundDuration(k44Stereo16, 176400), 1000);
    EXPECT_EQ(MMSoundDuration(1, 11025), 1000); // 8-bit mono
    // Integer steps of 40 ms: frames x 40 / 882.
    EXPECT_EQ(MMSoundDuration(k22Mono16, 2 * 881), 39);
    EXPECT_EQ(MMSoundDuration(k22Mono16, 1), 0);
    // Long sounds do not overflow.
    EXPECT_EQ(MMSoundDuration(k44Stereo16, 0xFFFFFFF0u), 24347887);
    EXPECT_EQ(MMSoundDuration(0, 1000), 0);
}

TEST(MMSoundFormat, StreamAndRingSizesAreWholePagesOfTheirSpan)
{
    // 37 x the bytes of 40 ms, up to a multiple of 4096.
    EXPECT_EQ(MMSoundStreamSize(k22Mono16), 65536);   // 37 x 1764 = 65268
    EXPECT_EQ(MMSoundStreamSize(k44Stereo16), 262144); // 37 x 7056 = 261072
    EXPECT_EQ(MMSoundStreamSize(1), 16384);           // 37 x 441 = 16317
    // 1500 ms.
    EXPECT_EQ(MMSoundRingSize(k44Stereo16), 266240); // 264600 taken up
    EXPECT_EQ(MMSoundRingSize(k22Mono16), 69632);    // 66150 taken up
    EXPECT_EQ(MMSoundRingSize(1 | kMMSoundStereo), 36864);
}

TEST(MMSoundFormat, ByteOffsetsOfLongTimesAreWorkedOutIn64Bits)
{
    EXPECT_EQ(MMSoundByteOffset(k22Mono16, 1000), 44100);
    EXPECT_EQ(MMSoundByteOffset(k22Mono16, -5), 0);
    // Rounded down to a whole frame: 7 ms of 44100 Hz stereo is 1234.8 bytes.
    EXPECT_EQ(MMSoundByteOffset(k44Stereo16, 7), 1232);
    // Ten minutes: 600000 x 7056 passes 2^31.
    EXPECT_EQ(MMSoundByteOffset(k44Stereo16, 600000), int64_t{105840000});
    EXPECT_EQ(MMSoundByteOffset(k44Stereo16, INT32_MAX), int64_t{INT32_MAX} * 7056 / 40 / 4 * 4);
}

TEST(MMSoundFormat, PlatformFormat)
{
    const OSSoundFormat f = MMSoundPlatformFormat(k44Stereo16);
    EXPECT_EQ(f.rate, 44100);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.bitsPerSample, 16);
    const OSSoundFormat g = MMSoundPlatformFormat(1);
    EXPECT_EQ(g.rate, 11025);
    EXPECT_EQ(g.channels, 1);
    EXPECT_EQ(g.bitsPerSample, 8);
}

} // namespace
