#pragma once
// The off-screen surface everything is drawn into: a bitmap of 8, 24 or 32
// bits with bottom-up rows, which the blitter writes directly through its
// description (top row, negative stride) and the surface operations fill
// and draw text on.
#include <cstdint>

#include "foundation/uu/UUBitmap.h"
#include "mmfw/surface/MMSurface.h"

class OSDrawingSurface;

class MMDrawingSurface : public MMSurface {
public:
    // Bits 8, 24 or 32 over box, with 256 colours (or none: all black).
    // Null when the surface cannot be made.
    static MMDrawingSurface* Create(int32_t bitsPerPixel, const UUBoxBase& box, const uint32_t* palette);
    ~MMDrawingSurface() override;

    // Also frees the pixels.
    void Detach() override;
    UUBoxBase GetBounds() override { return description_.box; }
    int32_t GetPixelFormat() override { return description_.format; }
    bool GetBitmap(UUBitmap& bitmap) override;
    bool GetClippedBitmap(UUBitmap& bitmap) override;

    // Moves the logical origin (the box's top-left) to (x, y), keeping the
    // size.
    void SetOrigin(int32_t x, int32_t y);
    UUPointBase GetOrigin() const { return description_.box.TopLeft(); }
    void SetPalette(const uint32_t* colours);
    const uint32_t* GetColours() const { return colours_; }
    // The pixels; null after Detach.
    OSDrawingSurface* GetPixels() const { return pixels_; }
    const UUBitmap& GetDescription() const { return description_; }

private:
    MMDrawingSurface(OSDrawingSurface* pixels, const UUBoxBase& box);

    OSDrawingSurface* pixels_;
    UUBitmap description_;
    uint32_t colours_[256] = {};
};
