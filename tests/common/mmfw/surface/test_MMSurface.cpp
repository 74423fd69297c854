// Text on a surface: alignment shifts from the font's metrics, measuring and
// the alignment conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "SurfaceTestSupport.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/text/MMFont.h"
#include "support/mmfw/FakeFont.h"
#include "support/mmfw/TestFont.h"

namespace {

using H = MMHorizontalAlignment;
using V = MMVerticalAlignment;

// The text is drawn at (50, 20) in each case; x and y are where the font must be told to start.
struct AlignCase {
    H horizontal;
    V vertical;
    int32_t x;
    int32_t y;
};

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

} // namespace

// Centring moves x left by 31 / 2 = 15, to 35, and right alignment by 31, to 19. Vertically the
// font is given the baseline, so middle moves y down by 10 / 2 = 5, to 25, and top by 10, to 30.
TEST_P(TextAlignment, ShiftsByHalvesOfWidthAndAscentTruncatedTowardZero)
{
    const AlignCase c = GetParam();
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 100, 50));
    FakeFont font;
    MMTextStyle style;
    style.font = &font;
    style.color = MMColor::FromRGB(9, 8, 7);
    style.horizontalAlignment = c.horizontal;
    style.verticalAlignment = c.vertical;
    s->SetClip(UUBoxBase(1, 2, 30, 40));
    s->DrawText("abc", 50, 20, style);
    // Stops the test here if nothing was drawn, as the checks below index the first call.
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, "abc");
    EXPECT_EQ(font.drawn[0].x, c.x);
    EXPECT_EQ(font.drawn[0].y, c.y);
    EXPECT_EQ(font.drawn[0].color, style.color);
    // The clip is in force while the font draws.
    EXPECT_TRUE(font.drawn[0].clipped);
    EXPECT_EQ(font.drawn[0].clip, (OSSurfaceBox{1, 2, 30, 40}));
    // DrawText must close the drawing it opened on the font.
    EXPECT_FALSE(font.IsDrawing());
}

// "abc" is 31 wide with ascent 10.
INSTANTIATE_TEST_SUITE_P(
    Table, TextAlignment,
    ::testing::Values(AlignCase{H::kLeft, V::kBaseline, 50, 20}, AlignCase{H::kCentre, V::kBaseline, 35, 20},
                      AlignCase{H::kRight, V::kBaseline, 19, 20}, AlignCase{H::kLeft, V::kMiddle, 50, 25},
                      AlignCase{H::kLeft, V::kTop, 50, 30}, AlignCase{H::kCentre, V::kTop, 35, 30}));

TEST(SurfaceText, MeasureAndAlignmentConversions)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 100, 50));
    FakeFont font;
    MMTextStyle style;
    style.font = &font;
    // Empty text measures as an empty box at the given point, not as one of the font's height.
    EXPECT_EQ(s->MeasureText("", 4, 5, style), UUBoxBase(4, 5, 4, 5));
    // The box can reach beyond the pen position: it begins at 8, two left of x = 10. Top and
    // bottom (8 and 23) are the same for "abc" below.
    EXPECT_EQ(s->MeasureText("jof", 10, 20, style), UUBoxBase(8, 8, 42, 23));
    style.horizontalAlignment = H::kCentre;
    // Measuring applies the alignment too: 10 - 15 = -5, and 31 further right is 26.
    EXPECT_EQ(s->MeasureText("abc", 10, 20, style), UUBoxBase(-5, 8, 26, 23));
    EXPECT_FALSE(font.IsDrawing());
    // With no font in the style, measuring gives an empty box at the point and drawing returns
    // without doing anything.
    MMTextStyle none;
    EXPECT_EQ(s->MeasureText("abc", 3, 4, none), UUBoxBase(3, 4, 3, 4));
    s->DrawText("abc", 0, 0, none);

    // AlignX and AlignY take no font, so they rely on the one set here and belong between
    // BeginText and EndText.
    s->BeginText(&font);
    EXPECT_TRUE(font.IsDrawing());
    // Converts a position from the first alignment to the second: text whose left edge is at 50
    // has its centre at 50 + 15 = 65. The next two go the other way, back to the left edge.
    EXPECT_EQ(s->AlignX(50, H::kLeft, H::kCentre, "abc"), 65);
    EXPECT_EQ(s->AlignX(50, H::kCentre, H::kLeft, "abc"), 35);
    EXPECT_EQ(s->AlignX(50, H::kRight, H::kLeft, "abc"), 19);
    // The top lies one ascent above the baseline, 20 - 10 = 10; the next line goes back down, 20 +
    // 10 = 30.
    EXPECT_EQ(s->AlignY(20, V::kBaseline, V::kTop), 10);
    EXPECT_EQ(s->AlignY(20, V::kTop, V::kBaseline), 30);
    EXPECT_EQ(s->AlignY(20, V::kMiddle, V::kMiddle), 20);
    s->EndText();
    EXPECT_FALSE(font.IsDrawing());
}

// Alignment of text in a style: a centred text of width 31 moves left by 15
// (the half is cut toward zero), a right-aligned one by all 31.
TEST(TextAlignment, CentredAndRightShiftsWithTheTestFont)
{
    DrawingPtr surface = Make(32, UUBoxBase(0, 0, 200, 100));
    ASSERT_NE(surface, nullptr);
    TestFont font;
    font.SetCharWidth('y', 13);
    const char* text = "abcy"; // 6 + 6 + 6 + 13 = 31
    ASSERT_EQ(font.GetTextWidth(text, 0), 31);
    MMTextStyle style;
    style.font = &font;
    const struct {
        H alignment;
        int32_t shift;
    } cases[] = {{H::kLeft, 0}, {H::kCentre, 15}, {H::kRight, 31}};
    for (const auto& c : cases) {
        style.horizontalAlignment = c.alignment;
        // The font keeps its calls across the loop, so they are cleared to make entry 0 belong to
        // this case.
        font.ClearDrawCalls();
        surface->DrawText(text, 100, 50, style);
        ASSERT_EQ(font.GetDrawCalls().size(), 1u);
        EXPECT_EQ(font.GetDrawCalls()[0].x, 100 - c.shift) << c.shift;
        EXPECT_EQ(font.GetDrawCalls()[0].y, 50);
    }
    style.horizontalAlignment = H::kLeft;
    style.verticalAlignment = V::kMiddle; // the baseline 8 / 2 below
    font.ClearDrawCalls();
    surface->DrawText(text, 100, 50, style);
    EXPECT_EQ(font.GetDrawCalls()[0].y, 54);
}
