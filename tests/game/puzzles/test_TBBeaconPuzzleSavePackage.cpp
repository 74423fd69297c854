/*
 * Checks that three save packages, under IDs 7, 8 and 9, store a byte list the same way: a 32-bit
 * count, low byte first, then one byte per value.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBBeaconPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

namespace {
// The member pointer selects the model list that belongs to the package, so one body serves all
// three types.
template <class Package>
void ExpectByteListPackage(int id, std::vector<uint8_t> SaveFileModel::*list)
{
    SaveFileModel model;
    model.*list = {9, 0, 5};
    const std::vector<uint8_t> hex = HexBytes("03000000 09 00 05");
    EXPECT_EQ(BuildSavePackage(model, id), hex);
    ExpectStoredForm([] { return Package(nullptr); }, hex, BuildSavePackage(model, id, true));
    Package package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.values_.GetCount(), 3);
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000"));
    // The count claims far more than the single byte that follows, so the read must fail.
    EXPECT_FALSE(ReadBytes(package, HexBytes("FFFFFFFF 09")));
}
}  // namespace

TEST(BeaconPuzzleSavePackage, BeaconGridAndHerbShareOneByteListForm)
{
    ExpectByteListPackage<TBBeaconPuzzleSavePackage>(7, &SaveFileModel::beacon);
    ExpectByteListPackage<TBGridCoordinatePuzzleSavePackage>(8, &SaveFileModel::grid);
    ExpectByteListPackage<TBHerbPuzzleSavePackage>(9, &SaveFileModel::herb);
}
