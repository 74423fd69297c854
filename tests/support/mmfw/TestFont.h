#pragma once
// A font for layout tests: whole-pixel metrics that never change, a width
// per byte (6 pixels unless set), optional overhangs, and glyphs drawn as
// solid boxes, so that what a text visual measures and draws can be worked
// out by hand. It records what it was asked to draw.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/al/ALAllocator.h"
#include "mmfw/text/MMFont.h"
#include "platform/OSCodePage.h"
#include "support/platform/TestLeadByteScope.h"

class TestFont : public ALObject, public MMFont {
public:
    static constexpr int32_t kAscent = 8;
    static constexpr int32_t kCellAscent = 10; // 2 pixels of internal leading
    static constexpr int32_t kDescent = 3;
    static constexpr int32_t kLineHeight = 14; // 1 pixel of external leading
    static constexpr int32_t kDefaultWidth = 6;

    struct DrawCall {
        std::string text;
        MMColor color;
        int32_t x = 0; // current position when drawing began
        int32_t y = 0;
        MMSurface* surface = nullptr;
    };

    TestFont();
    ~TestFont() override = default;

    void SetCharWidth(uint8_t c, int32_t width) { widths_[c] = width; }
    // Overhangs of a character code (its byte, or lead x 256 + trail).
    void SetOverhangs(uint32_t code, int32_t left, int32_t right) { overhangs_[code] = {left, right}; }

    void BeginDraw(MMSurface* surface) override;
    void EndDraw() override { surface_ = nullptr; }
    bool IsDrawing() const override { return surface_ != nullptr; }
    int32_t GetAscent() const override { return kAscent; }
    int32_t GetCellAscent() const override { return kCellAscent; }
    int32_t GetDescent() const override { return kDescent; }
    int32_t GetLineHeight() const override { return kLineHeight; }
    int32_t GetTextWidth(const char* text, int32_t length) override;
    void GetCharPositions(int16_t* positions, const char* text, int32_t length) override;
    int32_t GetLeftOverhang(const char* character) override;
    int32_t GetRightOverhang(const char* character) override;
    void MoveTo(int32_t x, int32_t y) override;
    void GetCurrentPosition(int32_t* x, int32_t* y) override;
    // Draws at the current position (the baseline) and moves it on by the
    // text's width. A character's glyph is the box from the pen to one
    // pixel short of its advance, from the ascent down to the baseline;
    // spaces and control characters leave no ink, and a double-byte
    // character is one box over both of its bytes' widths.
    void DrawText(const MMColor& color, const char* text, int32_t length) override;

    int32_t GetBeginCount() const { return begins_; }
    const std::vector<DrawCall>& GetDrawCalls() const { return draws_; }
    void ClearDrawCalls() { draws_.clear(); }

private:
    static int32_t Length(const char* text, int32_t length);
    static uint32_t Code(const char* character);

    int32_t widths_[256];
    std::map<uint32_t, std::pair<int32_t, int32_t>> overhangs_;
    MMSurface* surface_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t begins_ = 0;
    std::vector<DrawCall> draws_;
};
