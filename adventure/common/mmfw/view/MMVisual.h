#pragma once
// The things drawn in an enclosure. A visual has a layer (larger is in
// front), a visibility and the enclosure it is in; the enclosure draws the
// visible ones bottom layer first and asks them for mouse hits top first.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/surface/MMSurface.h"
#include "mmfw/task/MMRectangleList.h"

class MMEnclosure;
class MMMouseContext;

enum MMVisibility : int32_t {
    kMMHidden = 0,
    kMMVisible = 1,
};

// What a visual draws with: the stage's drawing surface and the region being
// drawn, in the enclosure's coordinates.
struct MMDrawRequest {
    MMDrawingSurface* surface = nullptr;
    MMRectangleList region;
};

class MMVisual : public ALObject {
public:
    explicit MMVisual(int32_t layer) : layer_(layer) {}
    virtual ~MMVisual() = default;
    MMVisual(const MMVisual&) = delete;
    MMVisual& operator=(const MMVisual&) = delete;

    // Draws the parts of the visual that lie in the request's region.
    virtual void Draw(const MMDrawRequest& request) = 0;
    // Sets the context when the point hits the visual; leaves it as it was
    // when the point falls through to what lies below.
    virtual void HitTest(UUPointBase point, MMMouseContext& context) = 0;
    virtual void SetEnclosure(MMEnclosure* enclosure) { enclosure_ = enclosure; }
    virtual void ApplyLayer(int32_t layer) { layer_ = layer; }
    virtual void ApplyVisibility(MMVisibility visibility) { visibility_ = visibility; }

    MMEnclosure* GetEnclosure() const { return enclosure_; }
    int32_t GetLayer() const { return layer_; }
    MMVisibility GetVisibility() const { return visibility_; }

protected:
    MMEnclosure* enclosure_ = nullptr;
    int32_t layer_;
    MMVisibility visibility_ = kMMVisible;
};

// Visuals of planar enclosures.
class MMPlanarVisual : public MMVisual {
public:
    using MMVisual::MMVisual;
};
