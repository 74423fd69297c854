/*
 * Links an enclosure to the stage. Dirty regions and mouse points arrive in stage coordinates, are
 * shifted by the scroll offset minus the box corner and go on to the enclosure; boxes the
 * enclosure reports take the way back and are cut to the view before the act hears of them.
 * Changes of box, layer, visibility and scroll offset store the new value and have the affected
 * stage area redrawn. A view may lack an act or an enclosure, so the calls through either pointer
 * are guarded by a null test.
 */
#include "mmfw/view/MMView.h"

#include "mmfw/input/MMMouseContext.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMEnclosure.h"

MMView::MMView(MMViewServices* services, MMEnclosure* enclosure, const UUBoxBase& box, int32_t layer)
    : box_(box), layer_(layer), services_(services), enclosure_(enclosure)
{
    if (services_ != nullptr)
        services_->AddView(this);
    if (enclosure_ != nullptr)
        enclosure_->AddView(this);
    if (services_ != nullptr)
        services_->InvalidateRect(box_);
}

MMView::~MMView()
{
    if (services_ != nullptr) {
        // What the view covered must be drawn again once the view is gone.
        services_->InvalidateRect(box_);
        services_->RemoveView(this);
    }
    if (enclosure_ != nullptr)
        enclosure_->RemoveView(this);
}

void MMView::Detach()
{
    if (services_ != nullptr)
        services_->ReleaseMouseContext(this);
}

MMRectangleList MMView::StageToView(const MMRectangleList& list) const
{
    MMRectangleList converted = list;
    // With the box corner at (100, 50) and a scroll offset of (10, 0) the shift is (-90, -50), so
    // stage point (120, 60) becomes (30, 10).
    converted.Offset(GetStageToViewDelta());
    return converted;
}

MMRectangleList MMView::ViewToStage(const MMRectangleList& list) const
{
    MMRectangleList converted = list;
    converted.Offset(-GetStageToViewDelta());
    return converted;
}

void MMView::Draw(const MMRectangleList& dirty)
{
    if (enclosure_ == nullptr)
        return;
    MMRectangleList region = dirty;
    // box_ is a stage box, so clipping has to come before the conversion to view coordinates.
    region.Clip(box_);
    if (region.IsEmpty())
        return;
    region.Sort();
    enclosure_->Draw(StageToView(region));
}

void MMView::HitTest(UUPointBase stagePoint, MMMouseContext& context)
{
    if (enclosure_ == nullptr)
        return;
    enclosure_->HitTest(StageToView(stagePoint), context);
    if (context.GetHitKind() == kMMHitInterpreter)
        context.AddView(this);
}

void MMView::Invalidate(const UUBoxBase& box)
{
    if (!IsVisible() || services_ == nullptr)
        return;
    const UUBoxBase stage = ViewToStage(box) & box_;
    if (!stage.IsEmpty())
        services_->InvalidateRect(stage);
}

void MMView::ApplyVisibility(MMVisibility visibility)
{
    visibility_ = visibility;
    if (services_ == nullptr)
        return;
    // An interpreter seen through a hidden view must not keep the mouse
    // (a captured one would go on receiving events).
    if (visibility != kMMVisible)
        services_->ReleaseMouseContext(this);
    // Done for hiding as well as showing: a hidden view uncovers what lies behind it.
    services_->InvalidateRect(box_);
}

void MMView::SetBox(const UUBoxBase& box)
{
    if (IsVisible() && services_ != nullptr)
        services_->InvalidateRect(box_);
    // The old box was invalidated above and the new one is below, so a move redraws both places.
    box_ = box;
    if (IsVisible() && services_ != nullptr)
        services_->InvalidateRect(box_);
}

void MMView::SetLayer(int32_t layer)
{
    layer_ = layer;
    if (services_ == nullptr)
        return;
    // The act keeps its views sorted by layer.
    services_->SortViews();
    if (IsVisible())
        services_->InvalidateRect(box_);
}

void MMView::ApplyScrollOffset(UUPointBase offset)
{
    scroll_ = offset;
    if (IsVisible() && services_ != nullptr)
        services_->InvalidateRect(box_);
}

void MMView::SetVisible(MMVisibility visibility)
{
    if (visibility == visibility_)
        return;
    // The state is stored before the act is told, so the act's handler already reads the new
    // visibility.
    ApplyVisibility(visibility);
    if (services_ != nullptr)
        services_->OnViewVisibilityChanged(this);
}

void MMView::SetScrollOffset(UUPointBase offset)
{
    if (offset != scroll_)
        ApplyScrollOffset(offset);
}

void MM2DPlanarView::Draw(const MMRectangleList& dirty)
{
    MMDrawingSurface* surface = enclosure_ != nullptr ? enclosure_->GetDrawingSurface() : nullptr;
    if (surface == nullptr)
        return;
    const UUPointBase oldOrigin = surface->GetOrigin();
    const UUBoxBase oldClip = surface->GetClip();
    surface->SetClip(StageToView(oldClip & box_));
    // The origin gets the same shift as the clip. From origin (0, 0), box corner (100, 50) and
    // scroll offset (10, 0) it becomes (-90, -50), which puts enclosure point (10, 0) on the
    // view's corner.
    surface->SetOrigin(StageToView(oldOrigin).x, StageToView(oldOrigin).y);
    MMView::Draw(dirty);
    surface->SetOrigin(oldOrigin.x, oldOrigin.y);
    surface->SetClip(oldClip);
}
