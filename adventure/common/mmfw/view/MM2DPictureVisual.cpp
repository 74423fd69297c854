/*
 * Shows a picture at a position, tests points against its pixels and swaps pictures on highlight.
 * SetPicture invalidates on both sides of ApplyPicture, so the old and the new area are both
 * repainted even if the sizes differ. Bounds come from the current picture's size on each call.
 * Mirroring leaves them alone and only turns the pixels inside them, which is why SetMirrored
 * invalidates once.
 */
#include "mmfw/view/MM2DPictureVisual.h"

#include <atomic>
#include <utility>

#include "mmfw/picture/MMPictureCollection.h"
#include "mmfw/picture/MMPictureDrawing.h"

namespace {

// Read by each visual as it is constructed, so a later change leaves existing visuals as they are.
// Relaxed order is enough because no other data is published with the value.
std::atomic<int32_t> gDefaultHitThreshold{0};

} // namespace

MM2DPictureBasedVisual::MM2DPictureBasedVisual(int32_t layer)
    : MM2DVisual(layer), hitThreshold_(gDefaultHitThreshold.load(std::memory_order_relaxed))
{
}

void MM2DPictureBasedVisual::SetDefaultHitThreshold(int32_t threshold)
{
    gDefaultHitThreshold.store(threshold, std::memory_order_relaxed);
}

int32_t MM2DPictureBasedVisual::GetDefaultHitThreshold()
{
    return gDefaultHitThreshold.load(std::memory_order_relaxed);
}

bool MM2DPictureBasedVisual::IsOpaque()
{
    return !picture_.IsEmpty() && MMGetPictureTransparencyMode(picture_) == MMTransparencyMode::kOpaque;
}

void MM2DPictureBasedVisual::ApplyPicture(const MMResourceReference& picture)
{
    picture_ = picture;
}

void MM2DPictureBasedVisual::SetPicture(const MMResourceReference& picture)
{
    if (picture.GetManager() == picture_.GetManager() && picture.GetIndex() == picture_.GetIndex())
        return;
    Invalidate();
    ApplyPicture(picture);
    Invalidate();
}

void MM2DPictureBasedVisual::SetMirrored(bool horizontal, bool vertical)
{
    if (horizontal == mirrorHorizontal_ && vertical == mirrorVertical_)
        return;
    mirrorHorizontal_ = horizontal;
    mirrorVertical_ = vertical;
    Invalidate();
}

MM2DPictureVisual::MM2DPictureVisual(UUPointBase position, int32_t layer)
    : MM2DPictureBasedVisual(layer), position_(position)
{
}

MM2DPictureVisual::MM2DPictureVisual(UUPointBase position, const MMResourceReference& picture, int32_t layer)
    : MM2DPictureBasedVisual(layer), position_(position)
{
    picture_ = picture;
}

UUBoxBase MM2DPictureVisual::GetBounds()
{
    if (picture_.IsEmpty())
        return {};
    return UUBoxBase(position_, MMGetPictureSize(picture_));
}

bool MM2DPictureVisual::ContainsPoint(int32_t x, int32_t y)
{
    if (picture_.IsEmpty())
        return false;
    const UUBoxBase bounds = GetBounds();
    if (!bounds.Contains({x, y}))
        return false;
    int32_t px = x - position_.x;
    int32_t py = y - position_.y;
    // Maps the point back to the unmirrored picture: at width 10, offset 2 becomes 10 - 1 - 2 = 7.
    // The - 1 puts offset 0 on the last column, 9, rather than past the edge.
    if (mirrorHorizontal_)
        px = bounds.Width() - 1 - px;
    if (mirrorVertical_)
        py = bounds.Height() - 1 - py;
    // A lower value counts as less transparent, so with threshold 0 a pixel is hit only if its
    // value is 0 or less.
    return MMGetPicturePixelAlpha(picture_, {px, py}) <= hitThreshold_;
}

void MM2DPictureVisual::DrawInto(MMSurface& surface)
{
    if (picture_.IsEmpty())
        return;
    const UUBoxBase bounds = GetBounds();
    UUBoxBase source(0, 0, bounds.Width(), bounds.Height());
    // Swapped edges ask for a flipped copy: a 10 by 5 picture mirrored horizontally has the source
    // (10, 0, 0, 5), while the destination keeps its normal order.
    if (mirrorHorizontal_)
        std::swap(source.left, source.right);
    if (mirrorVertical_)
        std::swap(source.top, source.bottom);
    MMDrawPicture(surface, picture_, source, bounds);
}

MM2DPictureButtonVisual::MM2DPictureButtonVisual(const MMResourceReference& normal,
                                                 const MMResourceReference& highlighted, UUPointBase position,
                                                 int32_t layer)
    : MM2DPictureVisual(position, normal, layer), normal_(normal), highlighted_(highlighted)
{
}

void MM2DPictureButtonVisual::ApplyHighlight(int32_t state)
{
    MMHighlightable::ApplyHighlight(state);
    // SetPicture returns early if the chosen picture is already shown, so going from state 0 to 2
    // invalidates nothing here.
    SetPicture(state == 1 ? highlighted_ : normal_);
}
