// Picture collections: the transparency of single pixels (the input of every
// picture hit test) and the picture operations of a resource reference.
#include <gtest/gtest.h>

#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

struct AlphaCase {
    const char* name;
    bool indexed;
    int32_t mode;
    bool encoded;
    bool everyPixel; // encoded with index 0 and clear pixels copied
    uint32_t pixel;
    int32_t expected;
};

// Palette entry i has the transparency i + 1 (mod 256).
uint32_t AlphaFlags(uint32_t i)
{
    return (i + 1) & 0xFF;
}

class PixelAlpha : public ::testing::TestWithParam<AlphaCase> {};

} // namespace

TEST_P(PixelAlpha, ReadsAsTheModeSays)
{
    const AlphaCase c = GetParam();
    PictureFileWriter writer;
    TestPicture p;
    p.width = 3;
    p.height = 2;
    p.indexed = c.indexed;
    p.mode = c.mode;
    p.encoded = c.encoded;
    p.encodeEveryPixel = c.everyPixel;
    p.paletteKind = c.indexed ? 1 : 0;
    p.ownPalette = TestPalette(&AlphaFlags);
    // The pixel under test at (2, 1); its neighbours opaque and drawn.
    p.pixels = {7, 7, 7, 7, 7, c.pixel};
    if (!c.indexed)
        p.pixels = {0x10, 0x10, 0x10, 0x10, 0x10, c.pixel};
    writer.AddPicture(p);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    EXPECT_EQ(loader->GetPixelAlpha(0, {2, 1}), c.expected);
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    // Outside the picture every pixel is clear.
    for (UUPointBase outside : {UUPointBase(-1, 0), UUPointBase(3, 0), UUPointBase(0, 2), UUPointBase(0, -1)})
        EXPECT_EQ(loader->GetPixelAlpha(0, outside), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PixelAlpha,
    ::testing::Values(AlphaCase{"mode0_index0_opaque", true, 0, false, false, 0, 0},
                      AlphaCase{"mode0_32bit_clear_word_opaque", false, 0, false, false, 0xFF000000u, 0},
                      AlphaCase{"mode1_index0_clear", true, 1, false, false, 0, 255},
                      AlphaCase{"mode1_index9_opaque", true, 1, false, false, 9, 0},
                      AlphaCase{"mode2_index0_clear", true, 2, false, false, 0, 255},
                      AlphaCase{"mode2_index9_palette", true, 2, false, false, 9, 10},
                      AlphaCase{"mode3_reads_as_mode2", true, 3, false, false, 126, 127},
                      AlphaCase{"mode1_32bit_fourth_byte", false, 1, false, false, 0x80ABCDEFu, 0x80},
                      AlphaCase{"mode2_32bit_fourth_byte", false, 2, false, false, 0x7F000000u, 0x7F},
                      AlphaCase{"encoded_mode1_skipped_index0", true, 1, true, false, 0, 255},
                      AlphaCase{"encoded_mode1_drawn_index0", true, 1, true, true, 0, 255},
                      AlphaCase{"encoded_mode1_index9", true, 1, true, false, 9, 0},
                      AlphaCase{"encoded_mode2_drawn_index0_palette", true, 2, true, true, 0, 1},
                      AlphaCase{"encoded_mode2_index200", true, 2, true, false, 200, 201},
                      AlphaCase{"encoded_32bit_skipped", false, 1, true, false, 0xFF000000u, 255},
                      AlphaCase{"encoded_32bit_drawn_clear", false, 1, true, true, 0xFF000000u, 255},
                      AlphaCase{"encoded_32bit_drawn", false, 2, true, false, 0x30000000u, 0x30}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(PixelAlphaFailures, APictureThatCannotBeLoadedReadsClear)
{
    PictureFileWriter writer;
    TestPicture p = MakePicture(4, 4, false, 1);
    p.packed = true;
    // A packed block that unpacks to fewer bytes than the table says.
    p.rawUnpackedSize = 4 * 4 * 4 + 8;
    writer.AddPicture(p);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    EXPECT_EQ(loader->GetPixelAlpha(0, {0, 0}), 255);
    EXPECT_FALSE(loader->GetCache().IsLoaded(0));
    EXPECT_EQ(loader->GetPixelAlpha(5, {0, 0}), 255);
}

// The picture operations of a resource reference.
TEST(PictureReference, OperationsReachThePictureOfTheReference)
{
    SinglePicture single(MakePicture(5, 4, false, 1));
    const MMResourceReference& r = single.reference;
    EXPECT_EQ(r.GetSize(), UUDeltaBase(5, 4));
    EXPECT_EQ(r.GetTransparencyMode(), MMTransparencyMode::kSkipClear);
    // Pixel (1, 0) is the second pixel: transparency 0x40.
    EXPECT_EQ(r.GetPixelAlpha({1, 0}), 0x40);
    EXPECT_EQ(r.GetPixelAlpha({-1, 0}), 255);

    UUBitmap bitmap;
    const uint32_t* palette = nullptr;
    ASSERT_TRUE(r.LockBitmap(bitmap, &palette));
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 4);
    r.UnlockPicture();
    MMEncodedImage image;
    EXPECT_FALSE(r.LockEncodedImage(image, &palette)); // a plain picture

    const MMResourceReference empty;
    EXPECT_EQ(empty.GetSize(), UUDeltaBase(0, 0));
    EXPECT_FALSE(empty.LockBitmap(bitmap, &palette));
    empty.UnlockPicture();
}
