// Drawing pictures into a 32-bit surface, compared pixel by pixel with a
// model of the 16.16 steps, the half-pixel start and the pixel operations.
#include <gtest/gtest.h>

#include <string>

#include "mmfw/picture/MMPictureDrawing.h"
#include "mmfw/surface/MMDrawingSurfaceBlitRequest.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

// Background colour laid down before a draw. DrawAndCompare counts a pixel as changed when the
// model gives a value other than this one. Its top byte is 0, so the 24-bit test can compare it
// with three copied bytes without masking it.
constexpr uint32_t kFill = 0x00336699;
const UUBoxBase kSurfaceBox(0, 0, 40, 30);

// One way to place a picture. Mirroring is expressed by swapped source edges, not by a flag:
// source {8, 0, 0, 6} runs from column 8 down to column 0, while the destination edges stay in
// normal order.
struct Placement {
    const char* name;
    UUBoxBase source;
    UUBoxBase destination;
    UUBoxBase clip; // the surface's clip box
};

struct Kind {
    bool indexed;
    int32_t mode;
    bool encoded;
};

struct DrawCase {
    Placement placement;
    Kind kind;
};

// Right and bottom edges are exclusive, so 13 - 5 = 8 columns is an unscaled draw of 8 source
// columns. The clip box case leaves 6 by 5 pixels of a 16 by 12 destination. The last two
// placements have an empty visible part, which must change nothing.
const Placement kPlacements[] = {
    {"unscaled", {0, 0, 8, 6}, {5, 4, 13, 10}, MMSurface::kNoClip},
    {"part_of_the_source", {2, 1, 7, 5}, {5, 4, 10, 8}, MMSurface::kNoClip},
    {"double", {0, 0, 8, 6}, {5, 4, 21, 16}, MMSurface::kNoClip},
    {"half", {0, 0, 8, 6}, {2, 2, 6, 5}, MMSurface::kNoClip},
    {"uneven", {0, 0, 8, 6}, {1, 1, 12, 8}, MMSurface::kNoClip},
    {"mirrored_x", {8, 0, 0, 6}, {3, 3, 11, 9}, MMSurface::kNoClip},
    {"mirrored_y", {0, 6, 8, 0}, {3, 3, 11, 9}, MMSurface::kNoClip},
    {"mirrored_both_scaled", {8, 6, 0, 0}, {3, 3, 19, 15}, MMSurface::kNoClip},
    {"clipped_left_and_top", {0, 0, 8, 6}, {-3, -2, 5, 4}, MMSurface::kNoClip},
    {"clipped_right_and_bottom_scaled", {0, 0, 8, 6}, {30, 20, 46, 32}, MMSurface::kNoClip},
    {"clipped_by_the_clip_box", {0, 0, 8, 6}, {5, 4, 21, 16}, {8, 6, 14, 11}},
    {"mirrored_and_clipped_left", {8, 0, 0, 6}, {-4, 2, 4, 8}, MMSurface::kNoClip},
    {"fully_outside", {0, 0, 8, 6}, {45, 35, 53, 41}, MMSurface::kNoClip},
    {"outside_the_clip", {0, 0, 8, 6}, {5, 4, 13, 10}, {20, 20, 30, 30}},
};

// Two pixel sizes, modes 0 to 2 and two storage forms give 12 kinds; with 14 placements AllCases
// makes 168 draws.
const Kind kKinds[] = {
    {true, 0, false}, {true, 1, false}, {true, 2, false}, {false, 0, false}, {false, 1, false}, {false, 2, false},
    {true, 0, true},  {true, 1, true},  {true, 2, true},  {false, 0, true},  {false, 1, true},  {false, 2, true},
};

std::vector<DrawCase> AllCases()
{
    std::vector<DrawCase> all;
    for (const Placement& p : kPlacements)
        for (const Kind& k : kKinds)
            all.push_back({p, k});
    return all;
}

// Builds a name such as half_8bit_mode1_encoded. Test names must be unique within a suite and made
// of letters, digits and underscores, so a new placement name has to follow that as well.
std::string CaseName(const DrawCase& c)
{
    return std::string(c.placement.name) + (c.kind.indexed ? "_8bit" : "_32bit") + "_mode" +
           std::to_string(c.kind.mode) + (c.kind.encoded ? "_encoded" : "_plain");
}

// 7 is odd, so the 256 palette indexes give 256 different values; index 37 gives 259 & 0xFF = 3.
// The multiplication binds before the mask.
uint32_t HalfClear(uint32_t i)
{
    return i * 7 & 0xFF;
}

class PictureDraw : public ::testing::TestWithParam<DrawCase> {};

// Draws p with the placement and compares every surface pixel with the
// model; returns the number of pixels the model says changed.
int32_t DrawAndCompare(const TestPicture& p, const std::vector<uint32_t>* palette, const Placement& placement,
                       const UUBoxBase& surfaceBox = kSurfaceBox)
{
    SinglePicture single(p);
    auto& loader = single.loader;
    const MMResourceReference& reference = single.reference;
    // The check is repeated as a plain if because the ASSERT macros cannot be used in a function
    // that returns a value. The -1 also fails the callers' test for a positive count when the
    // placement is visible.
    EXPECT_NE(loader.loader, nullptr);
    if (loader.loader == nullptr)
        return -1;
    auto surface = MakeSurface(surfaceBox, kFill);
    surface->SetClip(placement.clip);
    // The result is not looked at here, since a draw with no visible part returns false; the
    // pixels and the lock state decide instead.
    MMDrawPicture(*surface, reference, placement.source, placement.destination);
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    // The visible part is the area common to the three boxes. Outside it the expected value stays
    // kFill, so a draw that spills over a clip edge is caught.
    const UUBoxBase drawn = placement.destination & surfaceBox & placement.clip;
    int32_t changed = 0;
    for (int32_t y = surfaceBox.top; y < surfaceBox.bottom; ++y) {
        for (int32_t x = surfaceBox.left; x < surfaceBox.right; ++x) {
            uint32_t expected = kFill;
            if (!drawn.IsEmpty() && drawn.Contains({x, y}))
                expected = ModelPixel(p, palette, placement.source, placement.destination, x, y, kFill);
            // Adds 1 when the model departs from the fill. A transparent pixel that keeps the fill
            // is not counted.
            changed += expected != kFill;
            const uint32_t actual = SurfacePixel(*surface, x, y);
            // The first mismatch ends the scan, so a broken case reports one pixel rather than
            // flooding the log.
            if (actual != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual << " expected " << expected;
                return changed;
            }
        }
    }
    return changed;
}

} // namespace

TEST_P(PictureDraw, MatchesTheModel)
{
    const DrawCase c = GetParam();
    TestPicture p = MakePicture(8, 6, c.kind.indexed, c.kind.mode);
    p.encoded = c.kind.encoded;
    // The model receives the palette for 32-bit kinds too, but only 8-bit pictures carry it in
    // their file.
    const std::vector<uint32_t> palette = TestPalette(&HalfClear);
    if (p.indexed) {
        p.paletteKind = 1;
        p.ownPalette = palette;
    }
    const int32_t changed = DrawAndCompare(p, &palette, c.placement);
    // The comparison works both ways: a placement outside the surface or the clip must change
    // nothing, and a visible one must change at least one pixel, so a draw that did nothing cannot
    // pass.
    const bool visible = !(c.placement.destination & kSurfaceBox & c.placement.clip).IsEmpty();
    EXPECT_EQ(changed > 0, visible);
}

INSTANTIATE_TEST_SUITE_P(Goldens, PictureDraw, ::testing::ValuesIn(AllCases()),
                         [](const auto& testInfo) { return CaseName(testInfo.param); });

TEST(PictureDrawing, ClippedLeftAndTopStartsAtTheMatchingSourcePixel)
{
    TestPicture p = MakePicture(8, 6, false, 0);
    SinglePicture single(p);
    const MMResourceReference& reference = single.reference;
    auto surface = MakeSurface(kSurfaceBox, kFill);
    ASSERT_TRUE(MMDrawPicture(*surface, reference, {0, 0, 8, 6}, {-3, -2, 5, 4}));
    // Destination (0, 0) lies 3 columns and 2 rows inside the box, which gives source index 2 * 8
    // + 3 = 19. Pixel (4, 3) is at offset (7, 5), the last source pixel, index 47.
    EXPECT_EQ(SurfacePixel(*surface, 0, 0), p.pixels[2 * 8 + 3]);
    EXPECT_EQ(SurfacePixel(*surface, 4, 3), p.pixels[5 * 8 + 7]);
}

TEST(PictureDrawing, MirroredEncodedPictureShowsItsFirstColumnLast)
{
    TestPicture p = MakePicture(8, 6, false, 0);
    // The loop below expects a stored colour at both edge columns of all six rows, so it has no
    // branch for pixels left out of the encoded form.
    p.encodeEveryPixel = true;
    p.encoded = true;
    SinglePicture single(p);
    const MMResourceReference& reference = single.reference;
    auto surface = MakeSurface(kSurfaceBox, kFill);
    ASSERT_TRUE(MMDrawPicture(*surface, reference, {8, 0, 0, 6}, {0, 0, 8, 6}));
    for (int32_t y = 0; y < 6; ++y) {
        EXPECT_EQ(SurfacePixel(*surface, 7, y), p.pixels[static_cast<std::size_t>(y * 8)]);
        EXPECT_EQ(SurfacePixel(*surface, 0, y), p.pixels[static_cast<std::size_t>(y * 8 + 7)]);
    }
}

TEST(PictureDrawing, FullyOutsideDrawsNothingAndLeavesTheLockCountAsItWas)
{
    SinglePicture single(MakePicture(8, 6, false, 0));
    auto& loader = single.loader;
    const MMResourceReference& reference = single.reference;
    ASSERT_TRUE(loader->Preload(0));
    UUBitmap held;
    // The picture is held by a lock of its own before the draw, so the count starts at 1. A draw
    // that unlocked without having locked would bring it to 0, and one that forgot to unlock would
    // leave 2.
    ASSERT_TRUE(loader->LockBitmap(0, held, nullptr));
    auto surface = MakeSurface(kSurfaceBox, kFill);
    EXPECT_FALSE(MMDrawPicture(*surface, reference, {0, 0, 8, 6}, {-20, 0, -12, 6}));
    EXPECT_EQ(loader->GetCache().GetLockCount(0), 1);
    loader->Unlock(0);
    EXPECT_EQ(loader->GetCache().GetLockCount(0), 0);
    // This destination is visible, so the false comes from the empty reference.
    EXPECT_FALSE(MMDrawPicture(*surface, MMResourceReference(), {0, 0, 8, 6}, {0, 0, 8, 6}));
}

TEST(PictureDrawing, ScaledRowsWiderThanTheScratchRowAreDrawn)
{
    // 700 32-bit pixels are 2800 bytes, more than the 2560-byte row.
    TestPicture p = MakePicture(700, 3, false, 1);
    p.encoded = true;
    // Shrinking 700 columns to 350 makes the horizontal step 2.0, 0x20000 in 16.16, while the
    // three rows stay unscaled. The surface is larger than the destination, so columns 350 to 359
    // and row 3 must keep the fill.
    const Placement half{"half_wide", {0, 0, 700, 3}, {0, 0, 350, 3}, MMSurface::kNoClip};
    EXPECT_GT(DrawAndCompare(p, nullptr, half, {0, 0, 360, 4}), 0);
    const Placement mirrored{"mirrored_wide", {700, 0, 0, 3}, {0, 0, 700, 3}, MMSurface::kNoClip};
    EXPECT_GT(DrawAndCompare(p, nullptr, mirrored, {0, 0, 720, 4}), 0);
}

TEST(PictureDrawing, EightBitPictureWithoutPaletteUsesTheSurfacePalette)
{
    TestPicture p = MakePicture(4, 4, true, 0);
    SinglePicture single(p);
    const MMResourceReference& reference = single.reference;
    const std::vector<uint32_t> colours = TestPalette();
    // Create hands back a raw pointer here, so the test releases it itself with DestroyObject.
    MMDrawingSurface* surface = MMDrawingSurface::Create(32, kSurfaceBox, colours.data());
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(MMDrawPicture(*surface, reference, {0, 0, 4, 4}, {0, 0, 4, 4}));
    EXPECT_EQ(SurfacePixel(*surface, 1, 0), colours[p.pixels[1]]);
    UUOwned<MMDrawingSurface>::DestroyObject(surface);
    // The grey ramp is the palette of last resort.
    EXPECT_EQ(MMGetDefaultPicturePalette()[0x42], 0x00424242u);
}

TEST(PictureDrawing, EightBitSurfaceTakesTheIndexesAsTheyAre)
{
    TestPicture p = MakePicture(4, 4, true, 1);
    // The picture has a palette of its own, yet the result is compared with the raw indexes, so a
    // draw that looked up colours would fail.
    p.paletteKind = 1;
    p.ownPalette = TestPalette();
    SinglePicture single(p);
    const MMResourceReference& reference = single.reference;
    MMDrawingSurface* surface = MMDrawingSurface::Create(8, kSurfaceBox, nullptr);
    ASSERT_NE(surface, nullptr);
    // 0xAB marks untouched memory. Mode 1 leaves index 0 undrawn, so those pixels must still read
    // 0xAB instead of 0.
    std::memset(surface->GetPixels()->GetMemory(), 0xAB, static_cast<std::size_t>(surface->GetPixels()->GetMemorySize()));
    ASSERT_TRUE(MMDrawPicture(*surface, reference, {0, 0, 4, 4}, {1, 1, 5, 5}));
    // i walks the 4 by 4 picture row by row: i = 6 is column 2, row 1, found at surface pixel (3,
    // 2).
    for (int32_t i = 0; i < 16; ++i) {
        const uint8_t expected = p.pixels[static_cast<std::size_t>(i)] == 0 ? 0xAB : static_cast<uint8_t>(p.pixels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(*surface->GetPixels()->PixelAt(1 + i % 4, 1 + i / 4), expected) << i;
    }
    UUOwned<MMDrawingSurface>::DestroyObject(surface);
}

TEST(PictureDrawing, ARequestDrawsTheSameEachTimeItRuns)
{
    TestPicture p = MakePicture(8, 6, false, 0);
    SinglePicture single(p);
    UUBitmap bitmap;
    // The request draws from the locked bitmap, so the lock is kept until both successful Execute
    // calls are done.
    ASSERT_TRUE(MMLockPictureBitmap(single.reference, bitmap, nullptr));
    auto surface = MakeSurface(kSurfaceBox, kFill);
    MMDrawingSurfaceBlitRequest request;
    ASSERT_TRUE(request.PrepareWhole(bitmap, *surface, {-2, -1, 14, 11}));
    // 8 source columns over 16 destination columns is half a pixel per step, 0x8000 in 16.16.
    // Clipping takes off two columns at the left and one row at the top but must leave this step
    // alone.
    EXPECT_EQ(request.stepX, 0x8000);
    EXPECT_EQ(request.GetClippedBox(), UUBoxBase(0, 0, 14, 11));
    ASSERT_TRUE(request.Execute());
    const uint32_t first = SurfacePixel(*surface, 0, 0);
    // A request that advanced its own start position while drawing would begin somewhere else on
    // this second run.
    ASSERT_TRUE(request.Execute());
    EXPECT_EQ(SurfacePixel(*surface, 0, 0), first);
    // Destination pixel (0, 0) is pixel (2, 1) of the doubled box: source (1, 0).
    EXPECT_EQ(first, p.pixels[1]);
    MMUnlockPicture(single.reference);
    // A box outside the surface is not prepared and draws nothing.
    MMDrawingSurfaceBlitRequest outside;
    EXPECT_FALSE(outside.PrepareWhole(bitmap, *surface, {40, 0, 48, 6}));
    EXPECT_FALSE(outside.Execute());
}

TEST(PictureDrawing, BoxesAtTheEndsOfTheCoordinateRangeDrawNothingWithoutOverflow)
{
    // Widths and clip offsets of such boxes do not fit 32 bits; the steps
    // they give round to 0, so nothing is drawn and the picture is unlocked.
    TestPicture p = MakePicture(8, 6, false, 0);
    SinglePicture single(p);
    auto surface = MakeSurface(kSurfaceBox, kFill);
    // The first width is 4294967294; 8 source columns over it give 8 * 65536 / 4294967294, well
    // below one 16.16 unit. The third case puts the extreme range on the source instead.
    const UUBoxBase cases[][2] = {
        {{0, 0, 8, 6}, {INT32_MIN + 1, 0, INT32_MAX, 10}},
        {{0, 0, 8, 6}, {INT32_MIN, INT32_MIN, 10, 10}},
        {{INT32_MIN, 0, INT32_MAX, 6}, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(MMDrawPicture(*surface, single.reference, c[0], c[1]));
        EXPECT_FALSE(single.loader->GetCache().IsLocked(0));
    }
    // One scan after the loop is enough, as the three draws share the surface and nothing restores
    // the fill between them.
    for (int32_t y = 0; y < kSurfaceBox.bottom; ++y)
        for (int32_t x = 0; x < kSurfaceBox.right; ++x)
            ASSERT_EQ(SurfacePixel(*surface, x, y), kFill);
}

TEST(PictureDrawing, TwentyFourBitSurfaceMatchesTheModel)
{
    // The same placements and kinds on a 24-bit surface: the model's colour
    // bytes, without the transparency byte.
    const std::vector<uint32_t> palette = TestPalette(&HalfClear);
    for (const Placement& placement : kPlacements) {
        for (const Kind& kind : kKinds) {
            TestPicture p = MakePicture(8, 6, kind.indexed, kind.mode);
            p.encoded = kind.encoded;
            if (p.indexed) {
                p.paletteKind = 1;
                p.ownPalette = palette;
            }
            SinglePicture single(p);
            MMDrawingSurface* surface = MMDrawingSurface::Create(24, kSurfaceBox, nullptr);
            ASSERT_NE(surface, nullptr);
            OSDrawingSurface* pixels = surface->GetPixels();
            // The fill copies the first three bytes of kFill, which are its colour bytes on a
            // little-endian host.
            for (int32_t y = 0; y < pixels->GetHeight(); ++y)
                for (int32_t x = 0; x < pixels->GetWidth(); ++x)
                    std::memcpy(pixels->PixelAt(x, y), &kFill, 3);
            surface->SetClip(placement.clip);
            MMDrawPicture(*surface, single.reference, placement.source, placement.destination);
            const UUBoxBase drawn = placement.destination & kSurfaceBox & placement.clip;
            bool same = true;
            for (int32_t y = kSurfaceBox.top; y < kSurfaceBox.bottom && same; ++y) {
                for (int32_t x = kSurfaceBox.left; x < kSurfaceBox.right && same; ++x) {
                    uint32_t expected = kFill;
                    if (!drawn.IsEmpty() && drawn.Contains({x, y}))
                        expected = ModelPixel(p, &palette, placement.source, placement.destination, x, y, kFill) &
                                   0x00FFFFFFu;
                    // Starts at 0 so that the top byte, which the three-byte copy leaves alone,
                    // agrees with the masked expected value.
                    uint32_t actual = 0;
                    std::memcpy(&actual, pixels->PixelAt(x, y), 3);
                    // The flag stops both loops, but the check below still runs for this pixel, so
                    // a broken case leaves one message.
                    same = actual == expected;
                    EXPECT_EQ(actual, expected) << CaseName({placement, kind}) << " at " << x << "," << y;
                }
            }
            UUOwned<MMDrawingSurface>::DestroyObject(surface);
        }
    }
}
