#pragma once
// Images held as plain rows of pixels in memory.
#include <cstdint>

#include "foundation/uu/UUImage.h"

class UUBitmap : public UUImageDescription {
public:
    UUBitmap() = default;
    // pixels: the pixel at the box's left-top corner; stride: bytes from one
    // row to the next (negative for rows stored bottom-up).
    UUBitmap(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat, uint8_t* firstPixel,
             int32_t rowStride);
    UUBitmap(const UUBitmap&) = default;
    UUBitmap& operator=(const UUBitmap&) = default;
    ~UUBitmap() override = default;

    // A valid description, pixels set, and a stride of 0 or at least one row
    // of pixels in absolute value.
    bool IsValid() const override;

    // Rows from the destination box's top to its bottom. Refused (false, nothing
    // drawn) when the request would read outside this bitmap's box.
    bool ForEachRow(const UUBlitRequest& request, UURowRoutine routine) const override;

    // This bitmap's description and stride over the part of `subBox` that lies
    // inside its box, pixels moved to that part's left-top. A sub-box that
    // misses the box gives an empty, invalid bitmap.
    UUBitmap GetSubBitmap(const UUBoxBase& subBox) const;

    // The first pixel of row y (box coordinates), and of pixel (x, y).
    uint8_t* RowAt(int32_t y) const { return pixels + static_cast<intptr_t>(y - box.top) * stride; }
    uint8_t* PixelAt(int32_t x, int32_t y) const
    {
        return RowAt(y) + static_cast<intptr_t>(x - box.left) * bytesPerPixel;
    }

    uint8_t* pixels = nullptr;
    int32_t stride = 0;
};

// A bitmap that owns its pixel block.
class UUBitmapWithPixels : public UUBitmap {
public:
    ~UUBitmapWithPixels() override;
    UUBitmapWithPixels(const UUBitmapWithPixels&) = delete;
    UUBitmapWithPixels& operator=(const UUBitmapWithPixels&) = delete;

    // A top-down bitmap over `imageBox`: the stride is a row of pixels rounded
    // up to 4 bytes, the first pixel is 32-byte aligned. Nothing is
    // must-succeed: null when the description is invalid, the size does not
    // fit, or the memory cannot be had.
    static UUBitmapWithPixels* Create(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat,
                                      ALAllocator* allocator);

private:
    UUBitmapWithPixels(const UUBitmap& layout, void* block);

    void* block_ = nullptr;
};
