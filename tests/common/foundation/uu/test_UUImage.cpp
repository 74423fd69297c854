/*
 * Checks which boxes, formats and subformats make a valid image description, and that a bitmap
 * over real pixel memory gives the same answer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUImage.h"

namespace {

TEST(UUImageDescription, Validity)
{
    struct Case {
        UUBoxBase box;
        int32_t format, subFormat;
        bool valid;
    };
    const Case cases[] = {
        {{0, 0, 4, 4}, 0, 0, true},   {{0, 0, 4, 4}, 0, 2, true},  {{0, 0, 4, 4}, 1, 1, true},
        {{0, 0, 4, 4}, 2, 0, true},   {{0, 0, 4, 4}, 2, 1, false}, {{0, 0, 4, 4}, 2, 2, false},
        {{0, 0, 4, 4}, 3, 0, false},  {{0, 0, 4, 4}, -1, 0, false}, {{0, 0, 4, 4}, 1, 3, false},
        {{0, 0, 4, 4}, 1, -1, false}, {{0, 0, 0, 4}, 1, 0, false},  {{3, 3, 3, 9}, 1, 0, false},
        {{0, 5, 4, 4}, 1, 0, false},
    };
    uint8_t pixel[64] = {};
    for (const Case& c : cases) {
        const UUBitmap bitmap(c.box, c.format, c.subFormat, pixel, 64);
        // The qualified call runs the description's own check, the next line the bitmap's.
        EXPECT_EQ(bitmap.UUImageDescription::IsValid(), c.valid) << c.format << " " << c.subFormat;
        EXPECT_EQ(bitmap.IsValid(), c.valid);
    }
    // Pixel sizes must agree with the format.
    UUBitmap odd(UUBoxBase(0, 0, 4, 4), 1, 0, pixel, 64);
    // The constructor set a depth that fits format 1; overwriting it makes the two disagree.
    odd.bitsPerPixel = 24;
    EXPECT_FALSE(odd.IsValid());
}

} // namespace
