// Drawing surfaces: row layout, the lazily applied clip, fills, origins and
// palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "SurfaceTestSupport.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "platform/OSDrawingSurface.h"

namespace {

// Reads one pixel as a whole word. The coordinates are device ones, counted from the surface's top
// left corner whatever its logical origin is. Four bytes are copied, so the surface must be 32
// bits deep; memcpy avoids reading the byte memory through a pointer of another type.
uint32_t Pixel32(MMDrawingSurface& s, int32_t deviceX, int32_t deviceY)
{
    uint32_t v;
    std::memcpy(&v, s.GetPixels()->PixelAt(deviceX, deviceY), 4);
    return v;
}

// The rowBytes field is the positive length of a row after padding; the sign for the row direction
// is applied in the test.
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
    // Three rows are enough to tell the ends apart: with the rows stored bottom-up, the top one
    // starts two whole rows into the memory.
    DrawingPtr s = Make(c.bits, UUBoxBase(0, 0, c.width, 3));
    ASSERT_NE(s, nullptr);
    UUBitmap bitmap;
    ASSERT_TRUE(s->GetBitmap(bitmap));
    EXPECT_TRUE(bitmap.IsValid());
    // Negative because stepping down one row on the surface goes back in memory.
    EXPECT_EQ(bitmap.stride, -c.rowBytes);
    EXPECT_EQ(bitmap.bitsPerPixel, c.bits);
    EXPECT_EQ(bitmap.bytesPerPixel, c.bits / 8);
    EXPECT_EQ(bitmap.format, c.bits == 8 ? 0 : c.bits == 24 ? 2 : 1);
    EXPECT_EQ(bitmap.subFormat, 0);
    // The top row is the last in memory.
    EXPECT_EQ(bitmap.pixels, s->GetPixels()->GetMemory() + 2 * c.rowBytes);
    EXPECT_EQ(s->GetPixelFormat(), bitmap.format);
}

// Rows are padded to a multiple of four bytes. At 24 bits, 641 pixels take 1923 bytes and are
// padded to 1924, and a single pixel takes 3 and is padded to 4. At 32 bits no width needs
// padding.
INSTANTIATE_TEST_SUITE_P(Table, SurfaceStride,
                         ::testing::Values(StrideCase{24, 640, 1920}, StrideCase{24, 641, 1924},
                                           StrideCase{32, 640, 2560}, StrideCase{32, 5, 20}, StrideCase{8, 3, 4},
                                           StrideCase{8, 640, 640}, StrideCase{24, 1, 4}));

TEST(DrawingSurface, RefusesWhatCannotBeMade)
{
    // A depth of 16, a width of zero and a box whose right edge (4) lies left of its left edge (5)
    // each give null, not an empty surface.
    EXPECT_EQ(Make(16, UUBoxBase(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Make(32, UUBoxBase(0, 0, 0, 4)), nullptr);
    EXPECT_EQ(Make(32, UUBoxBase(5, 5, 4, 9)), nullptr);
    // 2^20 by 2^20 pixels of four bytes come to 2^42 bytes, beyond what a 32-bit size can hold, so
    // creation has to refuse before such a product is cut short.
    EXPECT_EQ(OSDrawingSurface::Create(32, 1 << 20, 1 << 20, true), nullptr);
    // Top-down rows have a positive stride.
    std::unique_ptr<OSDrawingSurface> topDown(OSDrawingSurface::Create(24, 3, 2, false));
    ASSERT_NE(topDown, nullptr);
    // Three pixels of three bytes are 9, padded to 12.
    EXPECT_EQ(topDown->GetStride(), 12);
    EXPECT_EQ(topDown->GetTopRow(), topDown->GetMemory());
}

TEST(DrawingSurface, ClipIsAppliedOnlyWhenDrawingAndOnlyWhenChanged)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 20, 10));
    OSSurface* dc = s->GetPixels();
    // Selections are counted from here, so the checks do not depend on how many were made while
    // creating the surface.
    const int32_t before = dc->GetClipSelections();
    s->SetClip(UUBoxBase(2, 3, 8, 9));
    EXPECT_TRUE(s->IsClipChanged());
    EXPECT_EQ(dc->GetClipSelections(), before);
    // Asking for the DC is what applies the pending clip. Code that draws through GetPixels
    // directly after SetClip would still be working with the old one.
    ASSERT_EQ(s->GetDC(), dc);
    EXPECT_TRUE(dc->HasClip());
    EXPECT_EQ(dc->GetClipBox(), (OSSurfaceBox{2, 3, 8, 9}));
    EXPECT_EQ(dc->GetClipSelections(), before + 1);
    // The clip has not changed since GetDC, so the fill selects nothing again.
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

// Fill and clip share (104, 52) to (108, 55) in logical coordinates. Less the origin (100, 50)
// that is x from 4 to 8 and y from 2 to 5 on the device, 4 x 3 = 12 pixels.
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
    // The clipped bitmap starts at the clip's top left corner: (104, 52) less (100, 50) is device
    // pixel (4, 2).
    EXPECT_EQ(clipped.pixels, s->GetPixels()->PixelAt(4, 2));
    // This clip shares nothing with the bounds, so there is no bitmap to give and the call reports
    // false.
    s->SetClip(UUBoxBase(0, 0, 10, 10));
    EXPECT_FALSE(s->GetClippedBitmap(clipped));
}

TEST(DrawingSurface, OriginMovesTheLogicalBoxAndKeepsItsSize)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 20, 10));
    s->SetOrigin(-5, 7);
    // The 20 x 10 size is kept: -5 + 20 = 15 and 7 + 10 = 17.
    EXPECT_EQ(s->GetBounds(), UUBoxBase(-5, 7, 15, 17));
    s->SetClip(MMSurface::kNoClip);
    s->FillBox(UUBoxBase(-5, 7, -4, 8), MMColor::FromRGB(0, 0, 0xFF));
    EXPECT_EQ(Pixel32(*s, 0, 0), 0x000000FFu);
    UUBitmap bitmap;
    s->GetBitmap(bitmap);
    // The bitmap takes logical coordinates and the OS surface device ones, so the same pixel has
    // two names here.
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
    // An 8-bit surface must pick an index for a plain colour. F0 01 02 is far closer to entry 9
    // (FF 00 00) than to entry 7 or the black entries, so 9 is stored, and reading it back gives
    // the palette's colour, not the one asked for.
    indexed->FillBox(UUBoxBase(1, 0, 2, 1), MMColor::FromRGB(0xF0, 0x01, 0x02));
    EXPECT_EQ(*indexed->GetPixels()->PixelAt(0, 0), 7);
    EXPECT_EQ(*indexed->GetPixels()->PixelAt(1, 0), 9);
    EXPECT_EQ(indexed->GetPixels()->GetColour(1, 0), 0x00FF0000u);
}
