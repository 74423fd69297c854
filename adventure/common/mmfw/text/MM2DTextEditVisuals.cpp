/*
 * Places and paints the text and the caret of an edit field. The text visual aligns its origin
 * through the enclosure's drawing surface to find a baseline, and its bounds and caret position
 * both build on that. The caret visual takes a position already on the baseline and fills a narrow
 * bar around it, while the thread keeps switching that bar's visibility. The text's bounds are
 * cached until ApplyPosition marks them stale.
 */
#include "mmfw/text/MM2DTextEditVisuals.h"

#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/surface/MMSurface.h"
#include "mmfw/text/MM2DTextEditMolecule.h"
#include "mmfw/view/MMEnclosure.h"

MM2DStandardTEditTextVisual::MM2DStandardTEditTextVisual(MM2DTextEditMolecule* molecule, UUPointBase origin,
                                                         int32_t layer, MMFont* font, const MMColor& color,
                                                         MMVerticalAlignment verticalAlignment, int32_t fieldWidth)
    : MM2DTEditTextVisual(origin, layer), molecule_(molecule), verticalAlignment_(verticalAlignment), color_(color),
      font_(font), fieldWidth_(fieldWidth > 0 ? fieldWidth : 0)
{
}

bool MM2DStandardTEditTextVisual::GetBaseline(int32_t* y)
{
    MMDrawingSurface* surface = enclosure_ != nullptr ? enclosure_->GetDrawingSurface() : nullptr;
    if (surface == nullptr || font_ == nullptr)
        return false;
    surface->BeginText(font_);
    *y = surface->AlignY(position_.y, verticalAlignment_, MMVerticalAlignment::kBaseline);
    surface->EndText();
    return true;
}

UUBoxBase MM2DStandardTEditTextVisual::GetBounds()
{
    if (!boundsDirty_)
        return bounds_;
    int32_t baseline = position_.y;
    if (!GetBaseline(&baseline))
        return {};
    // With position x 10, field width 80, baseline 100, cell ascent 12 and descent 3 the box is
    // (10, 88, 90, 103). The text itself plays no part, so edits leave the cached box valid.
    bounds_ = UUBoxBase(position_.x, baseline - font_->GetCellAscent(), position_.x + fieldWidth_,
                        baseline + font_->GetDescent());
    boundsDirty_ = false;
    return bounds_;
}

void MM2DStandardTEditTextVisual::ApplyPosition(UUPointBase position)
{
    position_ = position;
    boundsDirty_ = true;
}

bool MM2DStandardTEditTextVisual::ContainsPoint(int32_t x, int32_t y)
{
    return GetBounds().Contains(UUPointBase(x, y));
}

void MM2DStandardTEditTextVisual::DrawInto(MMSurface& surface)
{
    MMTextStyle style;
    style.font = font_;
    style.color = color_;
    style.horizontalAlignment = MMHorizontalAlignment::kLeft;
    style.verticalAlignment = verticalAlignment_;
    surface.DrawText(molecule_->GetText(), position_.x, position_.y, style);
}

UUPointBase MM2DStandardTEditTextVisual::GetCaretPosition()
{
    int32_t baseline = position_.y;
    // A failed GetBaseline leaves the value alone, so the caret then falls back to the raw origin
    // y.
    GetBaseline(&baseline);
    // Length 0 measures up to the terminating zero. The caret stops at the field's right edge: a
    // text 95 wide in a field of 80 gives x + 80.
    const int32_t width = font_ != nullptr ? font_->GetTextWidth(molecule_->GetText(), 0) : 0;
    return UUPointBase(position_.x + (width < fieldWidth_ ? width : fieldWidth_), baseline);
}

MM2DStandardTEditCursorVisual::MM2DStandardTEditCursorVisual(UUPointBase position, int32_t layer,
                                                             const MMColor& color, MMFont* font)
    : MM2DTEditCursorVisual(position, layer), color_(color), font_(font)
{
}

UUBoxBase MM2DStandardTEditCursorVisual::GetBounds()
{
    if (font_ == nullptr)
        return {};
    return UUBoxBase(position_.x, position_.y - font_->GetCellAscent(), position_.x + 2,
                     position_.y + font_->GetDescent());
}

void MM2DStandardTEditCursorVisual::DrawInto(MMSurface& surface)
{
    surface.FillBox(GetBounds(), color_);
}

void MM2DStandardTEditCursorVisual::ToggleVisibility()
{
    SetVisible(GetVisibility() == kMMHidden ? kMMVisible : kMMHidden);
}

bool MM2DTEditCursorThread::Run()
{
    // A stopping thread neither toggles the caret nor starts another wait.
    if (GetState() != kStopping) {
        caret_->ToggleVisibility();
        Wait(kBlinkTime);
    }
    return true;
}
