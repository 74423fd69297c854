/*
 * Walks plain rows of pixels for a blit and allocates bitmaps that own theirs. ForEachRow checks
 * the whole request first, then turns 16.16 fixed-point source positions into row pointers and
 * calls the routine once per destination row. Create makes one block for the pixels and hands it
 * to the object, whose destructor frees it.
 */
#include "foundation/uu/UUBitmap.h"

#include "foundation/uu/UUBlit.h"

UUBitmap::UUBitmap(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat, uint8_t* firstPixel,
                   int32_t rowStride)
    : UUImageDescription(imageBox, imageFormat, imageSubFormat), pixels(firstPixel), stride(rowStride)
{
}

bool UUBitmap::IsValid() const
{
    if (!UUImageDescription::IsValid() || pixels == nullptr)
        return false;
    // With stride 0 all rows are the same memory, so one row of pixels serves any height.
    if (stride == 0)
        return true;
    const int64_t rowBytes = static_cast<int64_t>(box.Width()) * bytesPerPixel;
    // Widened before the sign change, since -INT32_MIN does not fit in 32 bits.
    const int64_t absStride = stride < 0 ? -static_cast<int64_t>(stride) : stride;
    return absStride >= rowBytes;
}

bool UUBitmap::ForEachRow(const UUBlitRequest& request, UURowRoutine routine) const
{
    if (routine == nullptr || !IsValid() || !request.SourceFits(Width(), Height()))
        return false;
    const UUBitmap& target = request.destination;
    const int32_t rows = target.Height();
    const uint8_t* columnBase = pixels + static_cast<intptr_t>(request.sourceX >> 16) * bytesPerPixel;
    if (request.stepY == 0x10000) {
        const intptr_t firstRow = request.sourceY >> 16;
        for (int32_t y = 0; y < rows; ++y)
            routine(columnBase + (firstRow + y) * stride, target.pixels + static_cast<intptr_t>(y) * target.stride,
                    request);
    } else {
        // The fraction of sourceY counts: from 0x8000 with stepY 0x8000 the source rows are 0, 1,
        // 1, 2.
        int64_t accumulator = request.sourceY;
        for (int32_t y = 0; y < rows; ++y) {
            const intptr_t sourceRow = static_cast<intptr_t>(accumulator >> 16);
            routine(columnBase + sourceRow * stride, target.pixels + static_cast<intptr_t>(y) * target.stride,
                    request);
            accumulator += request.stepY;
        }
    }
    return true;
}

UUBitmap UUBitmap::GetSubBitmap(const UUBoxBase& subBox) const
{
    const UUBoxBase part = subBox & box;
    if (part.IsEmpty())
        return UUBitmap(UUBoxBase(), format, subFormat, nullptr, stride);
    return UUBitmap(part, format, subFormat, PixelAt(part.left, part.top), stride);
}

UUBitmapWithPixels::UUBitmapWithPixels(const UUBitmap& layout, void* block) : UUBitmap(layout), block_(block) {}

UUBitmapWithPixels::~UUBitmapWithPixels() { ALDelete(block_); }

UUBitmapWithPixels* UUBitmapWithPixels::Create(const UUBoxBase& imageBox, int32_t imageFormat,
                                               int32_t imageSubFormat, ALAllocator* allocator)
{
    const UUBitmap description(imageBox, imageFormat, imageSubFormat, nullptr, 0);
    // The base class test is named because UUBitmap's own would refuse the null pixels.
    if (!description.UUImageDescription::IsValid())
        return nullptr;
    const int64_t rowBytes = static_cast<int64_t>(imageBox.Width()) * description.bytesPerPixel;
    const int64_t stride = (rowBytes + 3) & ~int64_t{3};
    // The 32 spare bytes cover the move of up to 31 that aligns the first pixel.
    const int64_t bytes = static_cast<int64_t>(imageBox.Height()) * stride + 32;
    if (stride > INT32_MAX || bytes > INT32_MAX)
        return nullptr;
    void* block = ALNew(static_cast<std::size_t>(bytes), allocator, false);
    if (block == nullptr)
        return nullptr;
    // A block at 0x1008 has its first pixel at 0x1020, 24 bytes in; block_ keeps 0x1008, the
    // address ALDelete must be given.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t{31};
    uint8_t* first = static_cast<uint8_t*>(block) + (start - reinterpret_cast<uintptr_t>(block));
    const UUBitmap layout(imageBox, imageFormat, imageSubFormat, first, static_cast<int32_t>(stride));
    UUBitmapWithPixels* bitmap = new (allocator, false) UUBitmapWithPixels(layout, block);
    // Without the object no destructor will free the block.
    if (bitmap == nullptr)
        ALDelete(block);
    return bitmap;
}
