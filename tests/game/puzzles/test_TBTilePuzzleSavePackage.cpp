/*
 * Checks the tile package: a started flag, the empty cell as a point, a 32-bit count and that many
 * points. A board that isn't started takes one byte, both when written and when read. Neither
 * Reset nor reading such a byte clears the cell or the points, so started_ must be checked before
 * they are used.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBTilePuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

namespace {
// Passed to ExpectStoredForm as the way to make an empty package.
TBTilePuzzleSavePackage MakeTile()
{
    return TBTilePuzzleSavePackage(nullptr);
}

// The model of the board whose bytes the first test spells out; the two must stay in step.
SaveFileModel StartedBoard()
{
    SaveFileModel model;
    model.tile.started = true;
    model.tile.emptyCell = {2, 1};
    model.tile.points = {{0, 0}, {100, 80}, {-2, -3}};
    return model;
}
}  // namespace

TEST(TilePuzzleSavePackage, StartedBoardStoredForm)
{
    // started, empty cell (2, 1), three points; (-2, -3) is FE FF FD FF.
    const std::vector<uint8_t> hex = HexBytes("01 02000100 03000000 00000000 64005000 FEFFFDFF");
    const SaveFileModel model = StartedBoard();
    EXPECT_EQ(BuildSavePackage(model, 1), hex);
    ExpectStoredForm(MakeTile, hex, BuildSavePackage(model, 1, true));

    TBTilePuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_TRUE(package.started_);
    EXPECT_EQ(package.emptyCell_, (UUPointBase{2, 1}));
    ASSERT_EQ(package.points_.GetCount(), 3);
    EXPECT_EQ(package.points_[2], (UUPointBase{-2, -3})) << "each half is sign-extended";
}

TEST(TilePuzzleSavePackage, NotStartedIsOneByteAndResetKeepsTheBoard)
{
    TBTilePuzzleSavePackage package(nullptr);
    EXPECT_EQ(WrittenBytes(package), HexBytes("00"));
    ASSERT_TRUE(ReadBytes(package, HexBytes("01 02000100 03000000 00000000 64005000 FEFFFDFF")));
    package.Reset();
    EXPECT_FALSE(package.started_);
    // The kept points don't reach the file, because the cleared flag ends the output after one
    // byte.
    EXPECT_EQ(WrittenBytes(package), HexBytes("00"));
    EXPECT_EQ(package.points_.GetCount(), 3);
    EXPECT_EQ(package.emptyCell_, (UUPointBase{2, 1}));
    // Reading a board that was not started leaves the rest as it is.
    ASSERT_TRUE(ReadBytes(package, HexBytes("00")));
    EXPECT_EQ(package.points_.GetCount(), 3);
}

TEST(TilePuzzleSavePackage, CountBeyondTheBytesLeftFails)
{
    // The first count is far beyond the data; the second asks for two points, 8 bytes, with only 4
    // left.
    for (const char* hex : {"01 02000100 FFFFFFFF 00000000", "01 02000100 02000000 00000000"}) {
        TBTilePuzzleSavePackage package(nullptr);
        EXPECT_FALSE(ReadBytes(package, HexBytes(hex))) << hex;
    }
}
