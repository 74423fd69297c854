/*
 * Carries a stage point through each view's conversion, from the last entry to the first.
 */
#include "mmfw/MMMouseContext.h"

#include "mmfw/MMActViews.h"

UUPointBase MMMouseContext::StageToLocal(UUPointBase point) const
{
    for (int32_t i = viewCount_ - 1; i >= 0; --i)
        point = MMViewStageToView(views_[i], point);
    return point;
}
