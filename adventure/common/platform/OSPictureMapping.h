#pragma once
// The 640 x 480 picture shown scaled in a window of any size: the largest
// picture-shaped area, centred (letterboxed).
#include <cstdint>

struct OSPictureViewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The part of a window of that size that shows the picture.
OSPictureViewport OSGetPictureViewport(int32_t windowWidth, int32_t windowHeight);
// A window pixel to a picture point, clamped into the picture. False when
// the window has no size.
bool OSMapWindowToPicture(int32_t windowWidth, int32_t windowHeight, int32_t windowX, int32_t windowY,
                          int32_t* pictureX, int32_t* pictureY);
