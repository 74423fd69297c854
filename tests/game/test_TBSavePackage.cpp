/*
 * Checks the low-level readers and writers of the save format against bytes written out as hex.
 * Numbers are little-endian; a list carries its own 32-bit count, while a run has none and takes
 * its length from the caller. The tests read, compare, write back and then try lengths that the
 * stream cannot hold.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/uu/UUMemoryStream.h"
#include "game/TBSavePackage.h"
#include "support/game/SaveFileWriter.h"

namespace {
UUMemoryStream StreamOf(const char* hex)
{
    const std::vector<uint8_t> bytes = HexBytes(hex);
    return UUMemoryStream(bytes.data(), static_cast<int32_t>(bytes.size()));
}
}  // namespace

TEST(SavePackageForms, CountsMustFitInTheBytesLeft)
{
    struct Case {
        const char* hex;
        int32_t bytesEach;
        bool fits;
    };
    // Two items of 4 bytes need the 8 bytes after the count, so 7 are refused. FFFFFFFF and
    // 00000080 are negative as signed 32-bit numbers (-1 and the lowest one), and an empty list
    // needs nothing after its count.
    const Case cases[] = {
        {"02000000 AABBCCDD EEFF0011", 4, true},
        {"02000000 AABBCCDD EEFF00", 4, false},
        {"00000000", 4, true},
        {"FFFFFFFF", 1, false},
        {"00000080", 1, false},
        {"03000000 0102", 1, false},
    };
    for (const Case& c : cases) {
        UUMemoryStream in = StreamOf(c.hex);
        int32_t n = -7;
        EXPECT_EQ(TBReadCount(in, c.bytesEach, n), c.fits) << c.hex;
        if (!c.fits)
            EXPECT_EQ(in.GetError(), UUStreamErrorShortRead) << c.hex;
        else
            EXPECT_EQ(in.GetPosition(), 4) << c.hex;
    }
}

TEST(SavePackageForms, ListsAndRuns)
{
    UUMemoryStream in = StreamOf("02000000 01000000 FEFFFFFF"  // int list
                                 " 02000000 0100 FFFF"         // i16 list
                                 " 00 01 02 FF"                // bool run of 4
                                 " FEFFFDFF 02000100");        // point run of 2
    UUVector<int32_t> ints;
    UUVector<int16_t> shorts;
    UUVector<bool> bools;
    UUVector<UUPointBase> points;
    ASSERT_TRUE(TBReadIntList(in, ints));
    ASSERT_TRUE(TBReadShortList(in, shorts));
    ASSERT_TRUE(TBReadBoolRun(in, bools, 4));
    ASSERT_TRUE(TBReadPointRun(in, points, 2));
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(shorts[1], -1);
    // Any byte other than 0 reads as true, and is written back as 1.
    EXPECT_FALSE(bools[0]);
    EXPECT_TRUE(bools[2]);
    EXPECT_TRUE(bools[3]);
    // A point is two 16-bit numbers, x first: FEFF FDFF gives -2 and -3.
    EXPECT_EQ(points[0], (UUPointBase{-2, -3}));
    EXPECT_EQ(points[1], (UUPointBase{2, 1}));

    UUMemoryStream out;
    ASSERT_TRUE(TBWriteIntList(out, ints) && TBWriteShortList(out, shorts) && TBWriteBoolRun(out, bools) &&
                TBWritePointRun(out, points));
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetCount()),
              HexBytes("02000000 01000000 FEFFFFFF 02000000 0100 FFFF 00 01 01 01 FEFFFDFF 02000100"));

    // Runs longer than what is left fail before they are sized.
    UUMemoryStream shortRun = StreamOf("0000");
    EXPECT_FALSE(TBReadPointRun(shortRun, points, 1));
    EXPECT_EQ(points.GetCount(), 2);
    // The count is 0x7FFFFFFF with one byte left. Times two bytes each it would wrap to -2 in 32
    // bits, so this also catches a size check done in too narrow a type.
    UUMemoryStream huge = StreamOf("FFFFFF7F 00");
    EXPECT_FALSE(TBReadShortList(huge, shorts));
    EXPECT_EQ(shorts.GetCount(), 2);
}
