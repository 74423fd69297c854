/*
 * Copies finished boxes of the drawing surface to the screen target through a platform surface
 * that it makes and owns. The constructor settles from the target's depth whether dithering is
 * open; each copy then picks its path from that and from the source's format, once the pending
 * clip is applied.
 */
#include "mmfw/surface/MMControlSurface.h"

#include "mmfw/surface/MMDrawingSurface.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSSurface.h"

#include <new>

namespace {

int32_t RoundDown4(int32_t v)
{
    return v & ~3;
}

int32_t RoundUp4(int32_t v)
{
    return (v + 3) & ~3;
}

} // namespace

MMControlSurface::MMControlSurface(OSSurfaceTarget* target, const UUBoxBase& bounds)
    : MMSurface(target != nullptr ? new (std::nothrow) OSSurface(target) : nullptr), target_(target), bounds_(bounds)
{
    dithering_ = target_ != nullptr && target_->GetBitsPerPixel() < 16;
}

MMControlSurface::~MMControlSurface()
{
    // The base destructor leaves dc_ alone and Detach keeps it, so it is freed here.
    delete dc_;
}

void MMControlSurface::Detach()
{
    MMSurface::Detach();
    dithering_ = false;
}

int32_t MMControlSurface::GetPixelFormat()
{
    ApplyClip();
    return target_ != nullptr && target_->GetBitsPerPixel() == 8 ? kMMSurface8Bit : kMMSurfaceScreen;
}

void MMControlSurface::CopyFromDrawingSurface(MMDrawingSurface& surface, const UUBoxBase& box)
{
    OSDrawingSurface* source = surface.GetPixels();
    if (source == nullptr || dc_ == nullptr)
        return;
    if (dithering_ && surface.GetPixelFormat() != kMMSurface8Bit) {
        ApplyClip();
        // Edges 5 and 10 become 4 and 12; the mask also takes -3 down to -4, so boxes grow outward
        // below zero too.
        dc_->CopyFrom(*source, {RoundDown4(box.left), RoundDown4(box.top), RoundUp4(box.right), RoundUp4(box.bottom)});
        return;
    }
    ApplyClip();
    surface.ApplyClip();
    dc_->CopyFrom(*source, {box.left, box.top, box.right, box.bottom});
}
