/*
 * Draws the I-beam and wait cursors in code, pixel by pixel, and makes cursors of them.
 * OSCreateSystemCursor has the image drawn into a buffer on the stack and passes it with its hot
 * spot to OSCreateCursor. The arrow comes ready-made from the platform layer, and None or an
 * unknown value gives null.
 */
#include "platform/OSCursorSet.h"

namespace {
constexpr int32_t kSize = 32;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Clips to the image, so shapes may reach past its border.
void Put(uint32_t* pixels, int32_t x, int32_t y, uint32_t colour)
{
    if (x >= 0 && x < kSize && y >= 0 && y < kSize)
        pixels[y * kSize + x] = colour;
}

uint32_t Get(const uint32_t* pixels, int32_t x, int32_t y)
{
    return x >= 0 && x < kSize && y >= 0 && y < kSize ? pixels[y * kSize + x] : 0;
}

// A black bar with white edges, so it shows on any background.
void Bar(uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The white edge lies one pixel outside the bar on each side. Black pixels already drawn are
    // kept so that touching bars join: the edge of the I-beam's stem at y 4 would otherwise cut
    // through the top serif.
    for (int32_t y = top - 1; y <= bottom; ++y)
        for (int32_t x = left - 1; x <= right; ++x)
            if (Get(pixels, x, y) != kBlack)
                Put(pixels, x, y, kWhite);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            Put(pixels, x, y, kBlack);
}

void DrawIBeam(uint32_t* pixels)
{
    Bar(pixels, 12, 4, 20, 5);  // top serif
    Bar(pixels, 15, 5, 17, 27); // stem
    Bar(pixels, 12, 27, 20, 28); // bottom serif
}

void DrawHourglass(uint32_t* pixels)
{
    Bar(pixels, 8, 3, 24, 5);   // top
    Bar(pixels, 8, 27, 24, 29); // bottom
    for (int32_t y = 5; y < 27; ++y) {
        // At y 5, d is 0 and the glass spans x 9 to 22. At y 15 and 16, d is 10, 60 / 11 gives 5,
        // and it spans only 14 to 17.
        const int32_t d = y < 16 ? y - 5 : 26 - y; // narrows towards the middle
        const int32_t left = 9 + d * 6 / 11;
        const int32_t right = 23 - d * 6 / 11;
        Put(pixels, left - 1, y, kWhite);
        Put(pixels, right, y, kWhite);
        for (int32_t x = left; x < right; ++x)
            Put(pixels, x, y, (x == left || x == right - 1) ? kBlack : kWhite);
    }
}
} // namespace

bool OSGetSystemCursorImage(OSSystemCursor which, uint32_t* pixels32x32, int32_t* hotX, int32_t* hotY)
{
    if (pixels32x32 == nullptr || (which != OSSystemCursor::IBeam && which != OSSystemCursor::Wait))
        return false;
    // Clears to alpha 0, so whatever the shapes do not cover stays transparent.
    for (int32_t i = 0; i < kSize * kSize; ++i)
        pixels32x32[i] = 0;
    if (which == OSSystemCursor::IBeam)
        DrawIBeam(pixels32x32);
    else
        DrawHourglass(pixels32x32);
    if (hotX != nullptr)
        *hotX = 16;
    if (hotY != nullptr)
        *hotY = 16;
    return true;
}

OSCursor* OSCreateSystemCursor(OSSystemCursor which)
{
    switch (which) {
    case OSSystemCursor::Arrow: return OSGetArrowCursor();
    case OSSystemCursor::IBeam:
    case OSSystemCursor::Wait: {
        uint32_t pixels[kSize * kSize];
        int32_t hotX = 0;
        int32_t hotY = 0;
        if (!OSGetSystemCursorImage(which, pixels, &hotX, &hotY))
            return nullptr;
        return OSCreateCursor(pixels, kSize, kSize, hotX, hotY);
    }
    case OSSystemCursor::None:
    default: return nullptr;
    }
}
