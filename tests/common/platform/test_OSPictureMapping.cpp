/*
 * Checks how a window pixel maps onto a 640 x 480 picture that is scaled to fit with its
 * proportions kept.
 */
#include <gtest/gtest.h>

#include "platform/OSPictureMapping.h"

namespace {

TEST(PictureMapping, WindowPixelsToThePictureWithLetterboxing)
{
    struct Case {
        int32_t w, h, x, y, px, py;
    };
    // At 1920 x 1080 the scale is 1080 / 480 = 2.25, so x 960 gives (960 - 240) / 2.25 = 320.
    // Points in a bar are held at the nearest picture edge, as x 100 giving 0.
    const Case cases[] = {
        {640, 480, 0, 0, 0, 0},       {640, 480, 639, 479, 639, 479}, {1280, 960, 640, 480, 320, 240},
        {1280, 960, 1279, 959, 639, 479},
        // Wide window: bars left and right (1920 x 1080 shows 1440 x 1080 at x 240).
        {1920, 1080, 240, 0, 0, 0},   {1920, 1080, 960, 540, 320, 240}, {1920, 1080, 100, 500, 0, 222},
        {1920, 1080, 1800, 1079, 639, 479},
        // Tall window: bars above and below (640 x 1000 shows 640 x 480 at y 260).
        {640, 1000, 320, 260, 320, 0}, {640, 1000, 320, 100, 320, 0},  {640, 1000, 320, 739, 320, 479},
    };
    for (const Case& c : cases) {
        // Outside the picture, so an output that was never written fails.
        int32_t px = -1;
        int32_t py = -1;
        ASSERT_TRUE(OSMapWindowToPicture(c.w, c.h, c.x, c.y, &px, &py));
        EXPECT_EQ(px, c.px) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
    int32_t px;
    int32_t py;
    EXPECT_FALSE(OSMapWindowToPicture(0, 480, 1, 1, &px, &py));
    const OSPictureViewport v = OSGetPictureViewport(1920, 1080);
    EXPECT_EQ(v.x, 240);
    EXPECT_EQ(v.width, 1440);
    EXPECT_EQ(v.height, 1080);
}

} // namespace
