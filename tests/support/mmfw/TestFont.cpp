/*
 * Implements a font with fixed metrics for layout tests, measuring by summing a width per byte and
 * drawing plain boxes. Measuring and drawing share the same width table, so drawing moves the pen
 * by what GetTextWidth returns for the same text. BeginDraw sets the surface that DrawText fills;
 * without one, calls are still recorded and the pen still moves.
 */
#include "support/mmfw/TestFont.h"

#include <cstring>

#include "mmfw/surface/MMSurface.h"
#include "platform/OSCodePage.h"

TestFont::TestFont()
{
    for (int32_t& w : widths_)
        w = kDefaultWidth;
}

int32_t TestFont::Length(const char* text, int32_t length)
{
    if (text == nullptr)
        return 0;
    // Zero or a negative length means up to the terminator, so an empty run cannot be asked for
    // with length 0.
    return length > 0 ? length : static_cast<int32_t>(std::strlen(text));
}

uint32_t TestFont::Code(const char* character)
{
    const auto lead = static_cast<uint8_t>(character[0]);
    // A lead byte followed by the terminator counts alone. For a lead byte 0x82, the pair 0x82
    // 0xA0 gives 0x82A0, the key SetOverhangs expects.
    if (OSIsLeadByte(lead) && character[1] != '\0')
        return lead * 256u + static_cast<uint8_t>(character[1]);
    return lead;
}

void TestFont::BeginDraw(MMSurface* surface)
{
    surface_ = surface;
    ++begins_;
}

int32_t TestFont::GetTextWidth(const char* text, int32_t length)
{
    length = Length(text, length);
    int32_t width = 0;
    for (int32_t i = 0; i < length; ++i)
        width += widths_[static_cast<uint8_t>(text[i])];
    return width;
}

void TestFont::GetCharPositions(int16_t* positions, const char* text, int32_t length)
{
    length = Length(text, length);
    // Fills length + 1 entries, which the caller must have room for: "ab" at default widths gives
    // 0, 6, 12. A double-byte character gets an entry for each byte.
    positions[0] = 0;
    for (int32_t i = 0; i < length; ++i)
        positions[i + 1] = static_cast<int16_t>(positions[i] + widths_[static_cast<uint8_t>(text[i])]);
}

int32_t TestFont::GetLeftOverhang(const char* character)
{
    const auto it = overhangs_.find(Code(character));
    return it != overhangs_.end() ? it->second.first : 0;
}

int32_t TestFont::GetRightOverhang(const char* character)
{
    const auto it = overhangs_.find(Code(character));
    return it != overhangs_.end() ? it->second.second : 0;
}

void TestFont::MoveTo(int32_t x, int32_t y)
{
    x_ = x;
    y_ = y;
}

void TestFont::GetCurrentPosition(int32_t* x, int32_t* y)
{
    *x = x_;
    *y = y_;
}

void TestFont::DrawText(const MMColor& color, const char* text, int32_t length)
{
    length = Length(text, length);
    // Recorded before the loop moves the pen, so the call keeps its starting position.
    draws_.push_back({std::string(text != nullptr ? text : "", static_cast<std::size_t>(length)), color, x_, y_,
                      surface_});
    for (int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        int32_t advance = widths_[c];
        const bool pair = OSIsLeadByte(c) && i + 1 < length && text[i + 1] != '\0';
        if (pair)
            advance += widths_[static_cast<uint8_t>(text[i + 1])];
        // At x 10, baseline 20 and width 6 the box is (10, 12, 15, 20). An advance of 1 or less
        // would leave it no width.
        if (surface_ != nullptr && (pair || c > ' ') && advance > 1)
            surface_->FillBox(UUBoxBase(x_, y_ - kAscent, x_ + advance - 1, y_), color);
        x_ += advance;
        // Skips the trail byte, whose width is already in the advance.
        if (pair)
            ++i;
    }
}
