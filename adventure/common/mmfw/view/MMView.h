#pragma once
// Views: rectangles of the stage through which an enclosure is seen. The
// act keeps its views sorted by layer, draws the dirty part of each visible
// view bottom layer first and hit-tests them from the top. A view's scroll
// offset is the enclosure point shown at its top-left corner, so view
// coordinates are enclosure coordinates:
//   StageToView(p) = p - (box left, box top) + scroll offset.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/task/MMRectangleList.h"
#include "mmfw/view/MMVisual.h"

class MMAct;
class MMEnclosure;
class MMMouseContext;
class MMView;

// What views need of their act.
class MMViewServices {
public:
    virtual ~MMViewServices() = default;
    virtual MMAct* GetAct() = 0;
    // Adds the view to the act's list, kept sorted by layer.
    virtual void AddView(MMView* view) = 0;
    virtual void RemoveView(MMView* view) = 0;
    virtual void SortViews() = 0;
    virtual void OnViewVisibilityChanged(MMView* view) = 0;
    // Adds a stage box to the stage's dirty region.
    virtual void InvalidateRect(const UUBoxBase& box) = 0;
    // Resets the act's mouse context to none when its view path holds view.
    virtual void ReleaseMouseContext(MMView* view) = 0;
};

class MMView : public ALObject {
public:
    // A view of no act and no enclosure (for tests of what views are given).
    MMView() = default;
    // Visible, not scrolled; joins the act and the enclosure, and the act
    // invalidates the box.
    MMView(MMViewServices* services, MMEnclosure* enclosure, const UUBoxBase& box, int32_t layer);
    // The act invalidates the box; the view leaves the act and the
    // enclosure.
    virtual ~MMView();
    MMView(const MMView&) = delete;
    MMView& operator=(const MMView&) = delete;

    // Run before deletion: releases the act's mouse context when it runs
    // through this view.
    virtual void Detach();
    // Draws the part of the stage's dirty region that the view covers.
    virtual void Draw(const MMRectangleList& dirty);
    // Hit-tests the enclosure at a stage point; a found interpreter gets
    // this view appended to its view path.
    virtual void HitTest(UUPointBase stagePoint, MMMouseContext& context);
    // Marks a box of the enclosure (view coordinates) for redrawing; a
    // hidden view ignores it.
    virtual void Invalidate(const UUBoxBase& box);
    virtual void ApplyVisibility(MMVisibility visibility);
    virtual void SetBox(const UUBoxBase& box);
    // Stores the layer and has the act sort its views again; a visible view
    // invalidates its box.
    virtual void SetLayer(int32_t layer);
    virtual void ApplyScrollOffset(UUPointBase offset);

    void SetVisible(MMVisibility visibility);
    void SetScrollOffset(UUPointBase offset);

    UUPointBase StageToView(UUPointBase p) const { return p + GetStageToViewDelta(); }
    UUPointBase ViewToStage(UUPointBase p) const { return p - GetStageToViewDelta(); }
    UUBoxBase StageToView(const UUBoxBase& b) const { return b + GetStageToViewDelta(); }
    UUBoxBase ViewToStage(const UUBoxBase& b) const { return b - GetStageToViewDelta(); }
    MMRectangleList StageToView(const MMRectangleList& list) const;
    MMRectangleList ViewToStage(const MMRectangleList& list) const;

    MMVisibility GetVisibility() const { return visibility_; }
    bool IsVisible() const { return visibility_ == kMMVisible; }
    const UUBoxBase& GetBox() const { return box_; }
    int32_t GetLayer() const { return layer_; }
    MMViewServices* GetServices() const { return services_; }
    MMEnclosure* GetEnclosure() const { return enclosure_; }
    UUPointBase GetScrollOffset() const { return scroll_; }

protected:
    UUDeltaBase GetStageToViewDelta() const { return scroll_ - box_.TopLeft(); }

    MMVisibility visibility_ = kMMVisible;
    UUBoxBase box_;
    int32_t layer_ = 0;
    MMViewServices* services_ = nullptr;
    MMEnclosure* enclosure_ = nullptr;
    UUPointBase scroll_;
};

// Draws a 2-D planar enclosure through the stage's drawing surface by
// moving the surface's origin and clip to the view, so visuals draw in
// enclosure coordinates and land scrolled and clipped in the view.
class MM2DPlanarView : public MMView {
public:
    using MMView::MMView;
    void Draw(const MMRectangleList& dirty) override;
};
