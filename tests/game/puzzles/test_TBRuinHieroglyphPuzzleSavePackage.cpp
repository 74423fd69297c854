/*
 * Pins the hieroglyph package's form: a 32-bit count, then signed 16-bit glyphs, so -2 is stored
 * as FEFF.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBRuinHieroglyphPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

TEST(RuinHieroglyphPuzzleSavePackage, StoredForm)
{
    SaveFileModel model;
    model.glyphs = {0, -2, 3};
    const std::vector<uint8_t> hex = HexBytes("03000000 0000 FEFF 0300");
    EXPECT_EQ(BuildSavePackage(model, 6), hex);
    ExpectStoredForm([] { return TBRuinHieroglyphPuzzleSavePackage(nullptr); }, hex, BuildSavePackage(model, 6, true));

    TBRuinHieroglyphPuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.glyphs_[1], -2);
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000"));
    // Two glyphs need four bytes and only two are left, so the read fails.
    EXPECT_FALSE(ReadBytes(package, HexBytes("02000000 0000")));
}
