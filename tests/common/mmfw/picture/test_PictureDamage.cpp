// Damaged picture files fail cleanly: the open reports the picture error
// code, a damaged picture fails its lock (and reads clear) while the others
// of the file stay usable, and nothing reads outside its data.
#include <gtest/gtest.h>

#include <functional>

#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

// Returns 0 when the loader opens and otherwise the code of the last resource error. The error is
// cleared first, so a code left by an earlier open can't pass for this one's.
int32_t OpenError(const std::vector<uint8_t>& bytes)
{
    MMClearLastResourceError();
    LoaderHolder loader(bytes);
    if (loader.loader != nullptr)
        return 0;
    return MMGetLastResourceError().code;
}

// Builds a small file that covers several paths at once: a shared palette, an encoded and packed
// 8-bit picture that uses it, and a packed plain picture that isn't 8-bit. It has to stay small,
// because the callers reopen it once for each cut length and three times for each byte.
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
    // The range runs from -1 to the count itself, so the indexes just outside both ends are tried
    // along with the real ones.
    for (int32_t i = -1; i <= loader.GetPictureCount(); ++i) {
        loader.Preload(i);
        const UUDeltaBase size = loader.GetSize(i);
        // Reads a border of one pixel around the picture too: a 5 x 3 picture is read at x -1 to 5
        // and y -1 to 3. The limit of 40 keeps the loop short when a damaged size word claims
        // thousands of pixels.
        for (int32_t y = -1; y <= size.dy && y < 40; ++y)
            for (int32_t x = -1; x <= size.dx && x < 40; ++x)
                loader.GetPixelAlpha(i, {x, y});
        // Preloading and reading pixels must not leave a lock behind, whether they worked or
        // failed. The index checks come first so that the cache is asked about real pictures only.
        EXPECT_FALSE(i >= 0 && i < loader.GetPictureCount() && loader.GetCache().IsLocked(i));
    }
}

} // namespace

TEST(PictureDamage, WrongVersionIsBadVersionNumber)
{
    PictureFileWriter writer;
    writer.AddPicture(MakePicture(2, 2, true, 0));
    // The same writer is built twice with only the version changed, so the version alone decides
    // between refusal at 11 and success at 12.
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
    EXPECT_EQ(OpenError(writer.Build()), kMMPictureErrorBase + kMMErrorBadRead);
}

TEST(PictureDamage, EveryCutOfAFileFailsOrLoadsCleanly)
{
    const std::vector<uint8_t> bytes = TwoPictureFile();
    // Starts with an empty file and stops one byte short of the whole one, so each pass really
    // lacks data.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // Cleared on each pass, so that the code checked below belongs to this cut and not to the
        // one before.
        MMClearLastResourceError();
        LoaderHolder loader(part);
        if (loader.loader == nullptr) {
            const int32_t code = MMGetLastResourceError().code;
            EXPECT_GE(code, kMMPictureErrorBase) << cut;
            EXPECT_LE(code, kMMPictureErrorBase + kMMErrorBadSeek) << cut;
            continue;
        }
        // A file can open although some of its picture data is gone. The damage then has to show
        // up as failed loads of single pictures, not as a crash.
        TouchEverything(*loader.loader);
    }
}

TEST(PictureDamage, EveryCorruptedByteFailsOrLoadsCleanly)
{
    const std::vector<uint8_t> bytes = TwoPictureFile();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
            std::vector<uint8_t> damaged = bytes;
            // An XOR with 0 would leave the byte as it was, so the value 0 stands for flipping the
            // lowest bit instead. A byte of 0x02 becomes 0x03, 0xFD and 0x82 in the three passes,
            // never 0x02.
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

// One kind of damage. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores. The function changes the picture before the writer takes it.
struct PictureDamageCase {
    const char* name;
    std::function<void(TestPicture&)> damage;
};

class DamagedPicture : public ::testing::TestWithParam<PictureDamageCase> {};

// The encoded image of a 6 x 3 8-bit picture, for damaging by hand.
std::vector<uint8_t> Encoded()
{
    // Uses the same arguments as the picture damaged in the test below, so the image fits that
    // picture except for the bytes a case changes.
    TestPicture p = MakePicture(6, 3, true, 1);
    return PictureFileWriter::EncodedImage(p, false);
}

// Stores the low byte first, so 0x0102 is written as 02 01. The caller must make sure that both
// bytes lie inside the vector, as nothing is checked here.
void PutU16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t v)
{
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

// The damaged picture sits at index 1 between two sound ones, so that damage which upset the
// reading of its neighbours on either side would be seen.
TEST_P(DamagedPicture, FailsItsLockAndLeavesTheOtherPicturesUsable)
{
    PictureFileWriter writer;
    writer.AddSharedPalette(TestPalette());
    writer.AddPicture(MakePicture(4, 4, false, 1));
    TestPicture damaged = MakePicture(6, 3, true, 1);
    // Set before the damage is applied, so that a case can replace it, as those that set the
    // palette kind to 7 or 0 do.
    damaged.paletteKind = 2;
    GetParam().damage(damaged);
    writer.AddPicture(damaged);
    writer.AddPicture(MakePicture(3, 3, true, 0));
    LoaderHolder loader(writer.Build());
    // The open itself must succeed, because this kind of damage is only to be reported when the
    // picture is loaded.
    ASSERT_NE(loader.loader, nullptr);

    UUBitmap bitmap;
    MMEncodedImage image;
    // Both kinds of lock are tried for each case, so neither a plain nor an encoded picture gets
    // through by way of the other call.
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
    // The failure of picture 1 must not stop the load of the others or spoil their data.
    EXPECT_TRUE(loader->Preload(0));
    EXPECT_TRUE(loader->Preload(2));
    EXPECT_EQ(loader->GetPixelAlpha(0, {1, 0}), 0x40);
}

// In the size word the width is the low half and the height the high half: 3 << 16 is 0 x 3, and
// 0xFFFF0006 is 6 wide with a height of -1 as a signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPicture,
    ::testing::Values(
        PictureDamageCase{"zero_width", [](TestPicture& p) { p.rawSizeWord = 3u << 16; }},
        PictureDamageCase{"negative_height", [](TestPicture& p) { p.rawSizeWord = 0xFFFF0006u; }},
        PictureDamageCase{"shared_palette_beyond_the_file", [](TestPicture& p) { p.paletteKind = 7; }},
        PictureDamageCase{"mode2_8bit_without_palette",
                          [](TestPicture& p) {
                              p.paletteKind = 0;
                              p.mode = 2;
                          }},
        PictureDamageCase{"plain_data_shorter_than_its_rows",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              rows.resize(rows.size() - 4);
                              p.rawData = rows;
                          }},
        PictureDamageCase{"plain_data_longer_than_its_rows",
                          [](TestPicture& p) {
                              // Too much data is refused as well, so the length has to match the
                              // rows exactly and not merely suffice.
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              rows.resize(rows.size() + 4);
                              p.rawData = rows;
                          }},
        PictureDamageCase{"packed_block_unpacks_short",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              // The size is taken before the rows are shortened, so the file
                              // announces the full size while the block unpacks to 3 bytes less.
                              p.rawUnpackedSize = static_cast<uint32_t>(rows.size());
                              rows.resize(rows.size() - 3);
                              p.rawData = rows;
                              p.packed = true;
                          }},
        PictureDamageCase{"packed_block_unpacks_long",
                          [](TestPicture& p) {
                              auto rows = PictureFileWriter::PlainRows(p, false);
                              p.rawUnpackedSize = static_cast<uint32_t>(rows.size());
                              // The announced size stays the right one while the block holds 40
                              // bytes more. Unpacking that didn't stop at the announced size would
                              // write past the end of its buffer.
                              rows.resize(rows.size() + 40, 0x11);
                              p.rawData = rows;
                              p.packed = true;
                          }},
        PictureDamageCase{"packed_garbage",
                          [](TestPicture& p) {
                              p.packed = true;
                              p.rawSubfile = std::vector<uint8_t>(30, 0xEE);
                              p.rawUnpackedSize = 24;
                          }},
        PictureDamageCase{"encoded_shorter_than_its_tables",
                          [](TestPicture& p) {
                              p.encoded = true;
                              // Three rows need 3 run offsets and 4 pixel offsets of 2 bytes each,
                              // 14 bytes in all, so 10 bytes end inside the tables.
                              p.rawData = std::vector<uint8_t>(10, 0);
                          }},
        PictureDamageCase{"encoded_run_offsets_not_increasing",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Gives row 1 the run offset of row 0. Equal offsets would leave row
                              // 0 without any counts, so they must strictly increase.
                              PutU16(e, 2, GetU16(e, 0));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_pixel_offsets_decreasing",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // The pixel offsets start at byte 6, after the 3 run offsets. The
                              // second becomes one less than the first, which would give row 0 a
                              // length of -1.
                              PutU16(e, 6 + 2, static_cast<uint16_t>(GetU16(e, 6) - 1));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_pixels_past_the_data",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Byte 12 holds the fourth and last pixel offset, the end of row 2.
                              // Raising it by 200 makes that row reach beyond the image.
                              PutU16(e, 6 + 6, static_cast<uint16_t>(GetU16(e, 6 + 6) + 200));
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_counts_past_the_width",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // The first run offset leads to the first count of row 0, and a
                              // count of 7 is more than the 6 pixels of the row.
                              e[GetU16(e, 0)] = 7;
                              p.rawData = e;
                          }},
        PictureDamageCase{"encoded_offsets_huge",
                          [](TestPicture& p) {
                              p.encoded = true;
                              auto e = Encoded();
                              // Fills all 7 offsets with 0xFF00, 0xFF02 and so on up to 0xFF0C.
                              // They still increase, so a check of their order alone would accept
                              // them; they must be compared with the length of the data.
                              for (std::size_t i = 0; i < 14; i += 2)
                                  PutU16(e, i, static_cast<uint16_t>(0xFF00 + i));
                              p.rawData = e;
                          }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
