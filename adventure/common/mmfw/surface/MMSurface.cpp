/*
 * Holds what the concrete surfaces share: a clip box that reaches the device only when drawing
 * needs it, and text placed by alignment. SetClip just records the box; FillBox, DrawText and
 * GetDC call ApplyClip before the device is used. Text runs from BeginText through alignment,
 * positioning and drawing to EndText, and AlignX and AlignY work only between those two, returning
 * the coordinate unchanged otherwise.
 */
#include "mmfw/surface/MMSurface.h"

#include <cstring>

#include "platform/OSCodePage.h"
#include "platform/OSSurface.h"

namespace {

// Shifts between alignments, in halves of the text's width or ascent.
constexpr int32_t kAlignShift[3][3] = {{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}};

// The row or column of an alignment in kAlignShift; -1 for a value that
// names none, which shifts nothing.
template <typename Alignment>
int32_t AlignmentIndex(Alignment a)
{
    const int32_t index = static_cast<int32_t>(a);
    return index <= 2 ? index : -1;
}

// The start of the last character (a double-byte pair counts as one).
const char* LastCharacter(const char* text)
{
    const char* last = text;
    for (const char* p = text; *p != '\0';) {
        last = p;
        // A lead byte right before the terminator counts as a single character, so the walk can't
        // step over the end.
        p += OSIsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
    }
    return last;
}

// The point text is drawn from once the style's alignment is applied.
UUPointBase AlignedOrigin(MMFont& font, const char* text, int32_t x, int32_t y, const MMTextStyle& style)
{
    const int32_t horizontal = AlignmentIndex(style.horizontalAlignment);
    const int32_t vertical = AlignmentIndex(style.verticalAlignment);
    const int32_t h = horizontal >= 0 ? -horizontal : 0;
    const int32_t v = vertical >= 0 ? -vertical : 0;
    // The factor is 0, -1 or -2 halves: a text 100 wide starts at x, x - 50 or x - 100.
    x += font.GetTextWidth(text, 0) * h / 2;
    // Both signs are negative, so the baseline moves down: an ascent of 20 gives y, y + 10 or y +
    // 20.
    y += font.GetAscent() * v / -2;
    return {x, y};
}


} // namespace

MMSurface::MMSurface(OSSurface* dc) : dc_(dc) {}

void MMSurface::Detach()
{
    if (dc_ != nullptr)
        dc_->SelectPalette(nullptr);
}

void MMSurface::SetClip(const UUBoxBase& box)
{
    clip_ = box;
    clipChanged_ = true;
}

void MMSurface::ApplyClip()
{
    // Without a device the change stays pending, as the flag is cleared only after a selection.
    if (!clipChanged_ || dc_ == nullptr)
        return;
    const UUBoxBase bounds = GetBounds();
    // A clip that covers the whole surface, as kNoClip normally does, needs no clip region in the
    // device.
    if (clip_.left <= bounds.left && clip_.top <= bounds.top && clip_.right >= bounds.right &&
        clip_.bottom >= bounds.bottom) {
        dc_->SelectNoClip();
    } else {
        // The device counts from the surface's top-left corner: with bounds starting at (100, 50),
        // a clip of (110, 60, 200, 150) becomes (10, 10, 100, 100).
        const UUBoxBase device = clip_ - (bounds.TopLeft() - UUPointBase());
        dc_->SelectClipBox({device.left, device.top, device.right, device.bottom});
    }
    clipChanged_ = false;
}

OSSurface* MMSurface::GetDC()
{
    ApplyClip();
    return dc_;
}

void MMSurface::FillBox(const UUBoxBase& box, const MMColor& color)
{
    ApplyClip();
    if (dc_ != nullptr)
        dc_->FillBox({box.left, box.top, box.right, box.bottom}, MMToSurfaceColour(color));
}

void MMSurface::BeginText(MMFont* font)
{
    font_ = font;
    if (font_ != nullptr)
        font_->BeginDraw(this);
}

void MMSurface::EndText()
{
    if (font_ != nullptr)
        font_->EndDraw();
    font_ = nullptr;
}

void MMSurface::DrawText(const char* text, int32_t x, int32_t y, const MMTextStyle& style)
{
    if (text == nullptr || style.font == nullptr)
        return;
    MMFont& font = *style.font;
    BeginText(&font);
    // Comes after BeginText, since the alignment uses the font's metrics.
    const UUPointBase at = AlignedOrigin(font, text, x, y, style);
    font.MoveTo(at.x, at.y);
    ApplyClip();
    font.DrawText(style.color, text, 0);
    // Leaves no font begun, so AlignX and AlignY need a new BeginText after a DrawText.
    EndText();
}

UUBoxBase MMSurface::MeasureText(const char* text, int32_t x, int32_t y, const MMTextStyle& style)
{
    if (text == nullptr || text[0] == '\0' || style.font == nullptr)
        return UUBoxBase(x, y, x, y);
    MMFont& font = *style.font;
    // The metrics are read when a font begins drawing.
    const bool begin = !font.IsDrawing();
    // A font that is already drawing is left that way; only a drawing begun here is ended below.
    if (begin)
        font.BeginDraw(this);
    const UUPointBase at = AlignedOrigin(font, text, x, y, style);
    // With x at 10, a width of 50 and overhangs of 2 and 3, the box runs from 8 to 63. The right
    // overhang is that of the last whole character, so a double-byte pair is not split.
    const UUBoxBase box(at.x - font.GetLeftOverhang(text), at.y - font.GetCellAscent(),
                        at.x + font.GetTextWidth(text, 0) + font.GetRightOverhang(LastCharacter(text)),
                        at.y + font.GetDescent());
    if (begin)
        font.EndDraw();
    return box;
}

int32_t MMSurface::AlignY(int32_t y, MMVerticalAlignment from, MMVerticalAlignment to)
{
    const int32_t f = AlignmentIndex(from);
    const int32_t t = AlignmentIndex(to);
    if (font_ == nullptr || f < 0 || t < 0)
        return y;
    // Undoes one alignment's shift and applies the other's: with an ascent of 20, going from index
    // 0 to index 2 turns y = 100 into 80, and both draw on the same baseline.
    return y - font_->GetAscent() * kAlignShift[f][t] / 2;
}

int32_t MMSurface::AlignX(int32_t x, MMHorizontalAlignment from, MMHorizontalAlignment to, const char* text)
{
    const int32_t f = AlignmentIndex(from);
    const int32_t t = AlignmentIndex(to);
    if (font_ == nullptr || text == nullptr || f < 0 || t < 0)
        return x;
    return x + font_->GetTextWidth(text, 0) * kAlignShift[f][t] / 2;
}

OSSurfaceColour MMToSurfaceColour(const MMColor& color)
{
    OSSurfaceColour c;
    // Index and RGB are both filled in; this flag tells which of them counts.
    c.indexed = color.IsIndex();
    c.index = static_cast<uint8_t>(color.index);
    c.blue = color.blue;
    c.green = color.green;
    c.red = color.red;
    return c;
}
