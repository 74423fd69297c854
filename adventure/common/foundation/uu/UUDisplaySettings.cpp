/*
 * Holds a requested display mode, switches to it and switches back. SetRequestedMode comes first,
 * then Apply, which calls the system only when the current mode differs from the request. Restore
 * relies on the mode Apply saved and on changed_, which is set only after a successful switch.
 */
#include "foundation/uu/UUDisplaySettings.h"

#include "platform/OSDisplay.h"

void UUDisplaySettings::SetRequestedMode(UUDeltaBase size, int32_t bitsPerPixel, int32_t newPlacement)
{
    requestedWidth_ = size.dx;
    requestedHeight_ = size.dy;
    requestedBitsPerPixel_ = bitsPerPixel;
    placement_ = newPlacement;
    hasRequest_ = 1;
    changed_ = 0;
}

bool UUDisplaySettings::Apply()
{
    if (placement_ != kPlacementFullScreen) {
        // Outside full screen only the colour depth is applied and the current size is kept; a
        // depth of 0 asks for nothing.
        if (requestedBitsPerPixel_ == 0)
            return true;
        const OSDisplayMode current = OSGetCurrentDisplayMode();
        if (current.bitsPerPixel == requestedBitsPerPixel_)
            return true;
        OSDisplayMode mode{current.width, current.height, requestedBitsPerPixel_};
        if (!OSSetDisplayMode(mode))
            return false;
        changed_ = 1;
        return true;
    }
    const OSDisplayMode current = OSGetCurrentDisplayMode();
    // Saved before the switch, since afterwards the old mode could no longer be read.
    savedWidth_ = current.width;
    savedHeight_ = current.height;
    savedBitsPerPixel_ = current.bitsPerPixel;
    if (current.width == requestedWidth_ && current.height == requestedHeight_ &&
        (requestedBitsPerPixel_ == 0 || current.bitsPerPixel == requestedBitsPerPixel_))
        return true;
    OSDisplayMode mode{requestedWidth_, requestedHeight_, requestedBitsPerPixel_};
    if (!OSSetDisplayMode(mode))
        return false;
    changed_ = 1;
    return true;
}

void UUDisplaySettings::Restore()
{
    if (placement_ != kPlacementFullScreen || changed_ == 0)
        return;
    OSDisplayMode mode{savedWidth_, savedHeight_, savedBitsPerPixel_};
    OSSetDisplayMode(mode);
    changed_ = 0;
}
