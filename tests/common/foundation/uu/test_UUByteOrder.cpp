// Byte order: the swaps of buffers and palettes, the raw copies and swaps of
// units they build on, and words in a given order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/al/ALByteOrder.h"
#include "foundation/uu/UUByteOrder.h"

TEST(Stream, ByteRoutines)
{
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t b[8] = {};
    ALSwapShortsCopy(b, a, 8);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 8, 7}));
    ALSwapLongsCopy(b, a, 8);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    // In place.
    ALSwapShortsCopy(a, a, 8);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 8, 7}));
    UUSwapShorts(a, 4);
    UUSwapLongs(a, 2);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));

    uint8_t unaligned[11] = {};
    ALCopyBytes(unaligned + 1, "0123456789", 10);
    EXPECT_EQ(std::memcmp(unaligned + 1, "0123456789", 10), 0);
    ALCopyBytes(unaligned, "zz", 0);
    ALCopyBytes(unaligned, "zz", -3);
    EXPECT_EQ(unaligned[0], 0);

    uint32_t palette[256];
    uint32_t copy[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0x11223300u + i;
    UUCopyPalette(copy, palette);
    UUSwapPalette(copy);
    EXPECT_EQ(copy[5], 0x05332211u);
    UUCopyPalette(copy, copy);
    EXPECT_EQ(copy[5], 0x05332211u);

    // Words read and written in a given order.
    const uint8_t word[4] = {0x01, 0x02, 0x03, 0x84};
    EXPECT_EQ(UULoadLittle16(word), 0x0201u);
    EXPECT_EQ(UULoadLittle32(word), 0x84030201u);
    EXPECT_EQ(UULoadBig32(word), 0x01020384u);
    uint8_t stored[3] = {};
    UUStoreLittle16(stored + 1, 0xA1B2);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 3), (std::vector<uint8_t>{0, 0xB2, 0xA1}));
}
