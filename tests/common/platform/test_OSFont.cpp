/*
 * Tests text drawing from the choice of a substitute family through metrics and widths down to
 * single blended pixels. Most drawing tests render into a plain memory buffer described by a
 * target, then compare it with a second rendering or a computed value. The blend tests build on
 * each other: the single channel rule is proven first, then serves as reference for runs of
 * pixels, and whole texts are compared between pixel formats last. The surface tests at the end
 * use the direct drawing as their reference and add origin, alignment, clip and palette.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/OSCodePage.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSFont.h"
#include "platform/OSSurface.h"
#include "support/platform/TestLeadByteScope.h"

namespace {

// Takes ownership of the font that Open returns. A refused request gives an empty pointer, which
// the tests compare with nullptr. The last argument, the underline, stays off here.
std::unique_ptr<OSFont> OpenFont(const char* face, int32_t size, int32_t weight = 400)
{
    return std::unique_ptr<OSFont>(OSFont::Open(face, size, weight, false, false));
}

// A 32-bit top-down pixel buffer with a target over it.
struct Buffer {
    // The target points into this buffer's own pixels, so a copied Buffer would still draw into
    // the first one. Rows follow each other without padding, which At relies on.
    Buffer(int32_t w, int32_t h, int32_t bits = 32) : width(w), height(h), bytes(bits / 8)
    {
        // The pixels must have their final size before their address is taken for the target.
        pixels.assign(static_cast<std::size_t>(w) * h * bytes, 0);
        target.topRow = pixels.data();
        target.stride = w * bytes;
        target.bitsPerPixel = bits;
        target.width = w;
        target.height = h;
        target.clipRight = w;
        target.clipBottom = h;
    }
    // Goes by memory order and ignores the target's stride, so y = 0 is the first row in memory
    // even when a test has turned the target upside down.
    uint8_t At(int32_t x, int32_t y, int32_t channel = 0) const
    {
        return pixels[(static_cast<std::size_t>(y) * width + x) * bytes + channel];
    }
    // Looks at the first channel only, which is enough for white text and for 8-bit indices.
    int32_t InkCount() const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                n += At(x, y) != 0 ? 1 : 0;
        return n;
    }

    int32_t width;
    int32_t height;
    int32_t bytes;
    std::vector<uint8_t> pixels;
    OSFontTarget target;
};

OSSurfaceColour White()
{
    OSSurfaceColour white;
    white.red = white.green = white.blue = 255;
    return white;
}

} // namespace

TEST(OSFontSubstitution, FacesMapToMetricCompatibleFamilies)
{
    struct Case {
        const char* face;
        const char* family;
    };
    // Matching ignores case but needs the whole name: "Arial Black" is not treated as "Arial".
    // Unknown, empty and null names share one default, so the result can be used without a null
    // check.
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"TIMES NEW ROMAN", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Comic Sans MS", "DejaVu Sans"},
        {"Arial Black", "DejaVu Sans"},
        {"", "DejaVu Sans"},
        {nullptr, "DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OSFontSubstituteFace(c.face), c.family) << (c.face != nullptr ? c.face : "(null)");
}

TEST(OSFont, OpensTheSubstituteFamily)
{
    const char* faces[][2] = {{"Arial", "Liberation Sans"},
                              {"Times New Roman", "Liberation Serif"},
                              {"Courier New", "Liberation Mono"},
                              {"MS Sans Serif", "DejaVu Sans"}};
    // The substitute families have to be available where the tests run, as the name is asked of
    // the opened font.
    for (const auto& f : faces) {
        auto font = OpenFont(f[0], 16);
        ASSERT_NE(font, nullptr) << f[0];
        EXPECT_STREQ(font->GetFamily(), f[1]);
        EXPECT_EQ(font->GetPixelSize(), 16);
    }
}

TEST(OSFont, RefusesSizesAndWeightsOutOfRange)
{
    EXPECT_EQ(OpenFont("Arial", 0), nullptr);
    EXPECT_EQ(OpenFont("Arial", -16), nullptr);
    // The largest size and weight 0 are still accepted, as the last two lines show; one step
    // beyond the size limit is refused, not clamped.
    EXPECT_EQ(OpenFont("Arial", OSFont::kMaxPixelSize + 1), nullptr);
    EXPECT_EQ(OpenFont("Arial", 16, -1), nullptr);
    EXPECT_EQ(OpenFont("Arial", 16, 1001), nullptr);
    EXPECT_NE(OpenFont("Arial", OSFont::kMaxPixelSize), nullptr);
    EXPECT_NE(OpenFont("Arial", 16, 0), nullptr);
}

TEST(OSFont, MetricsAddUpAtEverySize)
{
    for (int32_t size : {8, 12, 16, 24, 48}) {
        auto font = OpenFont("Arial", size);
        ASSERT_NE(font, nullptr);
        const OSFontMetrics& m = font->GetMetrics();
        EXPECT_EQ(m.height, m.ascent + m.descent) << size;
        // The requested size is the height without the internal leading. At size 16, a cell 19
        // pixels high has an internal leading of 3.
        EXPECT_EQ(m.internalLeading, m.height - size) << size;
        EXPECT_GT(m.ascent, size / 2) << size;
        EXPECT_GT(m.descent, 0) << size;
        EXPECT_GE(m.externalLeading, 0) << size;
        // At size 16 this allows up to 16 / 8 + 1 = 3 pixels between lines.
        EXPECT_LE(m.externalLeading, size / 8 + 1) << size;
    }
}

TEST(OSFont, BoldIsWiderThanNormal)
{
    auto normal = OpenFont("Arial", 24, 400);
    auto bold = OpenFont("Arial", 24, 700);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(bold, nullptr);
    const char* text = "Brovaldi";
    EXPECT_GT(bold->GetTextWidth(text, 8), normal->GetTextWidth(text, 8));
}

TEST(OSFont, WidthsAreTheSumOfByteAdvances)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetTextWidth("", 0), 0);
    // A null text has no width whatever count comes with it.
    EXPECT_EQ(font->GetTextWidth(nullptr, 4), 0);
    // There is no kerning: a text is as wide as its bytes one by one, so callers can measure it in
    // pieces and add the results.
    const char* text = "Quorrel";
    int32_t sum = 0;
    for (int32_t i = 0; i < 7; ++i)
        sum += font->GetCharWidth(static_cast<uint8_t>(text[i]));
    EXPECT_EQ(font->GetTextWidth(text, 7), sum);
    EXPECT_LT(font->GetCharWidth('i'), font->GetCharWidth('W'));
    EXPECT_GT(font->GetCharWidth(' '), 0);

    auto mono = OpenFont("Courier New", 16);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->GetCharWidth('i'), mono->GetCharWidth('W'));
    // An accented letter has the same advance as the others, so a byte above 0x7F must not fall
    // outside the fixed width.
    EXPECT_EQ(mono->GetCharWidth(0xE9), mono->GetCharWidth('e'));
}

TEST(OSFont, ExtentsAddUpToTheAdvance)
{
    auto font = OpenFont("Times New Roman", 24);
    ASSERT_NE(font, nullptr);
    for (uint32_t c : {uint32_t{'a'}, uint32_t{'f'}, uint32_t{'j'}, uint32_t{0xE9}, uint32_t{' '}}) {
        OSFontCharExtent e;
        ASSERT_TRUE(font->GetCharExtent(c, &e)) << c;
        // The three parts must give exactly the advance used for layout, so rounding one of them
        // needs a matching change in another.
        EXPECT_EQ(e.a + e.b + e.c, font->GetCharWidth(static_cast<uint8_t>(c))) << c;
    }
    OSFontCharExtent space;
    ASSERT_TRUE(font->GetCharExtent(' ', &space));
    EXPECT_EQ(space.b, 0);
    // An accented byte is a letter of the code page, not an unknown character.
    OSFontCharExtent accented;
    OSFontCharExtent plain;
    ASSERT_TRUE(font->GetCharExtent(0xE9, &accented));
    ASSERT_TRUE(font->GetCharExtent('e', &plain));
    // One pixel of difference is allowed, since the accent may widen the ink a little.
    EXPECT_NEAR(accented.b, plain.b, 1);
    EXPECT_FALSE(font->GetCharExtent('a', nullptr));
}

TEST(OSFont, DrawsInkInTheCellAndReturnsTheAdvance)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    Buffer b(80, 24);
    b.target.colour = 0x00FFFFFF;
    const int32_t baseline = 16;
    // The x given is where the advance starts and the y is the baseline, not the top of the text.
    EXPECT_EQ(font->DrawText(b.target, 2, baseline, "Hix", 3), font->GetTextWidth("Hix", 3));
    // The bounds start inside out. If nothing is drawn, maxX stays at -1 and the assertion after
    // the loop stops the test.
    int32_t minX = b.width, maxX = -1, minY = b.height, maxY = -1;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x)
            if (b.At(x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GE(minX, 2);
    EXPECT_LT(maxX, 2 + font->GetTextWidth("Hix", 3));
    EXPECT_GE(minY, baseline - font->GetMetrics().ascent);
    EXPECT_LT(maxY, baseline); // no descenders in "Hix"
    // Blending keeps the channels of a grey text equal.
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            EXPECT_EQ(b.At(x, y, 0), b.At(x, y, 1));
            EXPECT_EQ(b.At(x, y, 1), b.At(x, y, 2));
            EXPECT_EQ(b.At(x, y, 3), 0);
        }
}

TEST(OSFont, NeverWritesOutsideTheClip)
{
    auto font = OpenFont("Arial", 20);
    ASSERT_NE(font, nullptr);
    Buffer whole(100, 30);
    whole.target.colour = 0x00FFFFFF;
    // Starting at -5 cuts the first letter at the left edge of the buffer, so clipping at the
    // pixels themselves is covered too.
    font->DrawText(whole.target, -5, 20, "Wjgy W", 6);

    Buffer clipped(100, 30);
    clipped.target.colour = 0x00FFFFFF;
    clipped.target.clipLeft = 10;
    clipped.target.clipTop = 8;
    clipped.target.clipRight = 40;
    clipped.target.clipBottom = 22;
    font->DrawText(clipped.target, -5, 20, "Wjgy W", 6);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            // Right and bottom are exclusive: columns 10 to 39 and rows 8 to 21 may change. Inside
            // them the pixels equal the unclipped drawing, so a clip must not shift or reshape a
            // glyph.
            const bool inside = x >= 10 && x < 40 && y >= 8 && y < 22;
            EXPECT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : 0) << x << "," << y;
        }
    // Without this check two blank pictures would pass as equal.
    EXPECT_GT(clipped.InkCount(), 0);

    // A clip larger than the pixels, and text far outside them, stay inside.
    Buffer wide(20, 10);
    wide.target.clipLeft = -100;
    wide.target.clipTop = -100;
    wide.target.clipRight = 1000;
    wide.target.clipBottom = 1000;
    wide.target.colour = 0x00FFFFFF;
    // The text begins left of the buffer and runs past its right edge, so the target's width and
    // height have to limit the drawing where the clip does not.
    font->DrawText(wide.target, -30, 15, "WWWWWWWW", 8);
    font->DrawText(wide.target, 1000, -1000, "W", 1);
    EXPECT_GT(wide.InkCount(), 0);
}

// The rule a glyph pixel's channel follows: d + ((c - d) x coverage + 127)
// / 255, the quotient rounded toward zero, for every value.
TEST(OSFontBlend, ChannelFollowsTheRoundedRuleForEveryValue)
{
    for (int32_t d = 0; d < 256; ++d)
        for (int32_t colour = 0; colour < 256; ++colour)
            for (int32_t coverage = 0; coverage < 256; ++coverage) {
                // With d 200, colour 100 and coverage 128 the quotient is -12673 / 255, cut to
                // -49, which gives 151. Rounding down instead would give 150, so a version built
                // on shifts has to treat negative differences with care.
                const int32_t expected = d + ((colour - d) * coverage + 127) / 255;
                ASSERT_EQ(OSFontBlendChannel(static_cast<uint8_t>(d), static_cast<uint8_t>(colour),
                                             static_cast<uint32_t>(coverage)),
                          expected)
                    << d << " " << colour << " " << coverage;
            }
}

// Runs of 32-bit pixels, through the 16-byte and (where there are any) the
// 32-byte vectors: every destination, colour and coverage value, run lengths
// that end on and off a group of four, the fourth bytes kept and nothing
// past the run touched.
TEST(OSFontBlend, PixelRunsFollowTheChannelRule)
{
    // Holds the choice of vector width for one round. The destructor allows the wide path again
    // even when a failed assertion leaves the test early, so later tests do not inherit the
    // setting.
    struct WideChoice {
        explicit WideChoice(bool allowed) : ok(OSFontAllowWideBlendForTesting(allowed)) {}
        ~WideChoice() { OSFontAllowWideBlendForTesting(true); }
        bool ok;
    };
    for (bool wide : {false, true}) {
        const WideChoice choice(wide);
        // Skips the round when the requested choice is not granted, as on a processor without the
        // wide vectors.
        if (!choice.ok)
            continue;
        std::vector<uint8_t> pixels(4 * 256 + 16);
        std::vector<uint8_t> coverage(256);
        for (uint32_t colourByte = 0; colourByte < 256; ++colourByte) {
            // Channels of one colour differ, so a lane taken from the wrong
            // channel shows.
            const uint32_t colour = colourByte | ((colourByte * 3 + 1) & 0xFF) << 8 | ((255 - colourByte) << 16);
            for (uint32_t c = 0; c < 256; ++c) {
                // The length runs through 256, 255, 254 and 253, so the last group of four is
                // either full or short by one to three pixels.
                const int32_t count = 256 - static_cast<int32_t>(c % 4);
                for (int32_t i = 0; i < 256; ++i) {
                    // Each of the first three channels passes through all 256 byte values, since 7
                    // is odd and i * 7 repeats only after 256 steps.
                    pixels[4 * i] = static_cast<uint8_t>(i);
                    pixels[4 * i + 1] = static_cast<uint8_t>(255 - i);
                    pixels[4 * i + 2] = static_cast<uint8_t>(i * 7);
                    pixels[4 * i + 3] = static_cast<uint8_t>(i ^ 0x5A);
                    coverage[i] = static_cast<uint8_t>((c + i) & 0xFF);  // every pair of d and coverage
                }
                // Blending happens in place, so the old values are kept to compute the expected
                // ones.
                const std::vector<uint8_t> before = pixels;
                OSFontBlendPixels32(pixels.data(), coverage.data(), count, colour);
                for (int32_t i = 0; i < 256; ++i)
                    for (int32_t k = 0; k < 4; ++k) {
                        const uint8_t d = before[4 * i + k];
                        // The lowest byte of the colour belongs to the first byte in memory.
                        // Fourth bytes and pixels from count onward must come back unchanged.
                        const uint8_t expected =
                            i < count && k < 3
                                ? OSFontBlendChannel(d, static_cast<uint8_t>(colour >> (8 * k)), coverage[i])
                                : d;
                        ASSERT_EQ(pixels[4 * i + k], expected)
                            << "wide " << wide << " colour " << colour << " pixel " << i << " channel " << k;
                    }
            }
        }
    }
}

// 32-bit pixels are blended in groups of four, 24-bit ones one at a time:
// the same text over the same background gives the same colour bytes, with
// and without a clip, and the fourth bytes of 32-bit pixels stay.
TEST(OSFontBlend, GroupedAndSinglePixelDrawingAgree)
{
    for (const char* face : {"Arial", "Times New Roman"}) {
        auto font = OpenFont(face, 17);
        ASSERT_NE(font, nullptr);
        for (int32_t clip = 0; clip < 3; ++clip) {
            Buffer wide(90, 26, 32);
            Buffer narrow(90, 26, 24);
            for (int32_t i = 0; i < 90 * 26; ++i)
                for (int32_t k = 0; k < 4; ++k) {
                    // An uneven background makes a pixel blended with its neighbour's destination
                    // visible; over a flat one it would look right.
                    const auto value = static_cast<uint8_t>((i * 37 + k * 101) ^ (i >> 3));
                    wide.pixels[4 * i + k] = value;
                    if (k < 3)
                        narrow.pixels[3 * i + k] = value;
                }
            const std::vector<uint8_t> before = wide.pixels;
            for (Buffer* b : {&wide, &narrow}) {
                b->target.colour = 0x0030C0F0;
                if (clip == 1) {
                    // 35 columns remain between 7 and 42, which is no multiple of four, so groups
                    // have to end in the middle.
                    b->target.clipLeft = 7;
                    b->target.clipRight = 42;  // inside a glyph
                    b->target.clipTop = 5;
                } else if (clip == 2) {
                    b->target.clipLeft = 31;
                    b->target.clipBottom = 19;
                }
                font->DrawText(b->target, -3, 19, "Wavy jig, qu'il y a.", 20);
            }
            int32_t changed = 0;
            for (int32_t i = 0; i < 90 * 26; ++i) {
                for (int32_t k = 0; k < 3; ++k)
                    ASSERT_EQ(wide.pixels[4 * i + k], narrow.pixels[3 * i + k])
                        << face << " clip " << clip << " pixel " << i;
                // Only the 32-bit buffer has this byte, so it is compared with its own earlier
                // state.
                ASSERT_EQ(wide.pixels[4 * i + 3], before[4 * i + 3]);
                // Counts the pixels that differ from the background, so that two drawings which
                // both did nothing cannot pass.
                changed += wide.pixels[4 * i] != before[4 * i] ? 1 : 0;
            }
            EXPECT_GT(changed, 50) << face << " clip " << clip;
        }
    }
}

TEST(OSFont, BottomUpRowsGetTheSamePicture)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    Buffer down(40, 20);
    down.target.colour = 0x00C08040;
    font->DrawText(down.target, 1, 14, "Ag", 2);

    Buffer up(40, 20);
    // The top row is the last of the 20 in memory and the stride of -160 bytes walks back from
    // there, so picture row y lies in memory row 19 - y.
    up.target.topRow = up.pixels.data() + static_cast<std::size_t>(19) * 40 * 4;
    up.target.stride = -40 * 4;
    up.target.colour = 0x00C08040;
    font->DrawText(up.target, 1, 14, "Ag", 2);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t c = 0; c < 4; ++c)
                ASSERT_EQ(down.At(x, y, c), up.At(x, 19 - y, c));
}

TEST(OSFont, EightBitPixelsTakeTheIndexWhereCoverageIsHalf)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    Buffer grey(40, 20);
    // White over black turns the blend rule into (255 x coverage + 127) / 255, which is the
    // coverage itself. The grey buffer can therefore serve as a coverage map for the other
    // formats.
    grey.target.colour = 0x00FFFFFF;
    font->DrawText(grey.target, 1, 14, "Aq", 2);

    Buffer indexed(40, 20, 8);
    // An index cannot be blended, so a pixel is either set or left alone: coverage 128 writes 7,
    // and 127 keeps the 0.
    indexed.target.index = 7;
    font->DrawText(indexed.target, 1, 14, "Aq", 2);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(indexed.At(x, y), grey.At(x, y) >= 128 ? 7 : 0) << x << "," << y;

    Buffer deep(40, 20, 24);
    deep.target.colour = 0x00FFFFFF;
    font->DrawText(deep.target, 1, 14, "Aq", 2);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(deep.At(x, y), grey.At(x, y));
}

TEST(OSFont, RefusesTargetsItCannotDrawOn)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    Buffer b(20, 20, 32);
    // A depth that cannot be drawn still returns the full advance, so the caller's layout does not
    // depend on whether pixels were written.
    b.target.bitsPerPixel = 16;
    EXPECT_EQ(font->DrawText(b.target, 0, 14, "A", 1), font->GetCharWidth('A'));
    EXPECT_EQ(b.InkCount(), 0);
    // A target without pixels is handled the same way: nothing is drawn and the width is returned.
    OSFontTarget none;
    EXPECT_EQ(font->DrawText(none, 0, 14, "AB", 2), font->GetTextWidth("AB", 2));
}

TEST(OSFont, DoubleByteCharacterIsOneGlyphOverBothWidths)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    // While 0x81 counts as a lead byte, it and the byte after it form one character.
    TestLeadByteScope lead(0x81);
    // The Z also ends the hex escape; a digit or a letter from A to F in its place would be read
    // as part of it.
    const char text[] = "\x81\x40Z";
    Buffer b(60, 20);
    b.target.colour = 0x00FFFFFF;
    EXPECT_EQ(font->DrawText(b.target, 0, 14, text, 3), font->GetTextWidth(text, 3));
    // Measuring still goes byte by byte, so a pair takes the sum of both widths although it is
    // drawn as a single glyph.
    EXPECT_EQ(font->GetTextWidth(text, 3),
              font->GetCharWidth(0x81) + font->GetCharWidth(0x40) + font->GetCharWidth('Z'));
    OSFontCharExtent e;
    // The character code has the lead byte in its high half and the second byte in its low half.
    ASSERT_TRUE(font->GetCharExtent(0x8140, &e));
    EXPECT_EQ(e.a + e.b + e.c, font->GetCharWidth(0x81) + font->GetCharWidth(0x40));
    // A lead byte at the end of the text is drawn on its own.
    EXPECT_EQ(font->DrawText(b.target, 0, 14, text, 1), font->GetCharWidth(0x81));
}

TEST(OSFont, UnderlineRunsUnderTheWholeText)
{
    // Opened directly, because the helper above never asks for an underline.
    std::unique_ptr<OSFont> font(OSFont::Open("Arial", 16, 400, false, true));
    ASSERT_NE(font, nullptr);
    Buffer b(60, 24);
    b.target.colour = 0x00FFFFFF;
    const int32_t width = font->DrawText(b.target, 3, 14, "a b", 3);
    int32_t underlineRow = -1;
    // Looks from the baseline down for the first row that is fully white across the whole advance.
    // The space has no ink of its own, so only a continuous line can fill such a row. If none is
    // found, underlineRow stays at -1 and the check below fails.
    for (int32_t y = 14; y < 24 && underlineRow < 0; ++y) {
        bool full = true;
        for (int32_t x = 3; x < 3 + width; ++x)
            full = full && b.At(x, y) == 255;
        if (full)
            underlineRow = y;
    }
    EXPECT_GE(underlineRow, 14);
    EXPECT_LE(underlineRow, 14 + font->GetMetrics().descent);
    // The line covers exactly the advance, with no pixel before or after it, so texts drawn side
    // by side join without overlapping.
    EXPECT_EQ(b.At(2, underlineRow), 0);
    EXPECT_EQ(b.At(3 + width, underlineRow), 0);
}

TEST(OSFontSurface, DrawsAtTheCurrentPositionAndMovesIt)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<OSDrawingSurface> surface(OSDrawingSurface::Create(32, 80, 30, true));
    ASSERT_NE(surface, nullptr);
    // Positions are counted from this origin: 110 and 220 come out as pixel 10, 20, where the
    // reference is drawn.
    surface->SetWindowOrigin(100, 200);
    surface->SetTextAlign(kOSTextAlignBaseline | kOSTextAlignUpdatePosition);
    surface->MoveTo(110, 220);
    const OSSurfaceColour white = White();
    // With the update flag the point 0, 0 passed here is ignored and the current position is used.
    // Afterwards x has moved by the advance, so the next call continues the line.
    ASSERT_TRUE(font->DrawOnSurface(*surface, white, 0, 0, "Hi", 2));
    EXPECT_EQ(surface->GetCurrentX(), 110 + font->GetTextWidth("Hi", 2));
    EXPECT_EQ(surface->GetCurrentY(), 220);

    Buffer reference(80, 30);
    reference.target.colour = 0x00FFFFFF;
    font->DrawText(reference.target, 10, 20, "Hi", 2);
    // The multiplication copies the grey value into all three channels: 0x80 becomes 0x808080.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(surface->GetColour(x, y), reference.At(x, y) * 0x010101u) << x << "," << y;
}

TEST(OSFontSurface, WithoutTheUpdateFlagDrawsAtThePointFromTheCellTop)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<OSDrawingSurface> surface(OSDrawingSurface::Create(32, 60, 40, false));
    ASSERT_NE(surface, nullptr);
    surface->SetTextAlign(0); // top of the cell, no update
    // A position far from the drawing point, so that using or moving it by mistake would show.
    surface->MoveTo(50, 50);
    const OSSurfaceColour white = White();
    ASSERT_TRUE(font->DrawOnSurface(*surface, white, 4, 5, "T", 1));
    EXPECT_EQ(surface->GetCurrentX(), 50);
    Buffer reference(60, 40);
    reference.target.colour = 0x00FFFFFF;
    // The y given to the surface is the top of the cell, while DrawText wants the baseline, which
    // lies one ascent lower.
    font->DrawText(reference.target, 4, 5 + font->GetMetrics().ascent, "T", 1);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(surface->GetColour(x, y), reference.At(x, y) * 0x010101u) << x << "," << y;
}

TEST(OSFontSurface, KeepsToTheSurfaceClipAndPalette)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<OSDrawingSurface> surface(OSDrawingSurface::Create(8, 40, 20, true));
    ASSERT_NE(surface, nullptr);
    uint32_t colours[256] = {};
    colours[9] = 0x00FF0000; // red
    colours[12] = 0x0000FF00;
    surface->SetColourTable(colours);
    surface->SetTextAlign(kOSTextAlignBaseline);
    // Only the first six columns may be drawn on, less than the text needs.
    surface->SelectClipBox({0, 0, 6, 20});
    // No entry of the table has exactly this colour, so the drawing must settle on the close one,
    // entry 9.
    OSSurfaceColour nearRed;
    nearRed.red = 250;
    nearRed.green = 10;
    ASSERT_TRUE(font->DrawOnSurface(*surface, nearRed, 0, 15, "MMMM", 4));
    int32_t ink = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The surface stores indices, not colours: 0 is the untouched background, and a pixel
            // of 12 would mean that the green entry was chosen.
            const uint8_t p = *surface->PixelAt(x, y);
            EXPECT_TRUE(p == 0 || p == 9) << x << "," << y;
            EXPECT_TRUE(p == 0 || x < 6) << x << "," << y;
            ink += p != 0 ? 1 : 0;
        }
    EXPECT_GT(ink, 0);
}

TEST(OSFontSurface, FrameTargetGetsTheTextAndAnUpdate)
{
    auto font = OpenFont("Arial", 16);
    ASSERT_NE(font, nullptr);
    OSSurfaceMemoryTarget frame(50, 20);
    OSSurface surface(&frame);
    surface.SetTextAlign(kOSTextAlignBaseline | kOSTextAlignUpdatePosition);
    surface.MoveTo(2, 15);
    const OSSurfaceColour white = White();
    ASSERT_TRUE(font->DrawOnSurface(surface, white, 0, 0, "Lo", 2));
    // The whole text causes one update, not one for each glyph.
    EXPECT_EQ(frame.GetUpdateCount(), 1);
    int32_t ink = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 50; ++x)
            ink += frame.GetPixel(x, y) != 0 ? 1 : 0;
    EXPECT_GT(ink, 0);
    // A surface without a target reports failure, unlike DrawText, which returns the width even
    // when it cannot draw.
    OSSurface nothing(nullptr);
    EXPECT_FALSE(font->DrawOnSurface(nothing, white, 0, 0, "Lo", 2));
}
