#pragma once
// A blit of a source box of an image, scaled in 16.16 fixed point, into a
// destination box of a surface. Source positions start at the centre of the
// first drawn pixel, so scaled and clipped drawing samples pixel centres.
// A source box with its left and right (or top and bottom) exchanged draws
// the image mirrored.
#include <cstdint>

#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUGeometry.h"

class MMSurface;

class MMDrawingSurfaceBlitRequest : public UUBlitRequest {
public:
    MMDrawingSurfaceBlitRequest() = default;

    // Clips the destination box to the surface, works out the steps and
    // chooses the row routine; false (not prepared) when nothing would be
    // drawn or no routine draws the combination. Set the palette first.
    bool Prepare(const UUImageDescription& image, MMSurface& surface, const UUBoxBase& sourceBox,
                 const UUBoxBase& destinationBox);
    // The same with the whole image as the source.
    bool PrepareWhole(const UUImageDescription& image, MMSurface& surface, const UUBoxBase& destinationBox);
    // Draws the part of the destination that lies in the surface's clip.
    // False when nothing was drawn.
    bool Execute() override;

    const UUBoxBase& GetDestinationBox() const { return destinationBox_; }
    const UUBoxBase& GetClippedBox() const { return clippedBox_; }

private:
    MMSurface* surface_ = nullptr;
    UUBoxBase destinationBox_;
    UUBoxBase clippedBox_;
    int64_t startX_ = 0;
    int64_t startY_ = 0;
};
