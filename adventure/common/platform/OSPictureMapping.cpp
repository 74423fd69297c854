/*
 * Fits the 640 x 480 picture into a window and turns window pixels into picture points. The
 * mapping asks for the viewport first and works relative to it, so both share one rounding of size
 * and offset.
 */
#include "platform/OSPictureMapping.h"

#include "platform/OSDisplay.h"

OSPictureViewport OSGetPictureViewport(int32_t windowWidth, int32_t windowHeight)
{
    OSPictureViewport v;
    if (windowWidth <= 0 || windowHeight <= 0)
        return v;
    // Scale by the smaller ratio; compare w/640 with h/480 without division.
    const int64_t w = windowWidth;
    const int64_t h = windowHeight;
    // An 800 x 480 window gives 384000 against 307200, so the height rules: the picture is 640 x
    // 480 with x = 80.
    if (w * OS_PICTURE_HEIGHT <= h * OS_PICTURE_WIDTH) {
        v.width = windowWidth;
        v.height = static_cast<int32_t>(w * OS_PICTURE_HEIGHT / OS_PICTURE_WIDTH);
    } else {
        v.height = windowHeight;
        v.width = static_cast<int32_t>(h * OS_PICTURE_WIDTH / OS_PICTURE_HEIGHT);
    }
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

bool OSMapWindowToPicture(int32_t windowWidth, int32_t windowHeight, int32_t windowX, int32_t windowY,
                          int32_t* pictureX, int32_t* pictureY)
{
    const OSPictureViewport v = OSGetPictureViewport(windowWidth, windowHeight);
    // This also prevents a division by zero below: a 1 x 1000 window gives a viewport of width 1
    // and height 0.
    if (v.width <= 0 || v.height <= 0)
        return false;
    int64_t x = (static_cast<int64_t>(windowX) - v.x) * OS_PICTURE_WIDTH;
    int64_t y = (static_cast<int64_t>(windowY) - v.y) * OS_PICTURE_HEIGHT;
    // Floor division, so that points left of or above the picture clamp to 0.
    x = x >= 0 ? x / v.width : -((-x + v.width - 1) / v.width);
    y = y >= 0 ? y / v.height : -((-y + v.height - 1) / v.height);
    if (x < 0)
        x = 0;
    if (x >= OS_PICTURE_WIDTH)
        x = OS_PICTURE_WIDTH - 1;
    if (y < 0)
        y = 0;
    if (y >= OS_PICTURE_HEIGHT)
        y = OS_PICTURE_HEIGHT - 1;
    *pictureX = static_cast<int32_t>(x);
    *pictureY = static_cast<int32_t>(y);
    return true;
}
