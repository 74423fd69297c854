/*
 * Keeps visuals in layer order and passes dirty boxes on to the views. Sorting is put off until
 * drawing or hit testing needs it, and sorted_ records whether it is due. Drawing runs from the
 * lowest layer up, so higher visuals paint over lower ones, and hit testing runs the other way, so
 * the topmost visual is asked first.
 */
#include "mmfw/view/MMEnclosure.h"

#include "mmfw/input/MMMouseContext.h"
#include "mmfw/view/MMView.h"
#include "mmfw/view/MMVisual.h"

void MMEnclosure::AddVisual(MMVisual* visual)
{
    // Appending keeps the order if the layer is at least that of the last visual: after layers 1
    // and 3, adding 3 leaves the flag set and adding 2 clears it.
    if (sorted_ && !visuals_.IsEmpty() && visual->GetLayer() < visuals_.Back()->GetLayer())
        sorted_ = false;
    visuals_.PushBack(visual);
    if (visual->GetEnclosure() != this)
        visual->SetEnclosure(this);
}

void MMEnclosure::RemoveVisual(MMVisual* visual)
{
    const auto it = visuals_.Find(visual);
    if (it == visuals_.End())
        return;
    visual->SetEnclosure(nullptr);
    visuals_.Erase(it);
}

void MMEnclosure::AddView(MMView* view)
{
    views_.PushBack(view);
}

void MMEnclosure::RemoveView(MMView* view)
{
    const auto it = views_.Find(view);
    if (it != views_.End())
        views_.Erase(it);
}

void MMEnclosure::Invalidate(const UUBoxBase& box)
{
    if (box.IsEmpty())
        return;
    for (MMView* view : views_)
        view->Invalidate(box);
}

bool MMEnclosure::CompareVisualLayers(const MMVisual* a, const MMVisual* b)
{
    return a->GetLayer() < b->GetLayer();
}

void MMEnclosure::SortIfNeeded()
{
    if (sorted_)
        return;
    visuals_.Sort(&MMEnclosure::CompareVisualLayers);
    sorted_ = true;
}

void MM2DPlanarEnclosure::Draw(const MMRectangleList& region)
{
    if (region.IsEmpty())
        return;
    MMDrawRequest request;
    request.surface = GetDrawingSurface();
    request.region = region;
    SortIfNeeded();
    for (MMVisual* visual : visuals_)
        if (visual->GetVisibility() == kMMVisible)
            visual->Draw(request);
}

void MM2DPlanarEnclosure::HitTest(UUPointBase point, MMMouseContext& context)
{
    SortIfNeeded();
    if (visuals_.IsEmpty())
        return;
    auto it = visuals_.End();
    // The list is not empty here, so stepping back from End before the first read is valid. The
    // search ends at the first visual that leaves a hit in the context.
    do {
        --it;
        MMVisual* visual = *it;
        if (visual->GetVisibility() == kMMVisible) {
            visual->HitTest(point, context);
            if (context.GetHitKind() != kMMHitNothing)
                return;
        }
    } while (it != visuals_.Begin());
}
