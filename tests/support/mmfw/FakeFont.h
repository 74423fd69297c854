/*
 * Stands in for a real font in drawing tests: it answers measurements by fixed arithmetic and
 * paints no pixels. BeginDraw stores the surface and EndDraw drops it, so DrawText, which reads
 * the clip from that surface, must be called between the two. Each DrawText takes its position
 * from the last MoveTo and adds a record to drawn for the test to inspect.
 */
#pragma once
// A font with fixed metrics that records how it is used: every character is
// 10 pixels wide plus 1 for the whole text, ascent 10, cell ascent 12,
// descent 3; overhangs 2 on the left of 'j' and 1 on the right of 'f'.
#include <cstring>
#include <string>
#include <vector>

#include "mmfw/surface/MMSurface.h"
#include "mmfw/text/MMFont.h"
#include "platform/OSSurface.h"

class FakeFont : public MMFont {
public:
    struct Drawn {
        std::string text;
        int32_t x;
        int32_t y;
        MMColor color;
        bool clipped;
        OSSurfaceBox clip;
    };

    void BeginDraw(MMSurface* surface) override
    {
        surface_ = surface;
        ++begins;
    }
    void EndDraw() override { surface_ = nullptr; }
    bool IsDrawing() const override { return surface_ != nullptr; }
    int32_t GetAscent() const override { return 10; }
    int32_t GetCellAscent() const override { return 12; }
    int32_t GetDescent() const override { return 3; }
    int32_t GetLineHeight() const override { return 16; }
    // A length of 0 means NUL-terminated text. "abc" gives 10 * 3 + 1 = 31 with length 0 or 3, and
    // empty text gives 0 without the extra pixel.
    int32_t GetTextWidth(const char* text, int32_t length) override
    {
        const int32_t n = length != 0 ? length : static_cast<int32_t>(std::strlen(text));
        return n == 0 ? 0 : 10 * n + 1;
    }
    void GetCharPositions(int16_t* positions, const char* text, int32_t length) override
    {
        const int32_t n = length != 0 ? length : static_cast<int32_t>(std::strlen(text));
        // Writes n + 1 positions, so the caller's array needs one slot more than the text has
        // characters: two characters give 0, 10, 20.
        for (int32_t i = 0; i <= n; ++i)
            positions[i] = static_cast<int16_t>(10 * i);
    }
    int32_t GetLeftOverhang(const char* c) override { return *c == 'j' ? 2 : 0; }
    int32_t GetRightOverhang(const char* c) override { return *c == 'f' ? 1 : 0; }
    void MoveTo(int32_t x, int32_t y) override
    {
        x_ = x;
        y_ = y;
    }
    void GetCurrentPosition(int32_t* x, int32_t* y) override
    {
        *x = x_;
        *y = y_;
    }
    void DrawText(const MMColor& color, const char* text, int32_t) override
    {
        OSSurface* dc = surface_->GetDC();
        drawn.push_back({text, x_, y_, color, dc->HasClip(), dc->GetClipBox()});
    }

    std::vector<Drawn> drawn;
    int32_t begins = 0;

private:
    MMSurface* surface_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
};
