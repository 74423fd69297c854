/*
 * Pins the cipher package's form, a 32-bit count and then signed 32-bit positions, so -1 is stored
 * as FFFFFFFF. Reset leaves just a zero count, and a count beyond the bytes present fails.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBCipherPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

TEST(CipherPuzzleSavePackage, StoredForm)
{
    SaveFileModel model;
    model.cipher = {3, -1};
    const std::vector<uint8_t> hex = HexBytes("02000000 03000000 FFFFFFFF");
    EXPECT_EQ(BuildSavePackage(model, 4), hex);
    ExpectStoredForm([] { return TBCipherPuzzleSavePackage(nullptr); }, hex, BuildSavePackage(model, 4, true));

    TBCipherPuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.positions_[1], -1);
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000"));
    EXPECT_FALSE(ReadBytes(package, HexBytes("FFFFFFFF 00000000")));
}
