#pragma once
// A rectangle of the stage through which an enclosure is seen, in the order
// of its operations; the view classes fill them in.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/MMRectangleList.h"
#include "mmfw/MMVisual.h"

class MMMouseContext;

class MMView : public ALObject {
public:
    MMView() = default;
    virtual ~MMView() = default;
    MMView(const MMView&) = delete;
    MMView& operator=(const MMView&) = delete;

    // Run before deletion: releases the act's mouse context when it runs
    // through this view.
    virtual void Detach() = 0;
    // Draws the part of the stage's dirty region that the view covers.
    virtual void Draw(const MMRectangleList& dirty) = 0;
    // Hit-tests the enclosure at a stage point.
    virtual void HitTest(UUPointBase stagePoint, MMMouseContext& context) = 0;
    // Marks a box of the enclosure (view coordinates) for redrawing.
    virtual void Invalidate(const UUBoxBase& box) = 0;
    virtual void ApplyVisibility(MMVisibility visibility) = 0;
    virtual void SetBox(const UUBoxBase& box) = 0;
    virtual void SetLayer(int32_t layer) = 0;
    virtual void ApplyScrollOffset(UUPointBase offset) = 0;
};
