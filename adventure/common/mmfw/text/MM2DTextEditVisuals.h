#pragma once
// The visuals of a one-line text field: the text, drawn from the field's
// buffer at the field's origin, and the caret, a bar two pixels wide from
// the font's cell ascent to its descent that a lightweight thread blinks.
#include <cstdint>

#include "mmfw/task/MMLightweightThread.h"
#include "mmfw/text/MMFont.h"
#include "mmfw/view/MM2DVisual.h"

class MM2DTextEditMolecule;

// A text visual of a text field: it also says where the caret goes.
class MM2DTEditTextVisual : public MM2DPointBasedVisual {
public:
    using MM2DPointBasedVisual::MM2DPointBasedVisual;
    // The caret's place: on the baseline at the end of the text.
    virtual UUPointBase GetCaretPosition() = 0;
};

// A caret visual that the blinking thread switches on and off.
class MM2DTEditCursorVisual : public MM2DPointBasedVisual {
public:
    using MM2DPointBasedVisual::MM2DPointBasedVisual;
    // Visible when hidden, hidden when visible.
    virtual void ToggleVisibility() = 0;
};

class MM2DStandardTEditTextVisual : public MM2DTEditTextVisual {
public:
    MM2DStandardTEditTextVisual(MM2DTextEditMolecule* molecule, UUPointBase origin, int32_t layer, MMFont* font,
                                const MMColor& color, MMVerticalAlignment verticalAlignment, int32_t fieldWidth);

    // The field's width across, and the font's cell from the baseline: cell
    // ascent above, descent below. Kept until the position changes; empty
    // (and not kept) while there is no drawing surface to align on.
    UUBoxBase GetBounds() override;
    void ApplyPosition(UUPointBase position) override;
    bool ContainsPoint(int32_t x, int32_t y) override;
    void DrawInto(MMSurface& surface) override;
    UUPointBase GetCaretPosition() override;

    // The baseline of the text for the origin and alignment; false (y left
    // alone) without a drawing surface.
    bool GetBaseline(int32_t* y);
    MMFont* GetFont() const { return font_; }
    int32_t GetFieldWidth() const { return fieldWidth_; }

private:
    MM2DTextEditMolecule* molecule_;
    MMVerticalAlignment verticalAlignment_;
    MMColor color_;
    MMFont* font_;
    int32_t fieldWidth_;
    UUBoxBase bounds_;
    bool boundsDirty_ = true;
};

class MM2DStandardTEditCursorVisual : public MM2DTEditCursorVisual {
public:
    // The position is the caret's point on the baseline.
    MM2DStandardTEditCursorVisual(UUPointBase position, int32_t layer, const MMColor& color, MMFont* font);

    // (x, y - cell ascent, x + 2, y + descent).
    UUBoxBase GetBounds() override;
    // Fills the bounds with the caret colour.
    void DrawInto(MMSurface& surface) override;
    void ToggleVisibility() override;

private:
    MMColor color_;
    MMFont* font_;
};

// Blinks a caret: each step switches it and waits 200 ms of its group's
// time. It sleeps while the field has no key focus.
class MM2DTEditCursorThread : public MMLightweightThread {
public:
    static constexpr int32_t kBlinkTime = 200;

    MM2DTEditCursorThread(MMTaskGroup* group, MM2DTEditCursorVisual* caret)
        : MMLightweightThread(group), caret_(caret)
    {
    }
    bool Run() override;

private:
    MM2DTEditCursorVisual* caret_;
};
