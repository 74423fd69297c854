/*
 * Draws a blit one pixel at a time, trading speed for rules that can be read directly. Draw turns
 * the fixed-point source position and steps into a source pixel for each destination pixel, and
 * DrawPixel decides whether that pixel is skipped, copied or blended. Nothing here checks bounds:
 * the caller must describe source and destination memory that holds all the pixels reached.
 */
#pragma once
// A slow model of what a blit draws, written pixel by pixel from the drawing
// rules, to check the row routines against.
#include <cstdint>
#include <vector>

namespace blitmodel {

struct Layout {
    std::vector<uint8_t>* memory = nullptr;
    intptr_t first = 0;  // byte offset of the box's left-top pixel
    int32_t stride = 0;
    int32_t format = 0;  // 0 8-bit, 1 32-bit, 2 24-bit
    int32_t width = 0;
    int32_t height = 0;

    int32_t BytesPerPixel() const { return format == 0 ? 1 : format == 1 ? 4 : 3; }
    uint8_t* At(int64_t x, int64_t y) const
    {
        return memory->data() + first + y * stride + x * BytesPerPixel();
    }
};

struct Blit {
    Layout source;
    int32_t subFormat = 0;
    Layout destination;
    int32_t rowWidth = 0;
    int32_t sourceX = 0, sourceY = 0, stepX = 0x10000, stepY = 0x10000;
    const uint32_t* palette = nullptr;
    const uint8_t* remap = nullptr;
};

// Division truncates towards zero, so negative values are rounded by hand: -1 gives -1, not 0.
inline int64_t FloorShift(int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

// round((s x (255 - t) + d x t) / 255); no ties are possible.
inline uint8_t Mix(uint8_t s, uint8_t d, uint8_t t)
{
    const int32_t x = s * (255 - t) + d * t;
    // Adding half the divisor before dividing rounds to nearest. For s 200, d 100, t 128, x is
    // 38200 and 76655 / 510 gives 150 (exactly 149.8).
    return static_cast<uint8_t>((2 * x + 255) / 510);
}

inline void DrawPixel(const Blit& b, const uint8_t* src, uint8_t* dst)
{
    uint8_t colour[4] = {0, 0, 0, 0};
    bool blend = b.subFormat == 2;
    if (b.source.format == 0) {
        uint8_t index = src[0];
        // The skip looks at the index before the remap: an index remapped to 0 is still drawn, and
        // 0 is skipped wherever the remap sends it.
        if (b.subFormat == 1 && index == 0)
            return;
        if (b.remap != nullptr)
            index = b.remap[index];
        if (b.destination.format == 0) {
            dst[0] = index;
            return;
        }
        const uint32_t c = b.palette[index];
        for (int k = 0; k < 4; ++k)
            colour[k] = static_cast<uint8_t>(c >> (8 * k));
    } else if (b.source.format == 1) {
        for (int k = 0; k < 4; ++k)
            colour[k] = src[k];
        if (b.subFormat == 1 && colour[3] == 0xFF)
            return;
    } else {
        colour[0] = src[0];
        colour[1] = src[1];
        colour[2] = src[2];
        blend = false;
    }
    const int32_t outBytes = b.destination.format == 1 ? 4 : 3;
    const uint8_t t = colour[3];
    if (!blend || t == 0) {
        for (int k = 0; k < outBytes; ++k)
            dst[k] = colour[k];
        return;
    }
    if (t == 255)
        return;
    for (int k = 0; k < 3; ++k)
        dst[k] = Mix(colour[k], dst[k], t);
    // A blended pixel ends up opaque, while a copied one keeps the source's transparency byte.
    if (outBytes == 4)
        dst[3] = 0;
}

// Draws the blit into the destination's memory.
inline void Draw(const Blit& b)
{
    const int32_t stepClass = b.stepX == 0x10000 ? 0 : b.stepX == -0x10000 ? 1 : 2;
    // Only the unscaled, unmirrored case takes its length from rowWidth; the others use the
    // destination width, narrowed to 16 bits.
    const int32_t n = stepClass == 0 ? b.rowWidth : static_cast<int16_t>(b.destination.width);
    // The scaled case steps only the fraction and adds this whole column: sourceX 0x18000 with
    // stepX 0x8000 reads columns 1, 2, 2, 3.
    const int64_t column = FloorShift(b.sourceX);
    for (int32_t y = 0; y < b.destination.height; ++y) {
        const int64_t sy = FloorShift(static_cast<int64_t>(b.sourceY) + static_cast<int64_t>(y) * b.stepY);
        for (int32_t i = 0; i < n; ++i) {
            int64_t sx = column + i;
            if (stepClass == 1)
                sx = column - i;
            else if (stepClass == 2)
                sx = column + FloorShift((b.sourceX & 0xFFFF) + static_cast<int64_t>(i) * b.stepX);
            DrawPixel(b, b.source.At(sx, sy), b.destination.At(i, y));
        }
    }
}

}  // namespace blitmodel
