#pragma once
// Text visuals: a copy of a text drawn in a style at a position. Their
// bounds come from measuring the text on the stage's drawing surface, and
// are kept until the text, the style or the enclosure changes.
#include <cstdint>

#include "foundation/uu/UUString.h"
#include "mmfw/text/MMFont.h"
#include "mmfw/view/MM2DVisual.h"

class MM2DTextBasedVisual : public MM2DVisual {
public:
    MM2DTextBasedVisual(const char* text, int32_t layer);

    void SetEnclosure(MMEnclosure* enclosure) override;

    void SetTextStyle(const MMTextStyle& style);
    const MMTextStyle& GetTextStyle() const { return style_; }
    void SetText(const char* text);
    const char* GetText() const { return text_.Get(); }
    // The text measured at the origin; empty (and not kept) outside an
    // enclosure, without a drawing surface or without a font.
    UUBoxBase GetTextBounds();
    bool HasCachedBounds() const { return cacheValid_; }

protected:
    void ForgetBounds() { cacheValid_ = false; }

    UUString text_;
    MMTextStyle style_;
    UUBoxBase cachedBounds_;
    bool cacheValid_ = false;
};

class MM2DPointTextVisual : public MM2DTextBasedVisual {
public:
    MM2DPointTextVisual(UUPointBase position, const char* text, int32_t layer);

    // The text bounds moved to the position.
    UUBoxBase GetBounds() override;
    UUPointBase GetPosition() override { return position_; }
    void ApplyPosition(UUPointBase position) override { position_ = position; }
    bool ContainsPoint(int32_t, int32_t) override { return false; }
    void DrawInto(MMSurface& surface) override;

private:
    UUPointBase position_;
};
