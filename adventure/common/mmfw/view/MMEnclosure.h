#pragma once
// The container of visuals that views show. An enclosure keeps the views
// that show it and its visuals, sorted by layer only when a walk needs it;
// the 2-D planar enclosure draws its visible visuals bottom layer first and
// asks them for mouse hits top layer first. Neither list owns its elements:
// molecules own their visuals and scene sets own their views.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUList.h"
#include "mmfw/surface/MMSurface.h"
#include "mmfw/task/MMRectangleList.h"

class MMMouseContext;
class MMView;
class MMVisual;

// What an enclosure needs of its stage: the surface that everything is drawn
// into, which the stage may replace while it runs.
class MMDrawingSurfaceSource {
public:
    virtual ~MMDrawingSurfaceSource() = default;
    virtual MMDrawingSurface* GetDrawingSurface() const = 0;
};

class MMEnclosure : public ALObject {
public:
    explicit MMEnclosure(MMDrawingSurfaceSource* stage) : stage_(stage) {}
    // Frees the list nodes only.
    virtual ~MMEnclosure() = default;
    MMEnclosure(const MMEnclosure&) = delete;
    MMEnclosure& operator=(const MMEnclosure&) = delete;

    // Draws the visible visuals over region (enclosure coordinates).
    virtual void Draw(const MMRectangleList& region) = 0;
    // Asks the visible visuals, front first, until one takes the point.
    virtual void HitTest(UUPointBase point, MMMouseContext& context) = 0;

    // Appends a visual and makes this its enclosure.
    void AddVisual(MMVisual* visual);
    // Takes the visual out and leaves it without an enclosure; a visual that
    // is not here is left alone.
    void RemoveVisual(MMVisual* visual);
    void AddView(MMView* view);
    void RemoveView(MMView* view);
    // Every view showing the enclosure invalidates box; nothing for an
    // empty box.
    void Invalidate(const UUBoxBase& box);
    // For visuals that changed their layer: sort again before the next walk.
    void MarkUnsorted() { sorted_ = false; }

    // a's layer is below b's.
    static bool CompareVisualLayers(const MMVisual* a, const MMVisual* b);

    MMDrawingSurfaceSource* GetStage() const { return stage_; }
    // The stage's drawing surface; null without a stage or a surface.
    MMDrawingSurface* GetDrawingSurface() const { return stage_ != nullptr ? stage_->GetDrawingSurface() : nullptr; }
    const UUList<MMVisual*>& GetVisuals() const { return visuals_; }
    const UUList<MMView*>& GetViews() const { return views_; }
    bool IsSorted() const { return sorted_; }

protected:
    // Sorts the visuals by layer, keeping the order of equal layers, when
    // an addition or a layer change left them out of order.
    void SortIfNeeded();

    MMDrawingSurfaceSource* stage_;
    UUList<MMView*> views_;
    UUList<MMVisual*> visuals_;
    bool sorted_ = true;
};

class MMPlanarEnclosure : public MMEnclosure {
public:
    using MMEnclosure::MMEnclosure;
};

class MM2DPlanarEnclosure : public MMPlanarEnclosure {
public:
    explicit MM2DPlanarEnclosure(MMDrawingSurfaceSource* stage) : MMPlanarEnclosure(stage) {}

    void Draw(const MMRectangleList& region) override;
    void HitTest(UUPointBase point, MMMouseContext& context) override;
};
