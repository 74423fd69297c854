#pragma once
// The surface the finished frame is shown on: the stage control's part of
// the screen. Each dirty box of the drawing surface is copied to the same
// place here; on screens below 16 bits the copy goes through the dithering
// path, which works on boxes rounded out to multiples of 4 pixels.
#include <cstdint>

#include "mmfw/surface/MMSurface.h"

class OSSurfaceTarget;

class MMControlSurface : public MMSurface {
public:
    // target: the frame buffer behind the control; bounds: the control's
    // rectangle.
    MMControlSurface(OSSurfaceTarget* target, const UUBoxBase& bounds);
    ~MMControlSurface() override;

    // Also closes the dithering path.
    void Detach() override;
    UUBoxBase GetBounds() override { return bounds_; }
    // 0 for an 8-bit screen, else 3.
    int32_t GetPixelFormat() override;
    // The screen has no bitmap of its own to draw into.
    bool GetBitmap(UUBitmap&) override { return false; }
    bool GetClippedBitmap(UUBitmap&) override { return false; }

    // Presents one box of the drawing surface.
    void CopyFromDrawingSurface(MMDrawingSurface& surface, const UUBoxBase& box);
    bool IsDitheringOpen() const { return dithering_; }
    OSSurfaceTarget* GetTarget() const { return target_; }

private:
    OSSurfaceTarget* target_;
    UUBoxBase bounds_;
    bool dithering_ = false;
};
