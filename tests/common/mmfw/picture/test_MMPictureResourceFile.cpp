// Picture files through the writer and the loader: every flag combination in
// both byte orders, the header tables, the palettes and the pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

struct Combination {
    bool indexed;
    int32_t mode;
    bool encoded;
    bool packed;
    uint8_t paletteKind; // 0 none, 1 own, 3 the second shared palette
    bool bigEndian;
};

std::string Name(const Combination& c)
{
    return std::string(c.indexed ? "8bit" : "32bit") + "_mode" + std::to_string(c.mode) +
           (c.encoded ? "_encoded" : "_plain") + (c.packed ? "_packed" : "_stored") + "_palette" +
           std::to_string(c.paletteKind) + (c.bigEndian ? "_MM" : "_II");
}

std::vector<Combination> AllCombinations()
{
    std::vector<Combination> all;
    for (bool indexed : {true, false})
        for (int32_t mode = 0; mode < 4; ++mode)
            for (bool encoded : {false, true})
                for (bool packed : {false, true})
                    for (uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{3}})
                        for (bool big : {false, true})
                            all.push_back({indexed, mode, encoded, packed, kind, big});
    return all;
}

class PictureRoundTrip : public ::testing::TestWithParam<Combination> {};

// Reads a picture's pixel (x, y) back through the lock its kind offers.
bool ReadBack(MMPictureLoader& loader, int32_t index, const TestPicture& p, int32_t x, int32_t y, uint32_t& value,
              bool& drawn)
{
    drawn = true;
    if (loader.IsPlainBitmap(index)) {
        UUBitmap bitmap;
        if (!loader.LockBitmap(index, bitmap, nullptr))
            return false;
        const uint8_t* at = bitmap.PixelAt(x, y);
        value = p.indexed ? at[0] : (uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24);
    } else {
        MMEncodedImage image;
        if (!loader.LockEncodedImage(index, image, nullptr))
            return false;
        const uint8_t* at = nullptr;
        drawn = image.GetPixel(x, y, &at);
        if (drawn)
            value = p.indexed ? at[0] : (uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24);
    }
    loader.Unlock(index);
    return true;
}

} // namespace

TEST_P(PictureRoundTrip, TablesPalettesAndPixelsSurvive)
{
    const Combination c = GetParam();
    PictureFileWriter writer(c.bigEndian, 3);
    writer.AddSharedPalette(TestPalette([](uint32_t i) { return i ^ 0x55u; }));
    const std::vector<uint32_t> shared = TestPalette([](uint32_t i) { return 255 - i; });
    writer.AddSharedPalette(shared);
    TestPicture p = MakePicture(7, 5, c.indexed, c.mode);
    p.encoded = c.encoded;
    p.packed = c.packed;
    p.paletteKind = c.paletteKind;
    const std::vector<uint32_t> own = TestPalette([](uint32_t i) { return i; });
    if (c.paletteKind == 1)
        p.ownPalette = own;
    writer.AddPicture(p);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);

    EXPECT_EQ(loader->GetFileNumber(), 3);
    EXPECT_EQ(loader->GetPictureCount(), 1);
    EXPECT_EQ(loader->GetSize(0), UUDeltaBase(7, 5));
    EXPECT_EQ(loader->GetTransparencyMode(0), c.mode == 3 ? 2 : c.mode);
    EXPECT_EQ(loader->GetBitsPerPixel(0), c.indexed ? 8 : 32);
    EXPECT_EQ(loader->IsPlainBitmap(0), !c.encoded);
    EXPECT_EQ(loader->GetFile().GetPaletteKind(0), c.paletteKind >= 2 ? 2 : c.paletteKind);

    const bool loadable = !(c.indexed && c.paletteKind == 0 && (c.mode >= 2));
    const uint32_t* palette = reinterpret_cast<const uint32_t*>(1);
    bool locked;
    if (c.encoded) {
        MMEncodedImage image;
        locked = loader->LockEncodedImage(0, image, &palette);
        if (locked) {
            EXPECT_TRUE(image.IsValid());
            EXPECT_EQ(image.box, UUBoxBase(0, 0, 7, 5));
            EXPECT_EQ(image.subFormat, c.mode == 3 ? 2 : c.mode);
        }
    } else {
        UUBitmap bitmap;
        locked = loader->LockBitmap(0, bitmap, &palette);
        if (locked) {
            EXPECT_TRUE(bitmap.IsValid());
            EXPECT_EQ(bitmap.stride, c.indexed ? 8 : 28);
            EXPECT_EQ(bitmap.format, c.indexed ? 0 : 1);
        }
    }
    ASSERT_EQ(locked, loadable);
    if (!locked)
        return;
    loader->Unlock(0);
    if (c.paletteKind == 0)
        EXPECT_EQ(palette, nullptr);
    else
        EXPECT_EQ(std::memcmp(palette, (c.paletteKind == 1 ? own : shared).data(), 1024), 0);

    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            uint32_t value = 0;
            bool drawn = false;
            ASSERT_TRUE(ReadBack(*loader.loader, 0, p, x, y, value, drawn));
            const uint32_t expected = p.pixels[static_cast<std::size_t>(y * 7 + x)];
            const bool clear = c.indexed ? expected == 0 : (expected >> 24) == 0xFF;
            if (c.encoded && clear) {
                EXPECT_FALSE(drawn) << x << "," << y;
            } else {
                EXPECT_TRUE(drawn) << x << "," << y;
                EXPECT_EQ(value, expected) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
}

INSTANTIATE_TEST_SUITE_P(EveryFlagCombination, PictureRoundTrip, ::testing::ValuesIn(AllCombinations()),
                         [](const auto& testInfo) { return Name(testInfo.param); });

TEST(PictureFile, ToolBytesAreReadOnlyWhenNamesAreWanted)
{
    PictureFileWriter writer;
    TestPicture p = MakePicture(2, 2, true, 0);
    p.toolByte = 0x5A;
    writer.AddPicture(p);
    p.toolByte = 0xA5;
    writer.AddPicture(p);
    const auto bytes = writer.Build();
    LoaderHolder plain(bytes);
    ASSERT_NE(plain.loader, nullptr);
    EXPECT_EQ(plain->GetFile().GetToolByte(1), 0);
    LoaderHolder named(bytes, kMMPictureOpenWantsNames);
    ASSERT_NE(named.loader, nullptr);
    EXPECT_EQ(named->GetFile().GetToolByte(0), 0x5A);
    EXPECT_EQ(named->GetFile().GetToolByte(1), 0xA5);
    // Both read the rest of the tables alike.
    EXPECT_EQ(named->GetSize(1), plain->GetSize(1));
}

TEST(PictureFile, StoredPictureUsesTheSubfileSizeAsItsBlock)
{
    PictureFileWriter writer;
    writer.AddPicture(MakePicture(5, 3, true, 1));
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    EXPECT_EQ(loader->GetFile().GetUnpackedSize(0), 0u);
    ASSERT_TRUE(loader->Preload(0));
    EXPECT_EQ(loader->GetCache().GetSize(0), loader->GetFile().GetSubfileSize(0));
    EXPECT_EQ(loader->GetCache().GetSize(0), 3u * 8u);
}

TEST(PictureFile, BigEndianPlainPicturesAreSwappedOnceAndEightBitOnesNotAtAll)
{
    for (bool indexed : {false, true}) {
        PictureFileWriter writer(true);
        TestPicture p = MakePicture(3, 2, indexed, 0);
        writer.AddPicture(p);
        LoaderHolder loader(writer.Build());
        ASSERT_NE(loader.loader, nullptr);
        // Locking twice must not swap again.
        for (int32_t pass = 0; pass < 2; ++pass) {
            UUBitmap bitmap;
            ASSERT_TRUE(loader->LockBitmap(0, bitmap, nullptr));
            if (indexed) {
                EXPECT_EQ(bitmap.PixelAt(1, 1)[0], p.pixels[4]);
            } else {
                uint32_t v;
                std::memcpy(&v, bitmap.PixelAt(1, 1), 4);
                EXPECT_EQ(v, p.pixels[4]);
            }
            loader->Unlock(0);
        }
    }
}

TEST(PictureFile, PicturesAreRegisteredByFileNumberAndNamedByID)
{
    PictureFileWriter writer(false, 9);
    writer.AddPicture(MakePicture(2, 2, true, 0));
    writer.AddPicture(MakePicture(4, 1, false, 0));
    MMResourceReference reference;
    {
        LoaderHolder loader(writer.Build());
        ASSERT_NE(loader.loader, nullptr);
        EXPECT_EQ(MMPictureRegistry.Find(9), loader.loader);
        reference.SetPicture(MMMakeResourceID(9, 1));
        EXPECT_EQ(reference.GetPictureID(), MMMakeResourceID(9, 1));
        EXPECT_EQ(MMGetPictureSize(reference), UUDeltaBase(4, 1));
        EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 1);
        EXPECT_TRUE(loader->GetCache().IsReferenced(1));
        MMAddPictureReference(MMMakeResourceID(9, 1));
        EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 2);
        MMRemovePictureReference(MMMakeResourceID(9, 1));
        reference.Clear();
        EXPECT_FALSE(loader->GetCache().IsReferenced(1));
    }
    EXPECT_EQ(MMPictureRegistry.Find(9), nullptr);
    // An unregistered file number leaves the reference empty and it fails
    // every operation cleanly.
    reference.SetPicture(MMMakeResourceID(9, 0));
    EXPECT_TRUE(reference.IsEmpty());
    EXPECT_EQ(MMGetPictureSize(reference), UUDeltaBase());
    EXPECT_EQ(MMGetPicturePixelAlpha(reference, {0, 0}), 255);
    UUBitmap bitmap;
    EXPECT_FALSE(MMLockPictureBitmap(reference, bitmap, nullptr));
}

TEST(PictureFile, LoadAllReferencedUnpacksThroughOneScratchAndLoadsOnlyReferencedPictures)
{
    PictureFileWriter writer(false, 12);
    for (int32_t i = 0; i < 3; ++i) {
        TestPicture p = MakePicture(static_cast<int16_t>(20 + i), 10, i != 1, 1);
        p.packed = true;
        writer.AddPicture(p);
    }
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    EXPECT_GE(loader->GetScratchSize(), loader->GetLargestUnpackedSize());
    MMResourceReference a;
    MMResourceReference b;
    a.SetPicture(MMMakeResourceID(12, 0));
    b.SetPicture(MMMakeResourceID(12, 2));
    EXPECT_TRUE(MMResourceCollection::LoadAllReferenced());
    EXPECT_FALSE(MMPictureLoader::HasScratch());
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
    EXPECT_FALSE(loader->GetCache().IsLoaded(1));
    EXPECT_TRUE(loader->GetCache().IsLoaded(2));
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    EXPECT_EQ(MMGetPicturePixelAlpha(b, {1, 0}), 0);
    b.Clear();
    MMResourceCollection::FreeAllUnreferenced();
    EXPECT_FALSE(loader->GetCache().IsLoaded(2));
    EXPECT_TRUE(loader->GetCache().IsLoaded(0));
}

TEST(PictureFile, PurgedPictureIsReadAgainWhenLocked)
{
    PictureFileWriter writer;
    TestPicture p = MakePicture(6, 6, false, 0);
    p.packed = true;
    writer.AddPicture(p);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    ASSERT_TRUE(loader->Preload(0));
    loader->Purge(0);
    EXPECT_FALSE(loader->GetCache().IsLoaded(0));
    UUBitmap bitmap;
    ASSERT_TRUE(loader->LockBitmap(0, bitmap, nullptr));
    uint32_t v;
    std::memcpy(&v, bitmap.PixelAt(5, 5), 4);
    EXPECT_EQ(v, p.pixels[35]);
    loader->Unlock(0);
    EXPECT_FALSE(loader->GetCache().WasPurged(0));
}

TEST(PictureFile, LockOfTheWrongKindFails)
{
    PictureFileWriter writer;
    writer.AddPicture(MakePicture(2, 2, true, 1));
    TestPicture e = MakePicture(2, 2, true, 1);
    e.encoded = true;
    writer.AddPicture(e);
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    MMEncodedImage image;
    UUBitmap bitmap;
    EXPECT_FALSE(loader->LockEncodedImage(0, image, nullptr));
    EXPECT_FALSE(loader->LockBitmap(1, bitmap, nullptr));
    EXPECT_FALSE(loader->LockBitmap(2, bitmap, nullptr));
    EXPECT_FALSE(loader->LockBitmap(-1, bitmap, nullptr));
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    EXPECT_FALSE(loader->GetCache().IsLocked(1));
}
