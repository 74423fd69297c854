#pragma once
// What the act reads of its views: visibility, box, layer and the
// stage-to-view conversion. Views that an act shows implement
// MMViewGeometry next to MMView; a view without it counts as hidden.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "mmfw/MMView.h"
#include "mmfw/MMVisual.h"

class MMViewGeometry {
public:
    virtual ~MMViewGeometry() = default;
    virtual MMVisibility GetViewVisibility() const = 0;
    // The view's box on the stage (or in its parent view).
    virtual UUBoxBase GetViewBox() const = 0;
    virtual int32_t GetViewLayer() const = 0;
    // Minus the view's origin, plus its scroll offset.
    virtual UUPointBase StageToView(UUPointBase point) const = 0;
};

const MMViewGeometry* MMGetViewGeometry(const MMView* view);
bool MMIsViewVisible(const MMView* view);
UUBoxBase MMGetViewBox(const MMView* view);
int32_t MMGetViewLayer(const MMView* view);
UUPointBase MMViewStageToView(const MMView* view, UUPointBase point);
