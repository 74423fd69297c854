#pragma once
// A requested display mode and the change made for it, so that it can be
// undone.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"

class UUDisplaySettings {
public:
    // Placement: the picture is full screen at the requested size.
    static constexpr int32_t kPlacementFullScreen = 3;

    UUDisplaySettings() = default;

    void SetRequestedMode(UUDeltaBase size, int32_t bitsPerPixel, int32_t placement);
    // Changes the display as requested; false when the change failed.
    bool Apply();
    // Undoes a full-screen change made by Apply.
    void Restore();

    bool HasRequest() const { return hasRequest_ != 0; }
    bool IsChanged() const { return changed_ != 0; }
    int32_t GetPlacement() const { return placement_; }
    UUDeltaBase GetRequestedSize() const { return {requestedWidth_, requestedHeight_}; }
    int32_t GetRequestedBitsPerPixel() const { return requestedBitsPerPixel_; }

private:
    int32_t savedWidth_ = 0;
    int32_t savedHeight_ = 0;
    int32_t savedBitsPerPixel_ = 0;
    uint8_t hasRequest_ = 0;
    int32_t requestedWidth_ = 0;
    int32_t requestedHeight_ = 0;
    int32_t requestedBitsPerPixel_ = 0;
    int32_t placement_ = 0;
    uint8_t changed_ = 0;
};
