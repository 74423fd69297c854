/*
 * Puts a platform font behind the engine's font interface. Measuring goes straight to the platform
 * font and gives zero if none was opened, while moving and drawing act on the surface held between
 * BeginDraw and EndDraw and do nothing without it. The methods that take a text and a length share
 * one rule for finding the length.
 */
#include "mmfw/text/MMSystemFont.h"

#include <cstring>

#include "foundation/uu/UUString.h"
#include "mmfw/surface/MMSurface.h"
#include "platform/OSCodePage.h"
#include "platform/OSFont.h"
#include "platform/OSSurface.h"

namespace {

// A null text counts as empty whatever the length, and a length of zero or less means up to the
// terminating zero.
int32_t TextLength(const char* text, int32_t length)
{
    if (text == nullptr)
        return 0;
    return length > 0 ? length : static_cast<int32_t>(std::strlen(text));
}

} // namespace

MMSystemFont::MMSystemFont(const char* faceName, int32_t size, int32_t weight, bool italic, bool underline)
{
    UUCopyBounded(faceName_, static_cast<int32_t>(sizeof faceName_), faceName != nullptr ? faceName : "");
    font_ = OSFont::Open(faceName_, size, weight, italic, underline);
    // If the open fails, the metrics keep their zero defaults. With an ascent of 16 and an
    // internal leading of 3, ascent_ is 13 and cellAscent_ is 16.
    if (font_ != nullptr) {
        const OSFontMetrics& m = font_->GetMetrics();
        ascent_ = m.ascent - m.internalLeading;
        cellAscent_ = m.ascent;
        descent_ = m.descent;
        lineHeight_ = m.height + m.externalLeading;
    }
}

MMSystemFont::~MMSystemFont()
{
    delete font_;
}

const char* MMSystemFont::GetFamily() const
{
    return font_ != nullptr ? font_->GetFamily() : "";
}

void MMSystemFont::BeginDraw(MMSurface* surface)
{
    surface_ = surface;
}

void MMSystemFont::EndDraw()
{
    surface_ = nullptr;
}

int32_t MMSystemFont::GetTextWidth(const char* text, int32_t length)
{
    length = TextLength(text, length);
    if (length == 0 || font_ == nullptr)
        return 0;
    return font_->GetTextWidth(text, length);
}

void MMSystemFont::GetCharPositions(int16_t* positions, const char* text, int32_t length)
{
    if (positions == nullptr)
        return;
    length = TextLength(text, length);
    // The caller's array needs length + 1 entries, the last being the end of the text: widths of 5
    // and 7 give 0, 5, 12.
    positions[0] = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t width = font_ != nullptr ? font_->GetCharWidth(static_cast<uint8_t>(text[i])) : 0;
        positions[i + 1] = static_cast<int16_t>(positions[i] + width);
    }
}

uint32_t MMSystemFont::CharacterCode(const char* character)
{
    const auto lead = static_cast<uint8_t>(character[0]);
    // A lead byte right before the terminating zero stands alone, so the terminator is not taken
    // into the code. Bytes 0x82 0xA0, with 0x82 a lead byte, give 130 * 256 + 160 = 33440.
    if (OSIsLeadByte(lead) && character[1] != '\0')
        return static_cast<uint32_t>(lead) * 256 + static_cast<uint8_t>(character[1]);
    return lead;
}

int32_t MMSystemFont::GetLeftOverhang(const char* character)
{
    OSFontCharExtent extent;
    if (character == nullptr || font_ == nullptr || !font_->GetCharExtent(CharacterCode(character), &extent))
        return 0;
    // A negative extent is turned into a positive overhang, so -2 gives 2, while zero or more
    // gives 0.
    return extent.a < 0 ? -extent.a : 0;
}

int32_t MMSystemFont::GetRightOverhang(const char* character)
{
    OSFontCharExtent extent;
    if (character == nullptr || font_ == nullptr || !font_->GetCharExtent(CharacterCode(character), &extent))
        return 0;
    return extent.c < 0 ? -extent.c : 0;
}

void MMSystemFont::MoveTo(int32_t x, int32_t y)
{
    OSSurface* dc = surface_ != nullptr ? surface_->GetDC() : nullptr;
    if (dc != nullptr)
        dc->MoveTo(x, y);
}

void MMSystemFont::GetCurrentPosition(int32_t* x, int32_t* y)
{
    OSSurface* dc = surface_ != nullptr ? surface_->GetDC() : nullptr;
    if (x != nullptr)
        *x = dc != nullptr ? dc->GetCurrentX() : 0;
    if (y != nullptr)
        *y = dc != nullptr ? dc->GetCurrentY() : 0;
}

void MMSystemFont::DrawText(const MMColor& color, const char* text, int32_t length)
{
    length = TextLength(text, length);
    OSSurface* dc = surface_ != nullptr ? surface_->GetDC() : nullptr;
    if (length == 0 || dc == nullptr || font_ == nullptr)
        return;
    font_->DrawOnSurface(*dc, MMToSurfaceColour(color), 0, 0, text, length);
}
