/*
 * Converts a stage point through the path's views; an empty path returns it unchanged.
 */
#include "mmfw/input/MMMouseContext.h"

#include "mmfw/view/MMView.h"

UUPointBase MMMouseContext::StageToLocal(UUPointBase point) const
{
    for (int32_t i = viewCount_ - 1; i >= 0; --i)
        point = views_[i]->StageToView(point);
    return point;
}
