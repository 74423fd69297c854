/*
 * Answers questions about a view through its geometry side, with a neutral default when it has
 * none.
 */
#include "mmfw/MMActViews.h"

const MMViewGeometry* MMGetViewGeometry(const MMView* view)
{
    // A cast across to a sibling base, found from the object's runtime type; a null view gives
    // null.
    return dynamic_cast<const MMViewGeometry*>(view);
}

bool MMIsViewVisible(const MMView* view)
{
    const MMViewGeometry* geometry = MMGetViewGeometry(view);
    return geometry != nullptr && geometry->GetViewVisibility() == kMMVisible;
}

UUBoxBase MMGetViewBox(const MMView* view)
{
    const MMViewGeometry* geometry = MMGetViewGeometry(view);
    return geometry != nullptr ? geometry->GetViewBox() : UUBoxBase();
}

int32_t MMGetViewLayer(const MMView* view)
{
    const MMViewGeometry* geometry = MMGetViewGeometry(view);
    return geometry != nullptr ? geometry->GetViewLayer() : 0;
}

UUPointBase MMViewStageToView(const MMView* view, UUPointBase point)
{
    const MMViewGeometry* geometry = MMGetViewGeometry(view);
    // Without geometry the point passes through unchanged, so such a view adds no offset to a
    // chain of conversions.
    return geometry != nullptr ? geometry->StageToView(point) : point;
}
