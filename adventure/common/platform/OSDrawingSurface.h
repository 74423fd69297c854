#pragma once
// An in-memory bitmap of 8, 24 or 32 bits per pixel that is drawn into
// directly and through the surface operations: rows bottom-up (negative
// stride, like a device-independent bitmap) or top-down, each row padded to
// a multiple of 4 bytes; 256 colour-table entries give the colours of 8-bit
// pixels when they are copied to a deeper surface.
#include <cstdint>

#include "platform/OSSurface.h"

// The entry of a 256-colour table (0x00RRGGBB entries) nearest to a colour,
// the first of equally near ones.
uint8_t OSNearestColourIndex(const uint32_t* table, uint32_t colour);

class OSDrawingSurface : public OSSurface {
public:
    // Null when the bits are not 8, 24 or 32, the size is not positive or
    // too large, or the memory cannot be had. The pixels start at zero.
    static OSDrawingSurface* Create(int32_t bitsPerPixel, int32_t width, int32_t height, bool bottomUp);
    // Bytes of one row: width x bits / 8 rounded up to a multiple of 4;
    // 0 when that does not fit.
    static int32_t RowBytes(int32_t bitsPerPixel, int32_t width);

    ~OSDrawingSurface() override;

    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    int32_t GetBitsPerPixel() const { return bits_; }
    int32_t GetRowBytes() const { return rowBytes_; }
    // Bytes from one row to the next, negative for bottom-up rows.
    int32_t GetStride() const { return stride_; }
    bool IsBottomUp() const { return stride_ < 0; }
    // The first pixel of the top row, and of device pixel (x, y).
    uint8_t* GetTopRow() const { return top_; }
    uint8_t* PixelAt(int32_t x, int32_t y) const
    {
        return top_ + static_cast<intptr_t>(y) * stride_ + static_cast<intptr_t>(x) * (bits_ / 8);
    }
    // The lowest address of the pixel memory and its size.
    uint8_t* GetMemory() const { return memory_; }
    int64_t GetMemorySize() const { return static_cast<int64_t>(rowBytes_) * height_; }

    void SetColourTable(const uint32_t* colours);
    const uint32_t* GetColourTable() const { return colourTable_; }

    // Device pixel (x, y) as 0x00RRGGBB (through the colour table for 8
    // bits); 0 outside.
    uint32_t GetColour(int32_t x, int32_t y) const;

    bool FillBox(const OSSurfaceBox& logical, const OSSurfaceColour& colour) override;
    bool CopyFrom(const OSDrawingSurface& source, const OSSurfaceBox& logical) override;

    // Writes source's pixels of device box sourceBox into 32-bit rows at
    // destination (stride bytes apart), converting 8 and 24 bits.
    static void ConvertTo32(const OSDrawingSurface& source, const OSSurfaceBox& sourceBox, uint8_t* destination,
                            int32_t destinationStride);

private:
    OSDrawingSurface(int32_t bits, int32_t width, int32_t height, int32_t rowBytes, bool bottomUp, uint8_t* memory);

    int32_t bits_;
    int32_t width_;
    int32_t height_;
    int32_t rowBytes_;
    int32_t stride_;
    uint8_t* memory_;
    uint8_t* top_;
    uint32_t colourTable_[256] = {};
};
