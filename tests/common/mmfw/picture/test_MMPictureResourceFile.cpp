// Picture files through the writer and the loader: every flag combination in
// both byte orders, the header tables, the palettes and the pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/uu/UUByteOrder.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

// One way of writing a picture, and the parameter of the round-trip test, which writes it, loads
// it and compares its tables, palette and pixels. From paletteKind 2 on, the value picks a shared
// palette by its distance from 2, so 3 means the second one.
struct Combination {
    bool indexed;
    int32_t mode;
    bool encoded;
    bool packed;
    uint8_t paletteKind; // 0 none, 1 own, 3 the second shared palette
    bool bigEndian;
};

// Each field goes into the name, since the test framework refuses two cases with the same name. An
// example is 8bit_mode3_encoded_packed_palette1_MM.
std::string Name(const Combination& c)
{
    return std::string(c.indexed ? "8bit" : "32bit") + "_mode" + std::to_string(c.mode) +
           (c.encoded ? "_encoded" : "_plain") + (c.packed ? "_packed" : "_stored") + "_palette" +
           std::to_string(c.paletteKind) + (c.bigEndian ? "_MM" : "_II");
}

// Gives 2 * 4 * 2 * 2 * 3 * 2 = 192 combinations. 8-bit pictures of mode 2 or 3 without a palette
// are included, and the test expects their lock to fail.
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
    // A plain bitmap has a value at each position, so drawn stays true. An encoded image may hold
    // no pixel there; value is then left as it was and must not be used.
    drawn = true;
    if (loader.IsPlainBitmap(index)) {
        UUBitmap bitmap;
        // A failed lock returns without Unlock, since there is no lock to give back.
        if (!loader.LockBitmap(index, bitmap, nullptr))
            return false;
        const uint8_t* at = bitmap.PixelAt(x, y);
        // Expects the lowest byte first in memory, whichever byte order the file was written in.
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
    // Pairs with whichever of the two locks succeeded above.
    loader.Unlock(index);
    return true;
}

} // namespace

TEST_P(PictureRoundTrip, TablesPalettesAndPixelsSurvive)
{
    const Combination c = GetParam();
    PictureFileWriter writer(c.bigEndian, 3);
    // This first shared palette is a decoy: i ^ 0x55 and 255 - i differ for each index from 0 to
    // 255, so picking the wrong shared palette shows in the comparison.
    writer.AddSharedPalette(TestPalette([](uint32_t i) { return i ^ 0x55u; }));
    const std::vector<uint32_t> shared = TestPalette([](uint32_t i) { return 255 - i; });
    writer.AddSharedPalette(shared);
    // The odd width makes row padding visible: 7 one-byte pixels need a stride of 8, while 7
    // four-byte pixels take exactly 28.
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
    // Mode 3 in the file reads back as mode 2, here and in the subFormat of the encoded image
    // below.
    EXPECT_EQ(loader->GetTransparencyMode(0), static_cast<MMTransparencyMode>(c.mode == 3 ? 2 : c.mode));
    EXPECT_EQ(loader->GetBitsPerPixel(0), c.indexed ? 8 : 32);
    EXPECT_EQ(loader->IsPlainBitmap(0), !c.encoded);
    // Shared palettes all report kind 2, so 3 reads back as 2; whether the right one was picked
    // shows in the memcmp further down.
    EXPECT_EQ(loader->GetFile().GetPaletteKind(0), c.paletteKind >= 2 ? 2 : c.paletteKind);

    // An 8-bit picture of mode 2 or 3 cannot be locked without a palette. A 32-bit one loads with
    // any of the three palette kinds, even in those modes.
    const bool loadable = !(c.indexed && c.paletteKind == 0 && (c.mode >= 2));
    // Starts as a non-null value, so that a null afterwards proves that the lock wrote it.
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
    // Both outcomes can be right: a combination that is not loadable passes by failing its lock,
    // and then there is nothing to unlock or compare.
    ASSERT_EQ(locked, loadable);
    if (!locked)
        return;
    loader->Unlock(0);
    if (c.paletteKind == 0)
        EXPECT_EQ(palette, nullptr);
    else
        EXPECT_EQ(std::memcmp(palette, (c.paletteKind == 1 ? own : shared).data(), 1024), 0);

    // Each of the 35 pixels takes and gives back its own lock, so the IsLocked check at the end
    // would show a missing Unlock.
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            uint32_t value = 0;
            bool drawn = false;
            ASSERT_TRUE(ReadBack(*loader.loader, 0, p, x, y, value, drawn));
            const uint32_t expected = p.pixels[static_cast<std::size_t>(y * 7 + x)];
            // Clear means index 0 in 8-bit pictures and a top byte of 0xFF in 32-bit ones. Encoded
            // images leave such pixels out whatever the mode, while plain bitmaps keep them and
            // must return the exact value.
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
    // The same picture goes in twice with different bytes, so a lookup under the wrong index would
    // show.
    p.toolByte = 0xA5;
    writer.AddPicture(p);
    const auto bytes = writer.Build();
    LoaderHolder plain(bytes);
    ASSERT_NE(plain.loader, nullptr);
    // Without the flag the byte reads 0, although the file holds 0xA5 there; both loaders open
    // identical bytes.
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
    // An unpacked size of 0 marks a picture stored without packing, so its block is as long as the
    // subfile: 5 one-byte pixels padded to 8, times 3 rows, is 24 bytes.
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
                // Pixel (1, 1) of a picture 3 wide is index 1 * 3 + 1 = 4. If 8-bit data were
                // swapped as 32-bit words, bytes 1 and 2 of the row would trade places and column
                // 1 would show column 2.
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
    // Declared outside the block so that the same reference can be tried again once the loader is
    // gone.
    MMResourceReference reference;
    {
        LoaderHolder loader(writer.Build());
        ASSERT_NE(loader.loader, nullptr);
        EXPECT_EQ(MMPictureRegistry.Find(9), loader.loader);
        // The ID joins file number 9 and picture index 1, the 4 by 1 picture. Setting it takes one
        // reference, and the add and remove pair moves the count to 2 and back to 1, so Clear
        // drops the last one.
        reference.SetPicture(MMMakeResourceID(9, 1));
        EXPECT_EQ(reference.GetPictureID(), MMMakeResourceID(9, 1));
        EXPECT_EQ(MMGetPictureSize(reference), UUDeltaBase(4, 1));
        EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 1);
        EXPECT_TRUE(loader->GetCache().IsReferenced(1));
        MMAddPictureReference(MMMakeResourceID(9, 1));
        EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 2);
        MMRemovePictureReference(MMMakeResourceID(9, 1));
        // Cleared while the loader still exists, so the cache can be seen to lose the reference.
        reference.Clear();
        EXPECT_FALSE(loader->GetCache().IsReferenced(1));
    }
    EXPECT_EQ(MMPictureRegistry.Find(9), nullptr);
    // An unregistered file number leaves the reference empty and it fails
    // every operation cleanly.
    reference.SetPicture(MMMakeResourceID(9, 0));
    EXPECT_TRUE(reference.IsEmpty());
    EXPECT_EQ(MMGetPictureSize(reference), UUDeltaBase());
    // 255 is the answer when there is no picture to read, the same value a clear pixel has.
    EXPECT_EQ(MMGetPicturePixelAlpha(reference, {0, 0}), 255);
    UUBitmap bitmap;
    EXPECT_FALSE(MMLockPictureBitmap(reference, bitmap, nullptr));
}

TEST(PictureFile, LoadAllReferencedUnpacksThroughOneScratchAndLoadsOnlyReferencedPictures)
{
    PictureFileWriter writer(false, 12);
    // The middle picture is the 32-bit one and unpacks to the most bytes, yet it is the one that
    // gets no reference below.
    for (int32_t i = 0; i < 3; ++i) {
        TestPicture p = MakePicture(static_cast<int16_t>(20 + i), 10, i != 1, 1);
        p.packed = true;
        writer.AddPicture(p);
    }
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);
    // One scratch serves the pictures in turn, so it must hold the largest unpacked block of the
    // file.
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
    // b gives up picture 2 while a still holds picture 0, so the free has to tell the two apart.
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
    // Drops the loaded block, so the lock below has to read and unpack the picture again. The
    // pixel checked is the last one, 5 * 6 + 5 = 35, which shows that the new data reaches its
    // end.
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
    // Picture 0 is plain and picture 1 encoded, so each is asked for the other's form. Index 2 is
    // one past the end and -1 lies before the start. A refused lock must leave no count behind,
    // since callers do not unlock after a false.
    EXPECT_FALSE(loader->LockEncodedImage(0, image, nullptr));
    EXPECT_FALSE(loader->LockBitmap(1, bitmap, nullptr));
    EXPECT_FALSE(loader->LockBitmap(2, bitmap, nullptr));
    EXPECT_FALSE(loader->LockBitmap(-1, bitmap, nullptr));
    EXPECT_FALSE(loader->GetCache().IsLocked(0));
    EXPECT_FALSE(loader->GetCache().IsLocked(1));
}

// Damaged picture files fail cleanly: the open reports the picture error
// code, a damaged picture fails its lock (and reads clear) while the others
// of the file stay usable, and nothing reads outside its data.

namespace {

// Returns the error code left by a failed open, or 0 when the file opens. The last error is
// cleared first, because one left by an earlier open could otherwise be taken for this one's.
int32_t OpenError(const std::vector<uint8_t>& bytes)
{
    MMClearLastResourceError();
    LoaderHolder loader(bytes);
    if (loader.loader != nullptr)
        return 0;
    return MMGetLastResourceError().code;
}

// The two pictures differ so that damage can hit many paths: one is 8-bit, encoded and packed with
// a shared palette, the other a packed plain 32-bit picture. The sweeps below load this file once
// per length and three times per byte, so its size sets their running time.
std::vector<uint8_t> TwoPictureFile()
{
    PictureFileWriter writer;
    writer.AddSharedPalette(TestPalette());
    TestPicture a = MakePicture(9, 4, true, 2);
    a.paletteKind = 2;
    a.encoded = true;
    a.packed = true;
    writer.AddPicture(a);
    TestPicture b = MakePicture(5, 3, false, 1);
    b.packed = true;
    writer.AddPicture(b);
    return writer.Build();
}

// Every way of looking at a picture; none may fail loudly.
void TouchEverything(MMPictureLoader& loader)
{
    // Runs from -1 up to and including the count, which tries one index beyond each end.
    for (int32_t i = -1; i <= loader.GetPictureCount(); ++i) {
        // The result is ignored, as a damaged picture may fail here.
        loader.Preload(i);
        const UUDeltaBase size = loader.GetSize(i);
        // The size may come from a damaged header and be thousands of pixels a side, so the walk
        // stops at 40. It starts at -1 and includes the size itself to ask for pixels just outside
        // the picture.
        for (int32_t y = -1; y <= size.dy && y < 40; ++y)
            for (int32_t x = -1; x <= size.dx && x < 40; ++x)
                loader.GetPixelAlpha(i, {x, y});
        // The range test comes first, so IsLocked is not called for the two indexes outside the
        // file.
        EXPECT_FALSE(i >= 0 && i < loader.GetPictureCount() && loader.GetCache().IsLocked(i));
    }
}

} // namespace

TEST(PictureDamage, WrongVersionIsBadVersionNumber)
{
    PictureFileWriter writer;
    writer.AddPicture(MakePicture(2, 2, true, 0));
    // One writer builds both files, so the version is the single difference and the refusal cannot
    // have another cause.
    writer.SetVersion(11);
    EXPECT_EQ(OpenError(writer.Build()), kMMPictureErrorBase + kMMErrorBadVersionNumber);
    writer.SetVersion(12);
    EXPECT_EQ(OpenError(writer.Build()), 0);
}

TEST(PictureDamage, MissingSharedPalettesAreABadRead)
{
    PictureFileWriter writer;
    writer.AddPicture(MakePicture(2, 2, true, 0));
    writer.AddSharedPalette(TestPalette());
    // More palettes are announced than the file holds.
    writer.SetRawSharedPaletteCount(40);
    // One palette is present against 40 announced, so the open runs out of data and must fail as a
    // whole instead of keeping the palette it found.
    EXPECT_EQ(OpenError(writer.Build()), kMMPictureErrorBase + kMMErrorBadRead);
}

TEST(PictureDamage, EveryCutOfAFileFailsOrLoadsCleanly)
{
    const std::vector<uint8_t> bytes = TwoPictureFile();
    // Tries the lengths from 0 to one byte short of the whole. A cut in the tables can refuse the
    // open, while a cut further back may let the file open and spoil the picture data. Both
    // outcomes are accepted.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        MMClearLastResourceError();
        LoaderHolder loader(part);
        if (loader.loader == nullptr) {
            const int32_t code = MMGetLastResourceError().code;
            // The range check rejects a failed open that set no picture error.
            EXPECT_GE(code, kMMPictureErrorBase) << cut;
            EXPECT_LE(code, kMMPictureErrorBase + kMMErrorBadSeek) << cut;
            continue;
        }
        TouchEverything(*loader.loader);
    }
}

TEST(PictureDamage, EveryCorruptedByteFailsOrLoadsCleanly)
{
    const std::vector<uint8_t> bytes = TwoPictureFile();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
            std::vector<uint8_t> damaged = bytes;
            // An XOR with 0 would change nothing, so that entry flips the lowest bit instead. A
            // byte of 0x0C becomes 0x0D, 0xF3 and 0x8C in turn.
            damaged[at] ^= value == 0 ? 0x01 : value;
            MMClearLastResourceError();
            LoaderHolder loader(damaged);
            if (loader.loader == nullptr) {
                // A refused file names a picture-file error.
                const int32_t code = MMGetLastResourceError().code;
                EXPECT_GE(code, kMMPictureErrorBase) << at;
                EXPECT_LE(code, kMMPictureErrorBase + kMMErrorBadSeek) << at;
                continue;
            }
            TouchEverything(*loader.loader);
        }
    }
}

namespace {

// The damage function changes the picture's description before the writer sees it, so the rest of
// the file is still written normally around the damaged picture.
struct PictureDamageCase {
    const char* name;
    std::function<void(TestPicture&)> damage;
};

class DamagedPicture : public ::testing::TestWithParam<PictureDamageCase> {};

// The encoded image of a 6 x 3 8-bit picture, for damaging by hand.
std::vector<uint8_t> Encoded()
{
    // Size, pixel form and mode must match the picture that the damage test starts from, or the
    // patched tables would describe another image. The image opens with three 16-bit run offsets,
    // one per row, at bytes 0 to 5, followed by four pixel offsets at bytes 6 to 13.
    TestPicture p = MakePicture(6, 3, true, 1);
    return PictureFileWriter::EncodedImage(p, false);
}

// The position counts bytes, not table entries, and both it and the next byte must lie inside the
// vector, since the index is not checked.
void PutU16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t v)
{
    UUStoreLittle16(&bytes[at], v);
}

uint16_t GetU16(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return UULoadLittle16(&bytes[at]);
}

} // namespace

TEST_P(DamagedPicture, FailsItsLockAndLeavesTheOtherPicturesUsable)
{
    PictureFileWriter writer;
    writer.AddSharedPalette(TestPalette());
    writer.AddPicture(MakePicture(4, 4, false, 1));
    // Placed between two good pictures, so damage that reached a neighbour on either side would
    // show. The picture starts out valid, and the parameter then spoils it.
    TestPicture damaged = MakePicture(6, 3, true, 1);
    damaged.paletteKind = 2;
    GetParam().damage(damaged);
    writer.AddPicture(damaged);
    writer.AddPicture(MakePicture(3, 3, true, 0));
    LoaderHolder loader(writer.Build());
    ASSERT_NE(loader.loader, nullptr);

    UUBitmap bitmap;
    MMEncodedImage image;
    // Both locks are tried because the cases include plain and encoded pictures. One of them fails
    // for the wrong kind alone; the other has to fail because of the damage.
    EXPECT_FALSE(loader->LockBitmap(1, bitmap, nullptr));
    EXPECT_FALSE(loader->LockEncodedImage(1, image, nullptr));
    EXPECT_FALSE(loader->GetCache().IsLoaded(1));
    EXPECT_FALSE(loader->GetCache().IsLocked(1));
    EXPECT_EQ(loader->GetPixelAlpha(1, {0, 0}), 255);
    // A load of everything reports the failure and leaves it unloaded.
    MMResourceReference all[3];
    for (int32_t i = 0; i < 3; ++i)
        all[i].SetPicture(MMMakeResourceID(0, static_cast<uint16_t>(i)));
    MMResourceCollection::LoadAllReferenced();
    EXPECT_FALSE(loader->GetCache().IsLoaded(1));
    EXPECT_TRUE(loader->Preload(0));
    EXPECT_TRUE(loader->Preload(2));
    EXPECT_EQ(loader->GetPixelAlpha(0, {1, 0}), 0x40);
}

// rawSizeWord holds the width in its low 16 bits and the height in its high 16 bits: 3u << 16 is 0
// wide and 3 high, and 0xFFFF0006 is 6 wide with a height of -1. Palette kind 7 asks for the sixth
// shared palette of a file that has one.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPicture,
    ::testing::Values(
        PictureDamageCase{"zero_width", [](TestPicture& p) { p.rawSizeWord = 3u << 16; }},
        PictureDamageCase{"negative_height", [](TestPicture& p) { p.rawSizeWord = 0xFFFF0006u; }},
        PictureDamageCase{"shared_palette_beyond_the_file", [](TestPicture& p) { p.paletteKind = 7; }},
        PictureDamageCase{"mode2_8bit_without_palette",
                          [](TestPicture& p) {
                              p.paletteKind = 0;
                              // Mode 2 is what makes the missing palette an error; an 8-bit
                              // picture of mode 0 or 1 loads without one.
                              p.mode = 2;
                          }},
        PictureDamageCase{"plain_data_shorter_than_its_rows",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              // Rows of 6 pixels are padded to 8 bytes, so 3 rows take 24 and the
                              // last row loses its final 4.
                              rows.resize(rows.size() - 4);
                              p.rawData = rows;
                          }},
        PictureDamageCase{"plain_data_longer_than_its_rows",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              // 28 bytes for 24 bytes of rows: extra data is refused as well, so
                              // the size has to match exactly.
                              rows.resize(rows.size() + 4);
                              p.rawData = rows;
                          }},
        PictureDamageCase{"packed_block_unpacks_short",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              // The announced size is taken before the resize and stays 24, while
                              // the packed data unpacks to 21 bytes. In the other order the two
                              // would agree and nothing would be damaged.
                              p.rawUnpackedSize = static_cast<uint32_t>(rows.size());
                              rows.resize(rows.size() - 3);
                              p.rawData = rows;
                              p.packed = true;
                          }},
        PictureDamageCase{"packed_block_unpacks_long",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              // Again 24 bytes are announced, but the block unpacks to 64, so
                              // unpacking must stop at the announced size instead of writing past
                              // it.
                              p.rawUnpackedSize = static_cast<uint32_t>(rows.size());
                              rows.resize(rows.size() + 40, 0x11);
                              p.rawData = rows;
                              p.packed = true;
                          }},
        PictureDamageCase{"packed_garbage",
                          [](TestPicture& p) {
                              p.packed = true;
                              p.rawSubfile = std::vector<uint8_t>(30, 0xEE);
                              // 24 is the right size for these rows, so the failure has to come
                              // from unpacking the block and not from a size check.
                              p.rawUnpackedSize = 24;
                          }},
        PictureDamageCase{"encoded_shorter_than_its_tables",
                          [](TestPicture& p) {
                              p.encoded = true;
                              // The two offset tables of a 3-row image need 14 bytes, so 10 bytes
                              // end inside the second one.
                              p.rawData = std::vector<uint8_t>(10, 0);
                          }},
        PictureDamageCase{"encoded_run_offsets_not_increasing",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Row 1 now starts its runs where row 0 does, which leaves row 0
                              // without run bytes. Equal offsets are therefore already damage in
                              // this table.
                              PutU16(e, 2, GetU16(e, 0));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_pixel_offsets_decreasing",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // The pixel offsets start at byte 6, after three 2-byte run offsets.
                              // Entry 1, at byte 8, is set one below entry 0, so row 0 would end
                              // before it starts.
                              PutU16(e, 6 + 2, static_cast<uint16_t>(GetU16(e, 6) - 1));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_pixels_past_the_data",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Byte 12 holds the fourth pixel offset, where the last row's pixels
                              // end. The image has at most 6 * 3 = 18 pixel bytes, so 200 more
                              // points well past the data.
                              PutU16(e, 6 + 6, static_cast<uint16_t>(GetU16(e, 6 + 6) + 200));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_counts_past_the_width",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // The first run offset leads to the first count byte of row 0; a
                              // count of 7 cannot fit a row 6 pixels wide.
                              e[GetU16(e, 0)] = 7;
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_offsets_huge",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Fills all seven table entries with 0xFF00, 0xFF02 and so on up to
                              // 0xFF0C. They still increase, so a check of their order would pass
                              // and the bounds check has to refuse them.
                              for (std::size_t i = 0; i < 14; i += 2)
                                  PutU16(e, i, static_cast<uint16_t>(0xFF00 + i));
                              p.rawData = e;
                          }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
