/*
 * Checks that the lock package stores pieces in the drag-and-drop layout, then a separately
 * counted list of 32-bit ring positions. The two counts are independent: with no pieces, the point
 * runs vanish and the ring count follows directly. An empty package is thus two zero counts.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBLockPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

TEST(LockPuzzleSavePackage, PiecesThenRings)
{
    SaveFileModel model;
    model.lock.states = {1};
    model.lock.slotPoints = {{0, 0}};
    model.lock.trayPoints = {{7, 8}};
    model.lockRings = {2, 0};
    const std::vector<uint8_t> hex = HexBytes("01000000 01000000 00000000 07000800 02000000 02000000 00000000");
    EXPECT_EQ(BuildSavePackage(model, 13), hex);
    ExpectStoredForm([] { return TBLockPuzzleSavePackage(nullptr); }, hex, BuildSavePackage(model, 13, true));

    TBLockPuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.ringPositions_[0], 2);
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000 00000000"));
    // A pure ring lock: no pieces.
    ASSERT_TRUE(ReadBytes(package, HexBytes("00000000 01000000 03000000")));
    EXPECT_EQ(package.ringPositions_[0], 3);
}
