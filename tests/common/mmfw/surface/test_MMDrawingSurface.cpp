// Drawing and control surfaces: row layout, the lazily applied clip, fills,
// origins, presentation and the text alignment arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/uu/UUOwned.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "platform/OSDisplay.h"
#include "platform/OSDrawingSurface.h"
#include "support/mmfw/FakeFont.h"

namespace {

struct SurfaceDeleter {
    void operator()(MMSurface* s) const { UUOwned<MMSurface>::DestroyObject(s); }
};
using DrawingPtr = std::unique_ptr<MMDrawingSurface, SurfaceDeleter>;

DrawingPtr Make(int32_t bits, const UUBoxBase& box, const uint32_t* palette = nullptr)
{
    return DrawingPtr(MMDrawingSurface::Create(bits, box, palette));
}

uint32_t Pixel32(MMDrawingSurface& s, int32_t deviceX, int32_t deviceY)
{
    uint32_t v;
    std::memcpy(&v, s.GetPixels()->PixelAt(deviceX, deviceY), 4);
    return v;
}

struct StrideCase {
    int32_t bits;
    int32_t width;
    int32_t rowBytes;
};

class SurfaceStride : public ::testing::TestWithParam<StrideCase> {};

} // namespace

TEST_P(SurfaceStride, RowsAreBottomUpWithPaddedRows)
{
    const StrideCase c = GetParam();
    DrawingPtr s = Make(c.bits, UUBoxBase(0, 0, c.width, 3));
    ASSERT_NE(s, nullptr);
    UUBitmap bitmap;
    ASSERT_TRUE(s->GetBitmap(bitmap));
    EXPECT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.stride, -c.rowBytes);
    EXPECT_EQ(bitmap.bitsPerPixel, c.bits);
    EXPECT_EQ(bitmap.bytesPerPixel, c.bits / 8);
    EXPECT_EQ(bitmap.format, c.bits == 8 ? 0 : c.bits == 24 ? 2 : 1);
    EXPECT_EQ(bitmap.subFormat, 0);
    // The top row is the last in memory.
    EXPECT_EQ(bitmap.pixels, s->GetPixels()->GetMemory() + 2 * c.rowBytes);
    EXPECT_EQ(s->GetPixelFormat(), bitmap.format);
}

INSTANTIATE_TEST_SUITE_P(Table, SurfaceStride,
                         ::testing::Values(StrideCase{24, 640, 1920}, StrideCase{24, 641, 1924},
                                           StrideCase{32, 640, 2560}, StrideCase{32, 5, 20}, StrideCase{8, 3, 4},
                                           StrideCase{8, 640, 640}, StrideCase{24, 1, 4}));

TEST(DrawingSurface, RefusesWhatCannotBeMade)
{
    EXPECT_EQ(Make(16, UUBoxBase(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Make(32, UUBoxBase(0, 0, 0, 4)), nullptr);
    EXPECT_EQ(Make(32, UUBoxBase(5, 5, 4, 9)), nullptr);
    EXPECT_EQ(OSDrawingSurface::Create(32, 1 << 20, 1 << 20, true), nullptr);
    // Top-down rows have a positive stride.
    std::unique_ptr<OSDrawingSurface> topDown(OSDrawingSurface::Create(24, 3, 2, false));
    ASSERT_NE(topDown, nullptr);
    EXPECT_EQ(topDown->GetStride(), 12);
    EXPECT_EQ(topDown->GetTopRow(), topDown->GetMemory());
}

TEST(DrawingSurface, ClipIsAppliedOnlyWhenDrawingAndOnlyWhenChanged)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 20, 10));
    OSSurface* dc = s->GetPixels();
    const int32_t before = dc->GetClipSelections();
    s->SetClip(UUBoxBase(2, 3, 8, 9));
    EXPECT_TRUE(s->IsClipChanged());
    EXPECT_EQ(dc->GetClipSelections(), before);
    ASSERT_EQ(s->GetDC(), dc);
    EXPECT_TRUE(dc->HasClip());
    EXPECT_EQ(dc->GetClipBox(), (OSSurfaceBox{2, 3, 8, 9}));
    EXPECT_EQ(dc->GetClipSelections(), before + 1);
    s->FillBox(UUBoxBase(0, 0, 20, 10), MMColor::FromRGB(1, 2, 3));
    EXPECT_EQ(dc->GetClipSelections(), before + 1);
    // A clip box that covers the surface selects no clip region.
    s->SetClip(UUBoxBase(0, 0, 20, 10));
    s->GetDC();
    EXPECT_FALSE(dc->HasClip());
    s->SetClip(MMSurface::kNoClip);
    s->GetDC();
    EXPECT_FALSE(dc->HasClip());
}

TEST(DrawingSurface, FillsOnlyInsideTheClipAtTheLogicalPlace)
{
    DrawingPtr s = Make(32, UUBoxBase(100, 50, 120, 60));
    EXPECT_EQ(s->GetBounds(), UUBoxBase(100, 50, 120, 60));
    s->SetClip(UUBoxBase(104, 52, 110, 60));
    s->FillBox(UUBoxBase(102, 51, 108, 55), MMColor::FromRGB(0x11, 0x22, 0x33));
    int32_t filled = 0;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 2 && y < 5;
            EXPECT_EQ(Pixel32(*s, x, y), inside ? 0x00112233u : 0u) << x << "," << y;
            filled += inside;
        }
    }
    EXPECT_EQ(filled, 12);
    UUBitmap clipped;
    ASSERT_TRUE(s->GetClippedBitmap(clipped));
    EXPECT_EQ(clipped.box, UUBoxBase(104, 52, 110, 60));
    EXPECT_EQ(clipped.pixels, s->GetPixels()->PixelAt(4, 2));
    s->SetClip(UUBoxBase(0, 0, 10, 10));
    EXPECT_FALSE(s->GetClippedBitmap(clipped));
}

TEST(DrawingSurface, OriginMovesTheLogicalBoxAndKeepsItsSize)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 20, 10));
    s->SetOrigin(-5, 7);
    EXPECT_EQ(s->GetBounds(), UUBoxBase(-5, 7, 15, 17));
    s->SetClip(MMSurface::kNoClip);
    s->FillBox(UUBoxBase(-5, 7, -4, 8), MMColor::FromRGB(0, 0, 0xFF));
    EXPECT_EQ(Pixel32(*s, 0, 0), 0x000000FFu);
    UUBitmap bitmap;
    s->GetBitmap(bitmap);
    EXPECT_EQ(bitmap.PixelAt(-5, 7), s->GetPixels()->PixelAt(0, 0));
}

TEST(DrawingSurface, PaletteColoursAndNearestIndexes)
{
    std::vector<uint32_t> palette(256, 0);
    palette[7] = 0x00A0B0C0;
    palette[9] = 0x00FF0000;
    DrawingPtr deep = Make(32, UUBoxBase(0, 0, 4, 4), palette.data());
    deep->FillBox(UUBoxBase(0, 0, 1, 1), MMColor::FromIndex(7));
    EXPECT_EQ(Pixel32(*deep, 0, 0), 0x00A0B0C0u);
    EXPECT_EQ(deep->GetPalette()[9], 0x00FF0000u);
    DrawingPtr indexed = Make(8, UUBoxBase(0, 0, 4, 4), palette.data());
    indexed->FillBox(UUBoxBase(0, 0, 1, 1), MMColor::FromIndex(7));
    indexed->FillBox(UUBoxBase(1, 0, 2, 1), MMColor::FromRGB(0xF0, 0x01, 0x02));
    EXPECT_EQ(*indexed->GetPixels()->PixelAt(0, 0), 7);
    EXPECT_EQ(*indexed->GetPixels()->PixelAt(1, 0), 9);
    EXPECT_EQ(indexed->GetPixels()->GetColour(1, 0), 0x00FF0000u);
}

TEST(ControlSurface, PresentsOneBoxConvertingToTheFrameBuffer)
{
    std::vector<uint32_t> palette(256, 0);
    palette[3] = 0x00010203;
    for (int32_t bits : {8, 24, 32}) {
        DrawingPtr s = Make(bits, UUBoxBase(0, 0, 16, 12), palette.data());
        s->FillBox(UUBoxBase(0, 0, 16, 12), MMColor::FromIndex(3));
        OSSurfaceMemoryTarget frame(16, 12);
        frame.Fill(0xDEADBEEF);
        MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
        EXPECT_EQ(control.GetPixelFormat(), kMMSurfaceScreen);
        EXPECT_FALSE(control.IsDitheringOpen());
        control.CopyFromDrawingSurface(*s, UUBoxBase(5, 5, 6, 6));
        EXPECT_EQ(frame.GetUpdateCount(), 1);
        EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{5, 5, 6, 6}));
        EXPECT_EQ(frame.GetPixel(5, 5) & 0x00FFFFFFu, 0x00010203u) << bits;
        EXPECT_EQ(frame.GetPixel(4, 5), 0xDEADBEEFu);
        EXPECT_EQ(frame.GetPixel(6, 5), 0xDEADBEEFu);
        control.Detach();
    }
}

TEST(ControlSurface, BelowSixteenBitsTheBoxIsRoundedOutToFourPixels)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 16, 12));
    OSSurfaceMemoryTarget frame(16, 12, 8);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    EXPECT_TRUE(control.IsDitheringOpen());
    EXPECT_EQ(control.GetPixelFormat(), kMMSurface8Bit);
    control.CopyFromDrawingSurface(*s, UUBoxBase(5, 5, 6, 6));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{4, 4, 8, 8}));
    // An 8-bit drawing surface is copied as it is.
    DrawingPtr indexed = Make(8, UUBoxBase(0, 0, 16, 12));
    control.CopyFromDrawingSurface(*indexed, UUBoxBase(5, 5, 6, 6));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{5, 5, 6, 6}));
    control.Detach();
    EXPECT_FALSE(control.IsDitheringOpen());
}

TEST(ControlSurface, ItsClipLimitsWhatIsPresented)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 16, 12));
    OSSurfaceMemoryTarget frame(16, 12);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    control.SetClip(UUBoxBase(0, 0, 8, 12));
    control.CopyFromDrawingSurface(*s, UUBoxBase(4, 0, 12, 2));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{4, 0, 8, 2}));
    control.CopyFromDrawingSurface(*s, UUBoxBase(10, 0, 12, 2));
    EXPECT_EQ(frame.GetUpdateCount(), 1);
}

namespace {

struct AlignCase {
    int32_t horizontal;
    int32_t vertical;
    int32_t x;
    int32_t y;
};

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

} // namespace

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
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, "abc");
    EXPECT_EQ(font.drawn[0].x, c.x);
    EXPECT_EQ(font.drawn[0].y, c.y);
    EXPECT_EQ(font.drawn[0].color, style.color);
    // The clip is in force while the font draws.
    EXPECT_TRUE(font.drawn[0].clipped);
    EXPECT_EQ(font.drawn[0].clip, (OSSurfaceBox{1, 2, 30, 40}));
    EXPECT_FALSE(font.IsDrawing());
}

// "abc" is 31 wide with ascent 10.
INSTANTIATE_TEST_SUITE_P(Table, TextAlignment,
                         ::testing::Values(AlignCase{0, 0, 50, 20}, AlignCase{1, 0, 35, 20}, AlignCase{2, 0, 19, 20},
                                           AlignCase{0, 1, 50, 25}, AlignCase{0, 2, 50, 30},
                                           AlignCase{1, 2, 35, 30}));

TEST(SurfaceText, MeasureAndAlignmentConversions)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 100, 50));
    FakeFont font;
    MMTextStyle style;
    style.font = &font;
    EXPECT_EQ(s->MeasureText("", 4, 5, style), UUBoxBase(4, 5, 4, 5));
    EXPECT_EQ(s->MeasureText("jof", 10, 20, style), UUBoxBase(8, 8, 42, 23));
    style.horizontalAlignment = 1;
    EXPECT_EQ(s->MeasureText("abc", 10, 20, style), UUBoxBase(-5, 8, 26, 23));
    EXPECT_FALSE(font.IsDrawing());
    MMTextStyle none;
    EXPECT_EQ(s->MeasureText("abc", 3, 4, none), UUBoxBase(3, 4, 3, 4));
    s->DrawText("abc", 0, 0, none);

    s->BeginText(&font);
    EXPECT_TRUE(font.IsDrawing());
    EXPECT_EQ(s->AlignX(50, 0, 1, "abc"), 65);
    EXPECT_EQ(s->AlignX(50, 1, 0, "abc"), 35);
    EXPECT_EQ(s->AlignX(50, 2, 0, "abc"), 19);
    EXPECT_EQ(s->AlignY(20, 0, 2), 10);
    EXPECT_EQ(s->AlignY(20, 2, 0), 30);
    EXPECT_EQ(s->AlignY(20, 1, 1), 20);
    s->EndText();
    EXPECT_FALSE(font.IsDrawing());
}

TEST(ControlSurface, PresentsIntoTheBackendFrameBuffer)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 64, 48));
    s->FillBox(UUBoxBase(0, 0, 64, 48), MMColor::FromRGB(0x12, 0x34, 0x56));
    // The control at (100, 200) of the picture.
    OSSurfaceFrameBufferTarget frame(100, 200, 64, 48);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 64, 48));
    std::vector<uint32_t> before(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(before.data());
    control.CopyFromDrawingSurface(*s, UUBoxBase(2, 3, 4, 5));
    std::vector<uint32_t> after(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(after.data());
    for (int32_t y = 0; y < OS_PICTURE_HEIGHT; ++y) {
        for (int32_t x = 0; x < OS_PICTURE_WIDTH; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * OS_PICTURE_WIDTH + static_cast<std::size_t>(x);
            const bool inside = x >= 102 && x < 104 && y >= 203 && y < 205;
            if (inside)
                EXPECT_EQ(after[i] & 0x00FFFFFFu, 0x00123456u);
            else
                EXPECT_EQ(after[i], before[i]) << x << "," << y;
        }
    }
    // A part that would not fit in the picture writes nothing.
    OSSurfaceFrameBufferTarget outside(600, 0, 64, 48);
    MMControlSurface clipped(&outside, UUBoxBase(0, 0, 64, 48));
    clipped.CopyFromDrawingSurface(*s, UUBoxBase(0, 0, 64, 48));
    std::vector<uint32_t> last(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(last.data());
    EXPECT_EQ(last, after);
}

TEST(ControlSurface, FillsGoStraightToTheFrameBufferInsideTheClip)
{
    OSSurfaceMemoryTarget frame(16, 12);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    control.SetClip(UUBoxBase(2, 2, 6, 6));
    control.FillBox(UUBoxBase(0, 0, 4, 4), MMColor::FromRGB(0x40, 0x50, 0x60));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{2, 2, 4, 4}));
    EXPECT_EQ(frame.GetPixel(3, 3), 0x00405060u);
    EXPECT_EQ(frame.GetPixel(1, 1), 0u);
    EXPECT_EQ(frame.GetPixel(4, 3), 0u);
    UUBitmap bitmap;
    EXPECT_FALSE(control.GetBitmap(bitmap));
    EXPECT_FALSE(control.GetClippedBitmap(bitmap));
}
