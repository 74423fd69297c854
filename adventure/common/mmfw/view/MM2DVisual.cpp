/*
 * Gives flat visuals their clipped drawing, hit answers and repaint requests. SetVisible,
 * SetLayer, SetPosition and SetBox skip a value already in force and otherwise hand it to an
 * overridable Apply method. Invalidate reports the bounds as they stand at the moment of the call,
 * so a change that moves or resizes the visual needs one call before and one after.
 */
#include "mmfw/view/MM2DVisual.h"

#include "mmfw/input/MMMouseContext.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMEnclosure.h"

void MM2DVisual::Draw(const MMDrawRequest& request)
{
    const UUBoxBase bounds = GetBounds();
    if (bounds.IsEmpty() || request.surface == nullptr)
        return;
    MMSurface& surface = *request.surface;
    const UUBoxBase remembered = surface.GetClip();
    for (const UUBoxBase& rectangle : request.region) {
        // With a dirty rectangle (0, 0, 50, 50), bounds (30, 30, 80, 80) and a remembered clip (0,
        // 0, 40, 100), the result is (30, 30, 40, 50), so the new clip stays inside the caller's.
        const UUBoxBase r = rectangle & bounds & remembered;
        if (r.IsEmpty())
            continue;
        surface.SetClip(r);
        DrawInto(surface);
    }
    surface.SetClip(remembered);
}

void MM2DVisual::HitTest(UUPointBase point, MMMouseContext& context)
{
    if (!ContainsPoint(point.x, point.y))
        return;
    if (interpreter_ != nullptr)
        context.SetInterpreter(interpreter_);
    else
        context.SetOpaque();
}

void MM2DVisual::SetEnclosure(MMEnclosure* enclosure)
{
    Invalidate();
    MMPlanarVisual::SetEnclosure(enclosure);
    Invalidate();
}

void MM2DVisual::ApplyLayer(int32_t layer)
{
    layer_ = layer;
    Invalidate();
}

void MM2DVisual::ApplyVisibility(MMVisibility visibility)
{
    // Invalidate acts only while the visual is visible, so the first call counts when hiding and
    // the second when showing.
    Invalidate();
    visibility_ = visibility;
    Invalidate();
}

void MM2DVisual::Invalidate()
{
    if (enclosure_ != nullptr && visibility_ == kMMVisible)
        enclosure_->Invalidate(GetBounds());
}

bool MM2DVisual::ContainsPoint(int32_t, int32_t)
{
    return false;
}

void MM2DVisual::ApplyPosition(UUPointBase) {}

void MM2DVisual::DrawInto(MMSurface&) {}

void MM2DVisual::SetVisible(MMVisibility visibility)
{
    if (visibility != visibility_)
        ApplyVisibility(visibility);
}

void MM2DVisual::SetLayer(int32_t layer)
{
    if (layer == layer_)
        return;
    ApplyLayer(layer);
    // ApplyLayer stores the layer and repaints but does not touch the enclosure's list, whose
    // order may now be stale.
    if (enclosure_ != nullptr)
        enclosure_->MarkUnsorted();
}

void MM2DVisual::SetPosition(UUPointBase position)
{
    if (position == GetPosition())
        return;
    Invalidate();
    ApplyPosition(position);
    Invalidate();
}

void MM2DBoxBasedVisual::SetBox(const UUBoxBase& box)
{
    if (box == box_)
        return;
    Invalidate();
    ApplyBox(box);
    Invalidate();
}

void MM2DSolidBoxVisual::DrawInto(MMSurface& surface)
{
    surface.FillBox(box_, color_);
}

void MM2DSolidBoxVisual::SetColor(const MMColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Invalidate();
}
