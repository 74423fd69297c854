/*
 * Draws a text and caches its measured box, since measuring needs the enclosure's drawing surface.
 * Each setter invalidates with the old box, makes its change, forgets the box and invalidates
 * again, so the second pass measures the new look. The box is measured at the origin, so a move
 * leaves the cache valid.
 */
#include "mmfw/view/MM2DTextVisual.h"

#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMEnclosure.h"

MM2DTextBasedVisual::MM2DTextBasedVisual(const char* text, int32_t layer) : MM2DVisual(layer), text_(text) {}

void MM2DTextBasedVisual::SetEnclosure(MMEnclosure* enclosure)
{
    Invalidate();
    ForgetBounds();
    // The planar base is called directly because this method already does the invalidating that
    // MM2DVisual::SetEnclosure would add.
    MMPlanarVisual::SetEnclosure(enclosure);
    Invalidate();
}

void MM2DTextBasedVisual::SetTextStyle(const MMTextStyle& style)
{
    Invalidate();
    style_ = style;
    ForgetBounds();
    Invalidate();
}

void MM2DTextBasedVisual::SetText(const char* text)
{
    Invalidate();
    text_ = text != nullptr ? text : "";
    ForgetBounds();
    Invalidate();
}

UUBoxBase MM2DTextBasedVisual::GetTextBounds()
{
    if (enclosure_ == nullptr || style_.font == nullptr)
        return {};
    if (!cacheValid_) {
        MMDrawingSurface* surface = enclosure_->GetDrawingSurface();
        if (surface == nullptr)
            return {};
        cachedBounds_ = surface->MeasureText(text_.Get(), 0, 0, style_);
        cacheValid_ = true;
    }
    return cachedBounds_;
}

MM2DPointTextVisual::MM2DPointTextVisual(UUPointBase position, const char* text, int32_t layer)
    : MM2DTextBasedVisual(text, layer), position_(position)
{
}

UUBoxBase MM2DPointTextVisual::GetBounds()
{
    const UUBoxBase bounds = GetTextBounds();
    if (bounds.IsEmpty())
        return {};
    // A measured box (0, -12, 40, 3) at position (100, 50) becomes (100, 38, 140, 53).
    return bounds + (position_ - UUPointBase());
}

void MM2DPointTextVisual::DrawInto(MMSurface& surface)
{
    surface.DrawText(text_.Get(), position_.x, position_.y, style_);
}
