#include "foundation/uu/UUDisplaySettings.h"

#include "platform/OSDisplay.h"

void UUDisplaySettings::SetRequestedMode(UUDeltaBase size, int32_t bitsPerPixel, int32_t newPlacement)
{
    requestedWidth = size.dx;
    requestedHeight = size.dy;
    requestedBitsPerPixel = bitsPerPixel;
    placement = newPlacement;
    hasRequest = 1;
    changed = 0;
}

bool UUDisplaySettings::Apply()
{
    if (placement != PLACEMENT_FULL_SCREEN) {
        if (requestedBitsPerPixel == 0)
            return true;
        const OSDisplayMode current = OSGetCurrentDisplayMode();
        if (current.bitsPerPixel == requestedBitsPerPixel)
            return true;
        OSDisplayMode mode{current.width, current.height, requestedBitsPerPixel};
        if (!OSSetDisplayMode(mode))
            return false;
        changed = 1;
        return true;
    }
    const OSDisplayMode current = OSGetCurrentDisplayMode();
    savedWidth = current.width;
    savedHeight = current.height;
    savedBitsPerPixel = current.bitsPerPixel;
    if (current.width == requestedWidth && current.height == requestedHeight &&
        (requestedBitsPerPixel == 0 || current.bitsPerPixel == requestedBitsPerPixel))
        return true;
    OSDisplayMode mode{requestedWidth, requestedHeight, requestedBitsPerPixel};
    if (!OSSetDisplayMode(mode))
        return false;
    changed = 1;
    return true;
}

void UUDisplaySettings::Restore()
{
    if (placement != PLACEMENT_FULL_SCREEN || changed == 0)
        return;
    OSDisplayMode mode{savedWidth, savedHeight, savedBitsPerPixel};
    OSSetDisplayMode(mode);
    changed = 0;
}
