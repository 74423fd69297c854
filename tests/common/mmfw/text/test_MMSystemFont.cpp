/*
 * Checks MMSystemFont from the outside. Metrics and overhangs are compared with an OSFont opened
 * by the same name and height, widths and character positions with one another, and drawing is
 * judged by reading pixels back from a small MMDrawingSurface. Text reaches the surface by two
 * routes: BeginDraw, MoveTo, DrawText and EndDraw on the font itself, or the surface's DrawText
 * with an MMTextStyle that points to the font. The final test compares a whole line with a stored
 * PNG, which the helpers at the top locate and decode.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/text/MMSystemFont.h"
#include "platform/OSCodePage.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSFont.h"
#include "platform/headless/OSPng.h"
#include "support/mmfw/TestFont.h"

namespace {

// The caller owns the surface, so it goes away at the end of the test that made it. The palette
// matters for the 8-bit test, which passes 256 entries.
std::unique_ptr<MMDrawingSurface> MakeSurface(int32_t bits, const UUBoxBase& box, const uint32_t* palette = nullptr)
{
    return std::unique_ptr<MMDrawingSurface>(MMDrawingSurface::Create(bits, box, palette));
}

// A new surface reads back as 0, which is black, so black text would not show without this fill.
void FillWhite(MMDrawingSurface& surface)
{
    surface.FillBox(surface.GetBounds(), MMColor::FromRGB(255, 255, 255));
}

std::string GoldenPath(const char* name)
{
    std::string path = __FILE__;
    // Keeps the directory with its slash. For a path without a slash, find_last_of gives npos,
    // npos + 1 wraps to 0 and the whole string is erased, which leaves a path relative to the
    // working directory.
    path.erase(path.find_last_of('/') + 1);
    return path + "golden/" + name;
}

// The red, green and blue bytes of a PNG file; empty when it cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path, int32_t* width, int32_t* height)
{
    png_image image{};
    // libpng checks the version field, so it must be set before the read begins; the other fields
    // have to start at zero.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    // The format is chosen between begin and finish: PNG_IMAGE_SIZE depends on it, and libpng
    // converts the file's own format to it. At three bytes per pixel a 120 x 22 picture needs 7920
    // bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which the golden test relies on when it
    // indexes i * 3 + c. The width and height are stored after this succeeds, so a failed read
    // leaves the caller's values alone.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
        return {};
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return rgb;
}

} // namespace

TEST(MMSystemFont, MetricsAreReadyBeforeTheFirstDraw)
{
    MMSystemFont font("Arial", 16);
    ASSERT_TRUE(font.IsOpen());
    EXPECT_STREQ(font.GetFamily(), "Liberation Sans");
    EXPECT_FALSE(font.IsDrawing());
    // Weight 400 without the two flags has to match what the two-argument MMSystemFont constructor
    // asks for, or the metrics below would be those of another face.
    std::unique_ptr<OSFont> face(OSFont::Open("Arial", 16, 400, false, false));
    ASSERT_NE(face, nullptr);
    const OSFontMetrics& m = face->GetMetrics();
    EXPECT_EQ(font.GetCellAscent(), m.ascent);
    // The cell ascent includes the internal leading and the plain ascent does not. With an ascent
    // of 15 and an internal leading of 2, for example, GetAscent would give 13 and GetCellAscent
    // 15.
    EXPECT_EQ(font.GetAscent(), m.ascent - m.internalLeading);
    EXPECT_EQ(font.GetDescent(), m.descent);
    EXPECT_EQ(font.GetLineHeight(), m.height + m.externalLeading);
    EXPECT_GT(font.GetAscent(), 0);
    EXPECT_LE(font.GetAscent(), font.GetCellAscent());
}

TEST(MMSystemFont, WidthOfEmptyTextIsZeroAndLengthZeroMeansUpToTheZero)
{
    MMSystemFont font("Arial", 16);
    EXPECT_EQ(font.GetTextWidth("", 0), 0);
    EXPECT_EQ(font.GetTextWidth(nullptr, 0), 0);
    EXPECT_GT(font.GetTextWidth("abc", 3), 0);
    // Length 0 stands for the whole zero-terminated text, so it must agree with the explicit
    // length 3. A null text with length 0 measures 0.
    EXPECT_EQ(font.GetTextWidth("abc", 0), font.GetTextWidth("abc", 3));
    EXPECT_LT(font.GetTextWidth("abc", 2), font.GetTextWidth("abc", 3));
}

TEST(MMSystemFont, CharPositionsOfAbcAreFourFromZero)
{
    MMSystemFont font("Arial", 16);
    // The first four entries start at -1 to show that they are written; the fifth holds 99 as a
    // guard against writing past the end.
    int16_t positions[5] = {-1, -1, -1, -1, 99};
    font.GetCharPositions(positions, "abc", 0);
    EXPECT_EQ(positions[0], 0);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_LT(positions[2], positions[3]);
    EXPECT_EQ(positions[3], font.GetTextWidth("abc", 0));
    EXPECT_EQ(positions[1], font.GetTextWidth("a", 1));
    EXPECT_EQ(positions[4], 99); // length + 1 entries, no more
    // Bytes of 0x80 and above are widths of their own, not negative indexes.
    font.GetCharPositions(positions, "\xE9\xFF", 2);
    // Where char is signed, 0xE9 is -23 and 0xFF is -1; used directly as an index they would read
    // in front of a width table.
    EXPECT_EQ(positions[2], font.GetTextWidth("\xE9\xFF", 2));
    EXPECT_GT(positions[1], 0);
}

TEST(MMSystemFont, OverhangsUseTheUnsignedCodeAndDoubleByteCodes)
{
    MMSystemFont font("Times New Roman", 24);
    std::unique_ptr<OSFont> face(OSFont::Open("Times New Roman", 24, 400, false, false));
    ASSERT_NE(face, nullptr);
    // Starts at 1 because code 0 would end the text at once. The loop runs before the lead byte is
    // set below, so 0x88 is still compared as a code of its own.
    for (int32_t c = 1; c < 256; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        OSFontCharExtent e;
        ASSERT_TRUE(face->GetCharExtent(static_cast<uint32_t>(c), &e));
        // A negative a or c extent means ink outside the character's cell, and the overhang is its
        // size: -2 gives 2, while 0 or 3 gives 0.
        EXPECT_EQ(font.GetLeftOverhang(text), e.a < 0 ? -e.a : 0) << c;
        EXPECT_EQ(font.GetRightOverhang(text), e.c < 0 ? -e.c : 0) << c;
    }
    EXPECT_EQ(font.GetLeftOverhang(nullptr), 0);

    // With 0x88 as a lead byte, the bytes 0x88 0x41 form one code, 0x88 * 256 + 0x41 = 0x8841, and
    // the overhang must come from that pair rather than from either byte.
    TestLeadByteScope lead(0x88);
    OSFontCharExtent pair;
    ASSERT_TRUE(face->GetCharExtent(0x8841, &pair));
    EXPECT_EQ(font.GetRightOverhang("\x88\x41"), pair.c < 0 ? -pair.c : 0);
}

TEST(MMSystemFont, DrawsBetweenBeginAndEndAndMovesTheCurrentPosition)
{
    MMSystemFont font("Arial", 16);
    auto surface = MakeSurface(32, UUBoxBase(0, 0, 100, 30));
    ASSERT_NE(surface, nullptr);
    int32_t x = -1, y = -1;
    font.GetCurrentPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Without BeginDraw the font has no surface to draw on, so this call must leave the pixels
    // untouched.
    font.DrawText(MMColor::FromRGB(255, 255, 255), "Hi", 0); // not drawing: nothing
    EXPECT_EQ(surface->GetPixels()->GetColour(5, 10), 0u);

    font.BeginDraw(surface.get());
    EXPECT_TRUE(font.IsDrawing());
    font.MoveTo(10, 20);
    font.DrawText(MMColor::FromRGB(255, 255, 255), "Hi", 0);
    font.GetCurrentPosition(&x, &y);
    // DrawText moves x on by the width of the text and leaves y on the baseline, so a following
    // DrawText would continue the line.
    EXPECT_EQ(x, 10 + font.GetTextWidth("Hi", 0));
    EXPECT_EQ(y, 20);
    font.EndDraw();
    EXPECT_FALSE(font.IsDrawing());
    // The position belongs to the surface. After EndDraw the font no longer reaches it, so x stays
    // behind "Hi" instead of returning to 0.
    font.MoveTo(0, 0); // not drawing: the surface keeps its position
    EXPECT_EQ(surface->GetPixels()->GetCurrentX(), 10 + font.GetTextWidth("Hi", 0));

    int32_t ink = 0;
    for (int32_t py = 0; py < 30; ++py)
        for (int32_t px = 0; px < 100; ++px)
            if (surface->GetPixels()->GetColour(px, py) != 0) {
                ++ink;
                // The ink must lie right of the start at x 10 and between the top of the cell and
                // the baseline at y 20. "Hi" has no descenders, so row 20 itself stays empty.
                EXPECT_GE(px, 10);
                EXPECT_LT(py, 20);
                EXPECT_GE(py, 20 - font.GetCellAscent());
            }
    EXPECT_GT(ink, 10);
}

TEST(MMSystemFont, PaletteIndexColourOnEightBits)
{
    uint32_t palette[256] = {};
    // Entry 5 is white and the others are black, so a pixel value of 5 can be told from the
    // background value 0.
    palette[5] = 0x00FFFFFF;
    auto surface = MakeSurface(8, UUBoxBase(0, 0, 60, 24), palette);
    ASSERT_NE(surface, nullptr);
    MMSystemFont font("Arial", 16);
    MMTextStyle style;
    style.font = &font;
    style.color = MMColor::FromIndex(5);
    surface->DrawText("Wy", 2, 16, style);
    int32_t ink = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const uint8_t p = *surface->GetPixels()->PixelAt(x, y);
            // The 8-bit surface stores palette indexes. Blending edges would yield other indexes
            // with unrelated colours, so a pixel is either left at 0 or set to 5.
            EXPECT_TRUE(p == 0 || p == 5);
            ink += p == 5 ? 1 : 0;
        }
    EXPECT_GT(ink, 0);
}

TEST(MMSystemFont, SurfaceClipLimitsTheText)
{
    auto surface = MakeSurface(32, UUBoxBase(100, 100, 200, 130));
    ASSERT_NE(surface, nullptr);
    MMSystemFont font("Arial", 16);
    MMTextStyle style;
    style.font = &font;
    style.color = MMColor::FromRGB(255, 255, 255);
    // Clip and text positions use the surface's own coordinates, which start at 100, while
    // GetColour counts from 0. The clip from x 110 to 120 is therefore pixel columns 10 to 19, and
    // the text starting at 102 runs over both of its edges.
    surface->SetClip(UUBoxBase(110, 100, 120, 130));
    surface->DrawText("MMMMMMMM", 102, 120, style);
    int32_t ink = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 100; ++x)
            if (surface->GetPixels()->GetColour(x, y) != 0) {
                ++ink;
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 20);
            }
    EXPECT_GT(ink, 0);
}

TEST(MMSystemFont, FontThatCannotOpenMeasuresNothingAndDrawsNothing)
{
    // Height 0 makes the open fail. The object stays usable: measurements give 0, the family is an
    // empty string and drawing calls have no effect.
    MMSystemFont font("Arial", 0);
    EXPECT_FALSE(font.IsOpen());
    EXPECT_STREQ(font.GetFamily(), "");
    EXPECT_EQ(font.GetTextWidth("abc", 0), 0);
    EXPECT_EQ(font.GetCellAscent(), 0);
    // Left unset so that the check of the last entry depends on GetCharPositions writing 3 + 1
    // entries even without an open font.
    int16_t positions[4];
    font.GetCharPositions(positions, "abc", 3);
    EXPECT_EQ(positions[3], 0);
    EXPECT_EQ(font.GetLeftOverhang("a"), 0);
    auto surface = MakeSurface(32, UUBoxBase(0, 0, 20, 20));
    font.BeginDraw(surface.get());
    font.MoveTo(2, 15);
    font.DrawText(MMColor::FromRGB(255, 255, 255), "abc", 0);
    font.EndDraw();
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(surface->GetPixels()->GetColour(x, y), 0u);
}

TEST(MMSystemFont, FaceNameIsCutTo31Characters)
{
    // The name has 41 characters. Its first 31 are "Arial " five times and one "A"; that name is
    // not treated as Arial, so the font opens with DejaVu Sans instead.
    MMSystemFont font("Arial Arial Arial Arial Arial Arial Arial", 12);
    EXPECT_EQ(std::strlen(font.GetFaceName()), 31u);
    EXPECT_TRUE(font.IsOpen());
    EXPECT_STREQ(font.GetFamily(), "DejaVu Sans");
}

// One line of Liberation Sans (the face drawn for Arial), black on white at
// 16 pixels, against the stored picture. Exact pixels depend on FreeType's
// rasteriser and hinting, so the comparison allows small differences: no
// pixel off by more than 96 levels and the mean difference under 3 levels.
// ADV_WRITE_GOLDEN=1 writes the picture anew.
TEST(MMSystemFont, GoldenLineInLiberationSans)
{
    constexpr int32_t kWidth = 120;
    constexpr int32_t kHeight = 22;
    auto surface = MakeSurface(32, UUBoxBase(0, 0, kWidth, kHeight));
    ASSERT_NE(surface, nullptr);
    FillWhite(*surface);
    MMSystemFont font("Arial", 16);
    ASSERT_STREQ(font.GetFamily(), "Liberation Sans");
    MMTextStyle style;
    style.font = &font;
    style.color = MMColor::FromRGB(0, 0, 0);
    // The text uses single-byte codes for its accented letters. A hex escape takes in as many hex
    // digits as follow, which works here because "j" and the space are not hex digits.
    surface->DrawText("Tamsel: d\xE9j\xE0 vu!", 3, 16, style);

    std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels[static_cast<std::size_t>(y) * kWidth + x] = surface->GetPixels()->GetColour(x, y);
    const std::string golden = GoldenPath("liberation_sans_16.png");
    const char* write = std::getenv("ADV_WRITE_GOLDEN");
    // Only the exact value 1 rewrites the picture. The test then goes on to read the new file
    // back, so that run also checks the writer and the reader.
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        ASSERT_TRUE(OSWritePng(golden.c_str(), pixels.data(), kWidth, kHeight, kWidth));
    }

    int32_t width = 0, height = 0;
    const std::vector<uint8_t> expected = ReadPng(golden, &width, &height);
    // Has to stop the test here, since the loop below would otherwise index an empty vector.
    ASSERT_FALSE(expected.empty()) << golden;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int64_t total = 0;
    int32_t worst = 0;
    int32_t ink = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i)
        for (int32_t c = 0; c < 3; ++c) {
            // Takes red, green and blue from 0x00RRGGBB with shifts of 16, 8 and 0, in the order
            // of the PNG bytes. 0x00102030 gives 0x10, 0x20 and 0x30.
            const int32_t actual = static_cast<int32_t>((pixels[i] >> (16 - 8 * c)) & 0xFF);
            const int32_t d = std::abs(actual - expected[static_cast<std::size_t>(i) * 3 + c]);
            total += d;
            worst = std::max(worst, d);
            // Counts on the red channel alone, so that a dark pixel adds one and not three.
            ink += c == 0 && actual < 128 ? 1 : 0;
        }
    EXPECT_GT(ink, 100); // the line is there
    EXPECT_LE(worst, 96);
    // The mean is taken over 120 * 22 * 3 = 7920 channel values, so the differences may add up to
    // just under 23760.
    EXPECT_LT(total / (kWidth * kHeight * 3.0), 3.0);
    // Written for any difference, also when it is within the limits, so the drawn line can be laid
    // beside the stored one.
    if (worst > 0) {
        const std::string actualPath = ::testing::TempDir() + "liberation_sans_16.actual.png";
        OSWritePng(actualPath.c_str(), pixels.data(), kWidth, kHeight, kWidth);
    }
}
