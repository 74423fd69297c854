// Picture collections: the transparency of single pixels (the input of every
// picture hit test) and the picture operations of a resource reference.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/uu/UUByteOrder.h"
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

namespace {

// Counts the blocks asked of the default allocator, where the picture
// cache's blocks come from, and keeps the largest, while a scope is open.
// The allocator itself lives for the whole run: blocks made through it may
// be freed after the scope.
class CountingAllocator : public ALAllocator {
public:
    void* Allocate(std::size_t size, const ALAllocationSite& site) override
    {
        ++count;
        if (size > largest)
            largest = size;
        return ALAllocator::Allocate(size, site);
    }
    std::size_t largest = 0;
    int32_t count = 0;
};

class CountedAllocations {
public:
    CountedAllocations() : previous_(ALDefaultAllocator)
    {
        Allocator().largest = 0;
        Allocator().count = 0;
        ALDefaultAllocator = &Allocator();
    }
    ~CountedAllocations() { ALDefaultAllocator = previous_; }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;

    static CountingAllocator& Allocator()
    {
        static CountingAllocator* allocator = new CountingAllocator;
        return *allocator;
    }
    int32_t Count() const { return Allocator().count; }
    std::size_t Largest() const { return Allocator().largest; }

private:
    ALAllocator* previous_;
};

std::vector<uint8_t> Fixture(const std::string& name)
{
    const std::string file = __FILE__;
    std::ifstream in(file.substr(0, file.find_last_of('/')) + "/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every way of loading picture 0 of a loader.
void LoadEveryWay(MMPictureLoader& loader)
{
    UUBitmap bitmap;
    MMEncodedImage image;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(loader.LockBitmap(0, bitmap, nullptr));
        EXPECT_FALSE(loader.LockEncodedImage(0, image, nullptr));
        EXPECT_FALSE(loader.Preload(0));
        // (An opaque picture reads as opaque without a lock.)
        const bool opaque = loader.GetTransparencyMode(0) == MMTransparencyMode::kOpaque;
        EXPECT_EQ(loader.GetPixelAlpha(0, {1, 1}), opaque ? 0 : 255);
    }
    MMResourceReference reference = PictureReference(loader.GetFileNumber(), 0);
    MMResourceCollection::LoadAllReferenced();
    EXPECT_FALSE(loader.GetCache().IsLoaded(0));
}

} // namespace

// Tiny damaged files (about a hundred bytes) whose picture claims a huge
// unpacked size: an encoded image larger than its 16-bit offsets can reach,
// packed bytes that LZO1X could never expand that far, plain rows that do
// not match the picture's size. Each is refused before anything is sized.
TEST(PictureLimits, HugeClaimsOfTinyFilesAreRefusedBeforeAnythingIsSized)
{
    for (const char* name : {"huge-claim-encoded.mmp", "huge-claim-packed.mmp", "plain-size-mismatch.mmp"}) {
        const std::vector<uint8_t> bytes = Fixture(name);
        ASSERT_GT(bytes.size(), 0u) << name;
        EXPECT_LT(bytes.size(), 200u) << name;
        LoaderHolder loader(bytes);
        ASSERT_NE(loader.loader, nullptr) << name;
        EXPECT_GE(loader->GetFile().GetUnpackedSize(0), 1u << 28) << name;
        // Nor is the scratch of a load of everything referenced.
        EXPECT_LT(loader->GetScratchSize(), 1u << 16) << name;
        CountedAllocations counted;
        LoadEveryWay(*loader.loader);
        EXPECT_LT(counted.Largest(), std::size_t{1} << 16) << name;
    }
}

// Pictures of the largest sizes their formats allow still load.
TEST(PictureLimits, PicturesAtTheLimitsLoad)
{
    // An encoded image that nearly fills its 16-bit offsets (255 x 251, every
    // pixel copied: 65513 bytes), with its own palette in front.
    TestPicture encoded = MakePicture(255, 251, true, 1);
    encoded.encoded = true;
    encoded.encodeEveryPixel = true;
    encoded.paletteKind = 1;
    encoded.ownPalette = TestPalette();
    encoded.packed = true;
    // Plain rows of zeros pack to far fewer bytes than they unpack to.
    TestPicture plain;
    plain.width = 640;
    plain.height = 480;
    plain.pixels.assign(640 * 480, 0);
    plain.packed = true;
    PictureFileWriter writer;
    writer.AddPicture(encoded);
    writer.AddPicture(plain);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    EXPECT_LE(loader->GetFile().GetUnpackedSize(0), 65535u + 1024u);
    EXPECT_GT(loader->GetFile().GetUnpackedSize(0), 64000u);
    EXPECT_GT(loader->GetFile().GetUnpackedSize(1), 200u * loader->GetFile().GetSubfileSize(1));
    EXPECT_TRUE(loader->Preload(0));
    EXPECT_TRUE(loader->Preload(1));
}

// A picture whose load failed fails at once from then on, without another
// allocation or read, until its file is opened again.
TEST(PictureLimits, APictureWhoseLoadFailedIsNotLoadedAgain)
{
    PictureFileWriter writer;
    TestPicture p = MakePicture(4, 4, false, 1);
    p.packed = true;
    p.rawSubfile = std::vector<uint8_t>(30, 0xEE);
    writer.AddPicture(p);
    writer.AddPicture(MakePicture(3, 3, true, 0));
    const std::vector<uint8_t> bytes = writer.Build();
    UUBitmap bitmap;
    for (int opening = 0; opening < 2; ++opening) {
        LoaderHolder loader(bytes);
        ASSERT_NE(loader.loader, nullptr);
        CountedAllocations counted;
        EXPECT_FALSE(loader->LockBitmap(0, bitmap, nullptr));
        const int32_t first = counted.Count();
        EXPECT_GT(first, 0);
        LoadEveryWay(*loader.loader);
        EXPECT_EQ(counted.Count(), first);
        // The other picture of the file is not affected.
        EXPECT_TRUE(loader->Preload(1));
    }
}

// An encoded picture's run lists are checked when it first loads; loaded
// again after a purge it comes from the same bytes and is not checked again.
// A file opened anew checks again, and a picture that fails is never
// counted as checked.
TEST(PictureLimits, RunListsAreCheckedOncePerOpening)
{
    PictureFileWriter writer;
    TestPicture good = MakePicture(6, 3, true, 1);
    good.encoded = true;
    good.packed = true;
    writer.AddPicture(good);
    TestPicture bad = MakePicture(6, 3, true, 1);
    bad.encoded = true;
    std::vector<uint8_t> data = PictureFileWriter::EncodedImage(bad, false);
    data[UULoadLittle16(&data[0])] = 7; // a first count past the width
    bad.rawData = data;
    writer.AddPicture(bad);
    const std::vector<uint8_t> bytes = writer.Build();
    for (int opening = 0; opening < 2; ++opening) {
        LoaderHolder loader(bytes);
        ASSERT_NE(loader.loader, nullptr);
        EXPECT_FALSE(loader->IsChecked(0));
        MMEncodedImage image;
        ASSERT_TRUE(loader->LockEncodedImage(0, image, nullptr));
        const std::vector<uint8_t> first(image.data, image.data + image.dataSize);
        loader->Unlock(0);
        EXPECT_TRUE(loader->IsChecked(0));
        loader->Purge(0);
        ASSERT_FALSE(loader->GetCache().IsLoaded(0));
        ASSERT_TRUE(loader->LockEncodedImage(0, image, nullptr));
        EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.dataSize), first);
        EXPECT_TRUE(image.IsValid());
        loader->Unlock(0);
        EXPECT_FALSE(loader->LockEncodedImage(1, image, nullptr));
        EXPECT_FALSE(loader->IsChecked(1));
    }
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
