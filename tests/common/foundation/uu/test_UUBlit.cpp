/*
 * Tests row drawing in three ways: which format combinations have a routine, whether the drawn
 * bytes equal those of a slow reference model, and which requests are refused. The drawing tests
 * fill a request, let SelectRowFunction choose a routine for the destination format, then call
 * Execute and look at the destination bytes. The installed routines are state shared by the whole
 * process, so tests that pick a vector level do it through a scoped object that puts the default
 * back. Positions and steps are 16.16 fixed point: 0x10000 is one pixel and 0x8000 half of one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BlitFixture.h"
#include "BlitModel.h"
#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUMMX.h"

namespace {

using blitfixture::Image;
using blitfixture::MakeImage;
using blitfixture::TestRequest;

// The combinations the tables draw.
bool Listed(int32_t source, int32_t destination, int32_t subFormat)
{
    // The remap flag and the step class play no part here: a listed combination must have a
    // routine for both remap values and all three step classes. The sub-format is not
    // range-checked for 32-bit sources, so callers must pass values from 0 to 2.
    switch (source) {
    case UUImageFormat32Bit:
        return destination != UUImageFormat8Bit;
    case UUImageFormat8Bit:
        return destination != UUImageFormat8Bit || subFormat < 2;
    case UUImageFormat24Bit:
        return destination != UUImageFormat8Bit && subFormat == 0;
    default:
        return false;
    }
}

// Installs one level of routines for a test and restores the routines as
// UUInitializeBlitter leaves them.
class LevelChoice {
public:
    explicit LevelChoice(UUVectorLevel level) : ok_(UUUseVectorLevel(level)) {}
    // Runs on every way out of the scope, including the early return made by GTEST_SKIP and the
    // case where the level was refused, so the next test starts from the default routines.
    ~LevelChoice() { UUInitializeBlitter(); }
    bool ok() const { return ok_; }

private:
    // False when UUUseVectorLevel refused the level; the tests then skip it, as drawing would not
    // exercise the routines they mean to check.
    bool ok_;
};

constexpr UUVectorLevel kLevels[] = {UUVectorLevel::kPlain, UUVectorLevel::kSSE2, UUVectorLevel::kAVX2,
                                     UUVectorLevel::kAVX512};

TEST(UUBlitTables, EveryCombinationIsListedOrEmpty)
{
    // Each range goes one past the valid codes 0 to 2 at both ends, so the lookups are also tried
    // with indexes just outside their tables.
    for (int32_t source = -1; source <= 3; ++source)
        for (int32_t destination = -1; destination <= 3; ++destination)
            for (int32_t sub = -1; sub <= 3; ++sub)
                for (int32_t remap = 0; remap < 2; ++remap)
                    for (int32_t step = -1; step <= 3; ++step) {
                        // This has to be tested before Listed, which would accept a 32-bit source
                        // with sub-format -1 or destination 3.
                        const bool inRange = source >= 0 && source <= 2 && destination >= 0 && destination <= 2 &&
                                             sub >= 0 && sub <= 2 && step >= 0 && step <= 2;
                        const bool listed = inRange && Listed(source, destination, sub);
                        // Codes outside the three classes are refused too.
                        const auto stepClass = static_cast<UUStepClass>(step);
                        EXPECT_EQ(UULookUpRowRoutine(source, destination, sub, remap != 0, stepClass) != nullptr,
                                  listed)
                            << source << " " << destination << " " << sub << " " << remap << " " << step;
                        // The plain lookup must have the same gaps as the installed one, whatever
                        // level is in use.
                        EXPECT_EQ(UUPlainRowRoutine(source, destination, sub, remap != 0, stepClass) != nullptr,
                                  listed);
                    }
}

struct Run {
    int32_t source, destination, subFormat;
    bool remap;
    // The steps are 16.16 fixed point and may be negative in x. The width is the number of pixels
    // expected in a row, which is not the same as the request's rowWidth for mirrored and scaled
    // rows.
    int32_t stepX, stepY, width, misalign;
    blitfixture::Pattern pattern = nullptr;
    // Of the source position: below a half, or above (a doubled row then
    // starts on the second copy of its first pixel).
    int32_t fraction = 0x3000;
};

// Draws one run with the installed routines and with the model, and compares
// every byte of the destination memory, guard bytes included.
void CheckAgainstModel(const Run& run, std::mt19937& rng)
{
    SCOPED_TRACE(testing::Message() << "source " << run.source << " destination " << run.destination << " sub "
                                    << run.subFormat << " remap " << run.remap << " stepX " << run.stepX << " stepY "
                                    << run.stepY << " width " << run.width << " misalign " << run.misalign);
    const int32_t n = run.width;
    Image source;
    Image destination;
    // The source is sized for the widest reach: with step 2.0 and offset 5 the last column read is
    // 5 + 2(n - 1) = 2n + 3, inside 2n + 8. Down the image, the largest step reads rows 1, 3 and 5
    // of the 8.
    MakeImage(source, run.source, run.subFormat, 2 * n + 8, 8, run.misalign, rng, 5, 7, run.pattern);
    // 1:1 rows draw rowWidth pixels, so their destination is wider than a row;
    // mirrored and scaled rows fill the destination's width whatever rowWidth says.
    const bool oneToOne = run.stepX == 0x10000;
    // The factor 3 turns misalignments 0, 1, 2, 3 into 0, 3, 2, 1, so source and destination are
    // sometimes misaligned alike and sometimes differently.
    MakeImage(destination, run.destination, 0, oneToOne ? n + 2 : n, 3, (run.misalign * 3) % 4, rng, -2, 11);
    const std::vector<uint32_t> palette = blitfixture::MakePalette(rng);
    const std::vector<uint8_t> remap = blitfixture::MakeRemap(rng);

    const int32_t offset = 2 + run.misalign;
    const int32_t fraction = run.fraction;
    int32_t sourceX = (offset << 16) | fraction;
    // A mirrored row starts at its right end so that it finishes at the offset: with n = 8 and
    // offset 3 it reads columns 10 down to 3. The other negative step moves half a pixel at a time
    // and stays well right of the offset.
    if (run.stepX == -0x10000)
        sourceX = ((n - 1 + offset) << 16) | fraction;
    else if (run.stepX < 0)
        sourceX = ((n + offset) << 16) | fraction;

    TestRequest request;
    // A width of 1 for mirrored and scaled rows shows that they ignore this field: a routine that
    // obeyed it would draw one pixel and differ from the model.
    request.rowWidth = static_cast<int16_t>(oneToOne ? n : 1);
    request.sourceX = sourceX;
    // Starts at row 1.5, so the fraction counts: a step of 0x8000 gives 1.5, 2.0, 2.5 and draws
    // rows 1, 2, 2.
    request.sourceY = 0x18000;
    request.stepX = run.stepX;
    request.stepY = run.stepY;
    request.source = &source.bitmap;
    request.destination = destination.bitmap;
    request.palette = palette.data();
    request.remap = run.remap ? remap.data() : nullptr;

    // Must be copied before Execute, while it still holds the random starting bytes. The model
    // then draws into the copy, so a skipped pixel or a touched guard byte shows up as a
    // difference.
    std::vector<uint8_t> expected = destination.memory;
    blitmodel::Blit model;
    model.source = source.layout;
    model.subFormat = run.subFormat;
    model.destination = destination.layout;
    model.destination.memory = &expected;
    model.rowWidth = request.rowWidth;
    model.sourceX = request.sourceX;
    model.sourceY = request.sourceY;
    model.stepX = request.stepX;
    model.stepY = request.stepY;
    model.palette = request.palette;
    model.remap = request.remap;
    blitmodel::Draw(model);

    // A failed ASSERT only leaves this function, so callers have to ask HasFatalFailure before
    // going on.
    ASSERT_TRUE(request.SelectRowFunction(run.destination));
    ASSERT_TRUE(request.Execute());
    ASSERT_EQ(destination.memory, expected);
}

// Every listed combination, each step and a range of row widths: below,
// at and across the 4-, 8-, 16- and 64-pixel groups of the vector routines.
void CheckAllListed(UUVectorLevel level, blitfixture::Pattern pattern = nullptr)
{
    // A fixed seed makes a failure repeatable, and adding the level gives each level its own data.
    std::mt19937 rng(77 + static_cast<uint32_t>(level));
    // Besides 1:1 and mirrored there are steps of 0.5, 1.5, 2 and -0.5. The last, 0x10001, is
    // barely more than one pixel and must be handled as scaled, not as a 1:1 copy.
    const int32_t stepsX[] = {0x10000, -0x10000, 0x8000, 0x18000, 0x20000, -0x8000, 0x10001};
    const int32_t stepsY[] = {0x10000, 0x8000, 0x20000};
    const int32_t widths[] = {1, 3, 7, 8, 9, 17, 33, 47, 70};
    for (int32_t source = 0; source <= 2; ++source)
        for (int32_t destination = 0; destination <= 2; ++destination)
            for (int32_t sub = 0; sub <= 2; ++sub)
                for (int32_t remap = 0; remap < 2; ++remap) {
                    if (!Listed(source, destination, sub))
                        continue;
                    int32_t k = 0;
                    for (int32_t stepX : stepsX)
                        for (int32_t width : widths)
                            for (int32_t misalign = 0; misalign < 4; misalign += 1 + (width % 2)) {
                                // The counter spreads the row steps and starting fractions over
                                // the runs instead of multiplying them out. Odd widths run with
                                // misalignments 0 and 2, even ones with 0 to 3; as the fraction
                                // alternates, every width meets both fractions.
                                ++k;
                                CheckAgainstModel({source, destination, sub, remap != 0, stepX, stepsY[k % 3], width,
                                                   misalign, pattern, k % 2 == 0 ? 0x3000 : 0xB000},
                                                  rng);
                                if (testing::Test::HasFatalFailure())
                                    return;
                            }
                }
}

class UUBlitLevel : public testing::TestWithParam<UUVectorLevel> {};

TEST_P(UUBlitLevel, RoutinesMatchTheModel)
{
    // Must live until the end of the test, since its destructor takes the level's routines away
    // again.
    LevelChoice choice(GetParam());
    if (!choice.ok())
        GTEST_SKIP() << "the processor lacks this level";
    CheckAllListed(GetParam());
}

// Runs of opaque, clear and partly transparent pixels whose lengths put
// groups of 4, 8 and 16 pixels wholly inside one run, across two, or across
// the end of the row; the vector routines pass over, store or blend such
// groups without the pixel-by-pixel path.
blitfixture::Kind RunsOf3(int32_t x, int32_t) { return static_cast<blitfixture::Kind>((x / 3) % 3); }
// Adding y moves the pattern one pixel to the left on each row, so the run borders fall at
// different places within a group: column 4 is in the first run on row 0 and in the second on row
// 1.
blitfixture::Kind RunsOf5(int32_t x, int32_t y) { return static_cast<blitfixture::Kind>(((x + y) / 5) % 3); }
blitfixture::Kind RunsOf8(int32_t x, int32_t) { return static_cast<blitfixture::Kind>((x / 8) % 3); }
// Each row starts with the next kind, so a 16-pixel group in the same columns meets a different
// kind from row to row.
blitfixture::Kind RunsOf16(int32_t x, int32_t y) { return static_cast<blitfixture::Kind>((x / 16 + y) % 3); }
// Opaque or clear only, one pixel of the other kind in every ninth.
blitfixture::Kind MostlyWhole(int32_t x, int32_t)
{
    // Columns 0 to 8 are opaque but for a clear column 4, and columns 9 to 17 clear but for an
    // opaque column 13. A group that looks uniform at its ends can thus still hold one odd pixel.
    if (x % 9 == 4)
        return (x / 9) % 2 == 0 ? blitfixture::Kind::kClear : blitfixture::Kind::kOpaque;
    return (x / 9) % 2 == 0 ? blitfixture::Kind::kOpaque : blitfixture::Kind::kClear;
}

TEST_P(UUBlitLevel, RunsOfWholeGroupsMatchTheModel)
{
    LevelChoice choice(GetParam());
    if (!choice.ok())
        GTEST_SKIP() << "the processor lacks this level";
    for (blitfixture::Pattern pattern : {&RunsOf3, &RunsOf5, &RunsOf8, &RunsOf16, &MostlyWhole}) {
        CheckAllListed(GetParam(), pattern);
        if (HasFatalFailure())
            return;
    }
}

std::string LevelName(const testing::TestParamInfo<UUVectorLevel>& level)
{
    // Indexed by the value of the level, so the names must stay in enumerator order and a new
    // level needs a name here. GoogleTest wants these names unique and made of letters, digits and
    // underscores.
    constexpr const char* kNames[] = {"Plain", "SSE2", "AVX2", "AVX512"};
    return kNames[static_cast<int32_t>(level.param)];
}

INSTANTIATE_TEST_SUITE_P(Levels, UUBlitLevel, testing::ValuesIn(kLevels), LevelName);

// ---------------------------------------------------------------------------
// Single cases

TEST(UUBlendPixel32, Rules)
{
    // 200 over 100 at t = 128: (200 x 127 + 100 x 128 + 128 = 38328; (38328 + 149) >> 8 =) 150.
    EXPECT_EQ(UUBlendPixel32(0x80C8C8C8u, 0x33646464u), 0x00969696u);
    // t = 0 gives the source, t = 255 the destination whole (its transparency too).
    EXPECT_EQ(UUBlendPixel32(0x00123456u, 0xAB654321u), 0x00123456u);
    EXPECT_EQ(UUBlendPixel32(0xFF123456u, 0xAB654321u), 0xAB654321u);
    // The 24-bit blend writes its result over the destination bytes instead of returning it.
    uint8_t d24[3] = {100, 100, 100};
    UUBlendPixel24(0x80C8C8C8u, d24);
    EXPECT_EQ(d24[0], 150);
    EXPECT_EQ(d24[2], 150);
}

TEST(UUBlendPixel32, DividesBy255ExactlyForEveryValue)
{
    // Leaves out 0 and 255, the two ends where one pixel is taken whole; at 255 the destination's
    // own top byte would come through and fail the comparison below.
    for (uint32_t t = 1; t < 255; ++t)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d) {
                // The colours sit in the second byte only. Comparing the whole result with the
                // shifted value also proves that nothing spills into the neighbouring bytes and
                // that the result's top byte is 0.
                const uint32_t out = UUBlendPixel32(t << 24 | s << 8, d << 8 | 0xFF000000u);
                if (out != static_cast<uint32_t>(blitmodel::Mix(static_cast<uint8_t>(s), static_cast<uint8_t>(d),
                                                                static_cast<uint8_t>(t)))
                               << 8) {
                    ADD_FAILURE() << "t " << t << " s " << s << " d " << d << " -> " << std::hex << out;
                    // Stops at the first mismatch, as a wrong rounding could otherwise report
                    // millions of failures.
                    return;
                }
            }
}

// A 1-row request from `source` (a 32-bit bitmap) into `destination`.
struct RowBlit {
    // The source row is 4 x width pixels long, which leaves room for mirrored and scaled reads,
    // and its buffer is big enough for 32-bit pixels. The destination buffer is four times what a
    // 32-bit row needs; for width 4 that is the 64 bytes of 0xEE the refusal tests compare with.
    explicit RowBlit(int32_t sourceFormat, int32_t sub, int32_t destinationFormat, int32_t width)
        : sourcePixels(static_cast<std::size_t>(16 * width), 0), destinationPixels(static_cast<std::size_t>(16 * width), 0xEE)
    {
        // The request keeps a pointer to the member, so later changes to `source` are seen by it.
        // A copied RowBlit would still point into the object it was copied from.
        request.source = &source;
        source = UUBitmap(UUBoxBase(0, 0, 4 * width, 1), sourceFormat, sub, sourcePixels.data(), 0);
        request.destination =
            UUBitmap(UUBoxBase(0, 0, width, 1), destinationFormat, 0, destinationPixels.data(), 0);
        request.rowWidth = static_cast<int16_t>(width);
    }
    std::vector<uint8_t> sourcePixels;
    std::vector<uint8_t> destinationPixels;
    UUBitmap source;
    TestRequest request;
};

TEST(UUBlitRoutines, ClearPixelsAreNeverDrawnAndOpaqueOnesAlways)
{
    for (UUVectorLevel level : kLevels) {
        LevelChoice choice(level);
        if (!choice.ok())
            continue;
        for (int32_t sub : {1, 2}) {
            for (int32_t destinationFormat : {1, 2}) {
                RowBlit blit(UUImageFormat32Bit, sub, destinationFormat, 9);
                for (int32_t i = 0; i < 9; ++i) {
                    // A top byte of 0xFF means clear and 0 opaque. Clear pixels carry the same
                    // colour as opaque ones, so one drawn by mistake would be noticed.
                    const uint32_t pixel = (i % 2 == 0 ? 0xFF000000u : 0x00000000u) | 0x102030u;
                    std::memcpy(&blit.sourcePixels[4 * i], &pixel, 4);
                }
                ASSERT_TRUE(blit.request.SelectRowFunction(destinationFormat));
                ASSERT_TRUE(blit.request.Execute());
                const int32_t bpp = destinationFormat == 1 ? 4 : 3;
                for (int32_t i = 0; i < 9; ++i) {
                    const uint8_t* d = &blit.destinationPixels[bpp * i];
                    if (i % 2 == 0) {
                        EXPECT_EQ(d[0], 0xEE) << "clear pixel " << i << " drawn";
                    } else {
                        EXPECT_EQ(d[0], 0x30) << "opaque pixel " << i << " not drawn";
                    }
                    if (bpp == 4) {
                        // Tells a skipped pixel, whose fourth byte stays 0xEE, from an opaque one,
                        // which is stored with transparency 0.
                        EXPECT_EQ(d[3], i % 2 == 0 ? 0xEE : 0x00);
                    }
                }
            }
        }
    }
}

TEST(UUBlitRoutines, IndexZeroIsTestedBeforeTheRemap)
{
    std::vector<uint8_t> remap(256);
    // Sends index 0 to 255 and index 1 to 254. If the remap came before the test for zero, the
    // clear pixels at 0 and 2 would be drawn.
    for (int32_t i = 0; i < 256; ++i)
        remap[i] = static_cast<uint8_t>(255 - i);
    std::vector<uint32_t> palette(256, 0x00445566u);
    for (int32_t destinationFormat : {0, 1, 2}) {
        RowBlit blit(UUImageFormat8Bit, 1, destinationFormat, 4);
        blit.sourcePixels = {0, 1, 0, 2};
        // Assigning to a vector invalidates pointers into it, so the address the bitmap took in
        // the constructor has to be renewed.
        blit.source.pixels = blit.sourcePixels.data();
        blit.request.remap = remap.data();
        blit.request.palette = palette.data();
        ASSERT_TRUE(blit.request.SelectRowFunction(destinationFormat));
        ASSERT_TRUE(blit.request.Execute());
        const int32_t bpp = UUBytesPerPixel(destinationFormat);
        EXPECT_EQ(blit.destinationPixels[0], 0xEE);
        EXPECT_EQ(blit.destinationPixels[2 * bpp], 0xEE);
        // An 8-bit destination shows the remapped index itself, 255 - 1 = 254; the others show the
        // low byte of the palette colour, 0x66.
        EXPECT_EQ(blit.destinationPixels[bpp], destinationFormat == 0 ? 254 : 0x66);
    }
}

TEST(UUBlitRoutines, MirroredRowReadsBackwards)
{
    RowBlit blit(UUImageFormat32Bit, 0, UUImageFormat32Bit, 4);
    for (int32_t i = 0; i < 16; ++i)
        blit.sourcePixels[4 * i] = static_cast<uint8_t>(i);
    // Starting from column 10 the row reads columns 10, 9, 8, 7, and the first byte of each source
    // pixel holds its column number.
    blit.request.stepX = -0x10000;
    blit.request.sourceX = 10 << 16;
    ASSERT_TRUE(blit.request.SelectRowFunction(UUImageFormat32Bit));
    ASSERT_TRUE(blit.request.Execute());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(blit.destinationPixels[4 * i], 10 - i);
}

TEST(UUBlitRoutines, HalfStepRepeatsEverySourcePixelTwice)
{
    RowBlit blit(UUImageFormat8Bit, 0, UUImageFormat8Bit, 8);
    for (int32_t i = 0; i < 32; ++i)
        blit.sourcePixels[i] = static_cast<uint8_t>(i + 1);
    // The positions 0, 0.5, 1, 1.5 fall in columns 0, 0, 1, 1, whose values are 1, 1, 2, 2.
    blit.request.stepX = 0x8000;
    ASSERT_TRUE(blit.request.SelectRowFunction(UUImageFormat8Bit));
    ASSERT_TRUE(blit.request.Execute());
    const std::vector<uint8_t> row(blit.destinationPixels.begin(), blit.destinationPixels.begin() + 8);
    EXPECT_EQ(row, (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(UUBlitRoutines, CombinationsWithoutARoutineDrawNothing)
{
    std::vector<uint32_t> palette(256, 0x11223344u);
    std::vector<uint8_t> remap(256, 3);
    struct Case {
        int32_t sourceFormat, sub, destinationFormat;
        bool remap, palette;
    };
    const Case cases[] = {
        {UUImageFormat32Bit, 0, UUImageFormat8Bit, false, true},
        {UUImageFormat24Bit, 0, UUImageFormat8Bit, false, true},
        {UUImageFormat24Bit, 0, UUImageFormat8Bit, true, true},
        {UUImageFormat24Bit, 1, UUImageFormat32Bit, false, true},   // invalid source
        {UUImageFormat8Bit, 2, UUImageFormat8Bit, false, true},
        {UUImageFormat8Bit, 2, UUImageFormat8Bit, true, true},
        {UUImageFormat8Bit, 0, UUImageFormat32Bit, false, false},   // no palette
        {UUImageFormat8Bit, 2, UUImageFormat24Bit, true, false},
        {UUImageFormat32Bit, 0, 3, false, true},
        {UUImageFormat32Bit, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        // Formats 3 and -1 are given to SelectRowFunction only; the bitmap itself gets a valid
        // format.
        RowBlit blit(c.sourceFormat, c.sub, c.destinationFormat == 0 ? 0 : 1, 4);
        blit.request.palette = c.palette ? palette.data() : nullptr;
        blit.request.remap = c.remap ? remap.data() : nullptr;
        EXPECT_FALSE(blit.request.SelectRowFunction(c.destinationFormat))
            << c.sourceFormat << " " << c.sub << " " << c.destinationFormat;
        // A failed choice must leave no routine behind, and Execute must then refuse as well.
        EXPECT_EQ(blit.request.rowRoutine, nullptr);
        EXPECT_FALSE(blit.request.Execute());
        EXPECT_EQ(blit.destinationPixels, std::vector<uint8_t>(64, 0xEE));
    }
}

TEST(UUBlitRequest, RefusesRequestsThatLeaveTheSourceOrTheDestination)
{
    // Each case breaks one limit. From column 5 four pixels end at column 8, one too far; mirrored
    // from 2 they read 2, 1, 0, -1; a step of 2 reads 2, 4, 6, 8; a step of -0.5 from 1 ends at
    // -0.5, which is column -1. A start of -1 lies just below 0 and must count as column -1, not
    // be rounded to 0.
    struct Case {
        const char* what;
        int32_t sourceX, sourceY, stepX, stepY, rowWidth, destinationFormat;
    };
    // The source is 8 x 4 pixels; the destination 4 x 2.
    const Case cases[] = {
        {"past the right edge", 5 << 16, 0, 0x10000, 0x10000, 4, 1},
        {"left of the left edge", -(1 << 16), 0, 0x10000, 0x10000, 4, 1},
        {"fraction below 0", -1, 0, 0x10000, 0x10000, 4, 1},
        {"mirrored past the left edge", 2 << 16, 0, -0x10000, 0x10000, 4, 1},
        {"scaled past the right edge", 2 << 16, 0, 0x20000, 0x10000, 4, 1},
        {"scaled backwards past the left edge", 1 << 16, 0, -0x8000, 0x10000, 4, 1},
        {"below the bottom", 0, 3 << 16, 0x10000, 0x10000, 4, 1},
        {"rows scaled past the bottom", 0, 1 << 16, 0x10000, 0x30000, 4, 1},
        {"rows going up past the top", 0, 0, 0x10000, -0x10000, 4, 1},
        {"row wider than the destination", 0, 0, 0x10000, 0x10000, 5, 1},
        {"empty row", 0, 0, 0x10000, 0x10000, 0, 1},
        {"destination of another format", 0, 0, 0x10000, 0x10000, 4, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> sourcePixels(8 * 4 * 4, 0x11);
        std::vector<uint8_t> destinationPixels(4 * 2 * 4, 0xEE);
        const UUBitmap source(UUBoxBase(0, 0, 8, 4), UUImageFormat32Bit, 0, sourcePixels.data(), 32);
        TestRequest request;
        request.source = &source;
        request.destination = UUBitmap(UUBoxBase(0, 0, 4, 2), UUImageFormat32Bit, 0, destinationPixels.data(), 16);
        request.sourceX = c.sourceX;
        request.sourceY = c.sourceY;
        request.stepX = c.stepX;
        request.stepY = c.stepY;
        request.rowWidth = static_cast<int16_t>(c.rowWidth);
        // The choice looks at the combination and not at the ranges, so it succeeds even here; it
        // is Execute that has to refuse.
        ASSERT_TRUE(request.SelectRowFunction(c.destinationFormat)) << c.what;
        EXPECT_FALSE(request.Execute()) << c.what;
        EXPECT_EQ(destinationPixels, std::vector<uint8_t>(32, 0xEE)) << c.what;
    }
}

// A routine kept from SelectRowFunction runs only on the combination it was
// chosen for: a 1:1 copy run as a mirrored row would read past the source's
// right edge, a remap routine without its table would read through null.
TEST(UUBlitRequest, ChangesAfterTheChoiceAreRefused)
{
    std::vector<uint32_t> palette(256, 0x00445566u);
    std::vector<uint8_t> remap(256, 9);
    struct Case {
        const char* what;
        int32_t sourceFormat, sub, destinationFormat;
        bool remapAtChoice;
        void (*change)(TestRequest&, UUBitmap& source, const uint8_t* remapTable);
    };
    const Case cases[] = {
        {"1:1 run mirrored", UUImageFormat32Bit, 0, UUImageFormat32Bit, false,
         [](TestRequest& r, UUBitmap&, const uint8_t*) {
             // Column 15 is the last of the 16-pixel source, so the mirrored row would fit. The
             // refusal can therefore only come from the changed step, not from the source's
             // limits.
             r.stepX = -0x10000;
             r.sourceX = 15 << 16;
         }},
        {"mirrored run scaled", UUImageFormat8Bit, 0, UUImageFormat8Bit, false,
         [](TestRequest& r, UUBitmap&, const uint8_t*) { r.stepX = 0x8000; }},
        {"remap table removed", UUImageFormat8Bit, 1, UUImageFormat32Bit, true,
         [](TestRequest& r, UUBitmap&, const uint8_t*) { r.remap = nullptr; }},
        {"remap table added", UUImageFormat8Bit, 0, UUImageFormat8Bit, false,
         [](TestRequest& r, UUBitmap&, const uint8_t* table) { r.remap = table; }},
        {"palette removed", UUImageFormat8Bit, 0, UUImageFormat24Bit, false,
         [](TestRequest& r, UUBitmap&, const uint8_t*) { r.palette = nullptr; }},
        {"source of another format", UUImageFormat8Bit, 0, UUImageFormat32Bit, false,
         [](TestRequest&, UUBitmap& source, const uint8_t*) {
             source = UUBitmap(source.box, UUImageFormat32Bit, 0, source.pixels, 0);
         }},
        {"source of another sub-format", UUImageFormat32Bit, 0, UUImageFormat32Bit, false,
         [](TestRequest&, UUBitmap& source, const uint8_t*) { source.subFormat = 2; }},
    };
    for (const Case& c : cases) {
        RowBlit blit(c.sourceFormat, c.sub, c.destinationFormat, 4);
        blit.request.palette = palette.data();
        blit.request.remap = c.remapAtChoice ? remap.data() : nullptr;
        // The start is chosen by the case's text: a name beginning with "mirrored" selects a
        // mirrored row reading columns 3 down to 0. Rewording that name would change what the case
        // tests.
        if (std::strncmp(c.what, "mirrored", 8) == 0) {
            blit.request.stepX = -0x10000;
            blit.request.sourceX = 3 << 16;
        }
        ASSERT_TRUE(blit.request.SelectRowFunction(c.destinationFormat)) << c.what;
        // Changes the request between choice and drawing, while rowRoutine still holds the routine
        // picked for the old combination.
        c.change(blit.request, blit.source, remap.data());
        EXPECT_FALSE(blit.request.Execute()) << c.what;
        EXPECT_EQ(blit.destinationPixels, std::vector<uint8_t>(64, 0xEE)) << c.what;
    }
}

TEST(UUBlitRequest, RequestAtTheSourceEdgesIsDrawn)
{
    std::vector<uint8_t> sourcePixels(8 * 4 * 4);
    for (std::size_t i = 0; i < sourcePixels.size(); ++i)
        sourcePixels[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> destinationPixels(4 * 2 * 4, 0xEE);
    // The box starts at (3, 3) to show that source positions count from its corner: column 4 below
    // is the fifth pixel of the row, not the second.
    const UUBitmap source(UUBoxBase(3, 3, 11, 7), UUImageFormat32Bit, 0, sourcePixels.data(), 32);
    TestRequest request;
    request.source = &source;
    request.destination = UUBitmap(UUBoxBase(0, 0, 4, 2), UUImageFormat32Bit, 0, destinationPixels.data(), 16);
    // The largest fraction puts the last pixel just short of 8, still in column 7. A check that
    // rounded up would refuse this row.
    request.sourceX = (4 << 16) | 0xFFFF;
    request.sourceY = 2 << 16;
    request.rowWidth = 4;
    ASSERT_TRUE(request.SelectRowFunction(UUImageFormat32Bit));
    ASSERT_TRUE(request.Execute());
    // Rows 2 and 3, columns 4 to 7 of the source.
    EXPECT_EQ(destinationPixels[0], 2 * 32 + 16);
    EXPECT_EQ(destinationPixels[31], 3 * 32 + 31);
}

}  // namespace

namespace {

TEST(UUBlitRequest, SourceSpanOfEachStep)
{
    struct Case {
        int32_t sourceX, sourceY, stepX, stepY;
        // The right and bottom edges are exclusive: columns 2 to 5 and rows 1 to 3 give {2, 1, 6,
        // 4}. With a negative step the left or top edge comes from the last pixel or row, and the
        // opposite edge from the first.
        UUBoxBase span;
    };
    // Destination 4 x 3 pixels.
    const Case cases[] = {
        {2 << 16, 1 << 16, 0x10000, 0x10000, {2, 1, 6, 4}},
        {5 << 16, 0, -0x10000, 0x10000, {2, 0, 6, 3}},
        {(1 << 16) | 0x8000, 0, 0x8000, 0x20000, {1, 0, 4, 5}},  // columns 1, 2, 2, 3; rows 0, 2, 4
        {(6 << 16) | 0x4000, 2 << 16, -0x8000, -0x10000, {4, 0, 7, 3}},  // columns 6, 5, 5, 4
    };
    for (const Case& c : cases) {
        blitfixture::TestRequest request;
        uint8_t pixels[64] = {};
        request.destination = UUBitmap(UUBoxBase(0, 0, 4, 3), UUImageFormat32Bit, 0, pixels, 16);
        request.rowWidth = 4;
        request.sourceX = c.sourceX;
        request.sourceY = c.sourceY;
        request.stepX = c.stepX;
        request.stepY = c.stepY;
        UUBoxBase span;
        // No source is set in this test; the span follows from the destination's size, the start
        // and the steps.
        ASSERT_TRUE(request.GetSourceSpan(span));
        EXPECT_EQ(span, c.span) << c.sourceX << " " << c.stepX;
        // A source exactly as large as the span's far corner is enough, and one column less is too
        // small, which pins the limit from both sides.
        EXPECT_TRUE(request.SourceFits(c.span.right, c.span.bottom));
        EXPECT_FALSE(request.SourceFits(c.span.right - 1, c.span.bottom));
    }
}

}  // namespace
