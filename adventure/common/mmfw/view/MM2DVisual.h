#pragma once
// 2-D visuals: each invalidates its bounds on its enclosure whenever its
// look changes, draws only inside the dirty rectangles it meets (with the
// surface clipped to each) and answers hit tests with its interpreter, or
// with a plain opaque hit when it has none.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "mmfw/text/MMFont.h"
#include "mmfw/view/MMVisual.h"

class MMMouseInterpreter;
class MMSurface;

class MM2DVisual : public MMPlanarVisual {
public:
    // No enclosure, no interpreter, visible.
    explicit MM2DVisual(int32_t layer) : MMPlanarVisual(layer) {}

    void Draw(const MMDrawRequest& request) override;
    void HitTest(UUPointBase point, MMMouseContext& context) override;
    // Invalidates in the old enclosure and in the new one.
    void SetEnclosure(MMEnclosure* enclosure) override;
    void ApplyLayer(int32_t layer) override;
    void ApplyVisibility(MMVisibility visibility) override;

    virtual UUBoxBase GetBounds() { return {}; }
    virtual UUPointBase GetPosition() { return {}; }
    // The enclosure invalidates the bounds, when there is an enclosure and
    // the visual is visible.
    virtual void Invalidate();
    // Base: false.
    virtual bool ContainsPoint(int32_t x, int32_t y);
    // Base: nothing.
    virtual void ApplyPosition(UUPointBase position);
    // Draws into a surface already clipped to one dirty rectangle.
    virtual void DrawInto(MMSurface& surface);

    void SetVisible(MMVisibility visibility);
    // Also has the enclosure sort its visuals again.
    void SetLayer(int32_t layer);
    void SetPosition(UUPointBase position);
    void SetInterpreter(MMMouseInterpreter* interpreter) { interpreter_ = interpreter; }
    MMMouseInterpreter* GetInterpreter() const { return interpreter_; }

protected:
    MMMouseInterpreter* interpreter_ = nullptr;
};

class MM2DPointBasedVisual : public MM2DVisual {
public:
    MM2DPointBasedVisual(UUPointBase position, int32_t layer) : MM2DVisual(layer), position_(position) {}
    UUPointBase GetPosition() override { return position_; }
    void ApplyPosition(UUPointBase position) override { position_ = position; }

protected:
    UUPointBase position_;
};

class MM2DBoxBasedVisual : public MM2DVisual {
public:
    MM2DBoxBasedVisual(const UUBoxBase& box, int32_t layer) : MM2DVisual(layer), box_(box) {}
    UUBoxBase GetBounds() override { return box_; }
    UUPointBase GetPosition() override { return box_.TopLeft(); }
    // Moves the box, keeping its size.
    void ApplyPosition(UUPointBase position) override { box_ = UUBoxBase(position, box_.Size()); }
    bool ContainsPoint(int32_t x, int32_t y) override { return box_.Contains({x, y}); }
    virtual void ApplyBox(const UUBoxBase& box) { box_ = box; }
    void SetBox(const UUBoxBase& box);
    const UUBoxBase& GetBox() const { return box_; }

protected:
    UUBoxBase box_;
};

// An invisible hit area.
class MM2DBoxVisual : public MM2DBoxBasedVisual {
public:
    using MM2DBoxBasedVisual::MM2DBoxBasedVisual;
};

class MM2DOpaqueBoxVisual : public MM2DBoxBasedVisual {
public:
    using MM2DBoxBasedVisual::MM2DBoxBasedVisual;
};

class MM2DSolidBoxVisual : public MM2DOpaqueBoxVisual {
public:
    MM2DSolidBoxVisual(const MMColor& color, const UUBoxBase& box, int32_t layer)
        : MM2DOpaqueBoxVisual(box, layer), color_(color)
    {
    }
    void DrawInto(MMSurface& surface) override;
    void SetColor(const MMColor& color);
    const MMColor& GetColor() const { return color_; }

private:
    MMColor color_;
};
