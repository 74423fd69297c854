/*
 * Splits a scaled blit into a setup and a drawing phase. Prepare turns the two boxes into 16.16
 * steps and start positions and picks the row routine; Execute clips again to the surface as it is
 * then, moves the start to the first visible pixel and runs the rows. The unclipped starts are
 * kept in startX_ and startY_, so each Execute begins from them and not from positions an earlier
 * one left behind.
 */
#include "mmfw/surface/MMDrawingSurfaceBlitRequest.h"

#include "mmfw/surface/MMSurface.h"

namespace {

bool FitsInt32(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// The start position moved to the centre of the first drawn pixel, which
// lies offset pixels into the destination box.
bool MoveToFirstPixel(int64_t start, int32_t step, int64_t offset, int32_t& position)
{
    // At twice the size the step is 0x8000, so destination pixel 3 samples 0x18000 + 0x4000 =
    // 0x1C000, or 1.75 source pixels. For a mirrored row of 10 pixels the step is -0x10000 and the
    // first sample falls at 9.5, the centre of the last pixel.
    const int64_t moved = step == 0x10000 ? start + offset * 0x10000 + 0x8000
                                          : start + static_cast<int64_t>(step) * offset + step / 2;
    if (!FitsInt32(moved))
        return false;
    position = static_cast<int32_t>(moved);
    return true;
}

} // namespace

bool MMDrawingSurfaceBlitRequest::Prepare(const UUImageDescription& image, MMSurface& surface,
                                          const UUBoxBase& sourceBox, const UUBoxBase& destinationBox)
{
    prepared = 0;
    surface_ = &surface;
    source = &image;
    destinationBox_ = destinationBox;
    clippedBox_ = destinationBox & surface.GetBounds();
    // Has to come before the divisions below, which would divide by zero for a destination without
    // width or height.
    if (clippedBox_.IsEmpty() || destinationBox.IsEmpty())
        return false;
    // Widths in 64 bits: boxes far apart on either side would overflow.
    const int64_t xStep = ((static_cast<int64_t>(sourceBox.right) - sourceBox.left) * 0x10000) /
                          (static_cast<int64_t>(destinationBox.right) - destinationBox.left);
    const int64_t yStep = ((static_cast<int64_t>(sourceBox.bottom) - sourceBox.top) * 0x10000) /
                          (static_cast<int64_t>(destinationBox.bottom) - destinationBox.top);
    startX_ = static_cast<int64_t>(sourceBox.left) * 0x10000;
    startY_ = static_cast<int64_t>(sourceBox.top) * 0x10000;
    // A step is zero when the source box has no extent, or when the division truncates: 1 pixel
    // spread over 100000 gives 65536 / 100000 = 0.
    if (!FitsInt32(xStep) || !FitsInt32(yStep) || xStep == 0 || yStep == 0 || !FitsInt32(startX_) ||
        !FitsInt32(startY_))
        return false;
    stepX = static_cast<int32_t>(xStep);
    stepY = static_cast<int32_t>(yStep);
    sourceX = static_cast<int32_t>(startX_);
    sourceY = static_cast<int32_t>(startY_);
    if (!SelectRowFunction(surface.GetPixelFormat()))
        return false;
    prepared = 1;
    return true;
}

bool MMDrawingSurfaceBlitRequest::PrepareWhole(const UUImageDescription& image, MMSurface& surface,
                                               const UUBoxBase& destinationBox)
{
    return Prepare(image, surface, UUBoxBase(0, 0, image.Width(), image.Height()), destinationBox);
}

bool MMDrawingSurfaceBlitRequest::Execute()
{
    if (prepared == 0 || surface_ == nullptr)
        return false;
    UUBoxBase box = clippedBox_ & surface_->GetBounds();
    UUBitmap clipped;
    if (box.IsEmpty() || !surface_->GetClippedBitmap(clipped))
        return false;
    box &= clipped.box;
    // The row width is handed on in 16 bits, so wider boxes are refused, not cut short.
    if (box.IsEmpty() || box.Width() > INT16_MAX)
        return false;
    destination = clipped.GetSubBitmap(box);
    // Offsets count from the unclipped destination box: one that starts at -10 and is clipped to 0
    // skips 10 steps of the source, which keeps the visible part in place.
    if (!MoveToFirstPixel(startY_, stepY, static_cast<int64_t>(box.top) - destinationBox_.top, sourceY) ||
        !MoveToFirstPixel(startX_, stepX, static_cast<int64_t>(box.left) - destinationBox_.left, sourceX))
        return false;
    rowWidth = static_cast<int16_t>(box.Width());
    return RunRows();
}
