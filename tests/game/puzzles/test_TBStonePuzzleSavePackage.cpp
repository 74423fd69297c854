/*
 * Checks the stone package both as stored data, a 32-bit count with one byte per stone, and as the
 * puzzle's rule for a solution. Unlike a plain load, reading adds to the stones already there, so
 * a caller wanting only the stored ones must start from an empty list.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBStonePuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

TEST(StonePuzzleSavePackage, StoredFormAppendsInOrder)
{
    SaveFileModel model;
    model.stones = {0, 1, 4};
    const std::vector<uint8_t> hex = HexBytes("03000000 00 01 04");
    EXPECT_EQ(BuildSavePackage(model, 3), hex);
    ExpectStoredForm([] { return TBStonePuzzleSavePackage(nullptr); }, hex, BuildSavePackage(model, 3, true));

    TBStonePuzzleSavePackage package(nullptr);
    package.stones_.PushBack(uint8_t{9});
    ASSERT_TRUE(ReadBytes(package, hex));
    // The 9 pushed before the read stays in front, giving a count of 4.
    EXPECT_EQ(WrittenBytes(package), HexBytes("04000000 09 00 01 04"));
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000"));
    // Reset empties the stones but leaves the required length at 5.
    EXPECT_EQ(package.requiredLength_, 5);
    EXPECT_FALSE(ReadBytes(package, HexBytes("FFFFFFFF 00")));
}

TEST(StonePuzzleSavePackage, SolvedIsExactlyTheFirstFiveStonesInOrder)
{
    struct Case {
        std::vector<uint8_t> stones;
        bool correctBeginning;
        bool solved;
    };
    // The beginning is correct while each stone equals its index, even past the fifth: a sixth
    // stone 5 passes and a sixth stone 4 doesn't. An empty list passes too. Solved also needs
    // exactly five stones.
    const Case cases[] = {
        {{}, true, false},
        {{0, 1, 2}, true, false},
        {{0, 2}, false, false},
        {{0, 1, 2, 3, 4}, true, true},
        {{0, 1, 2, 3, 4, 5}, true, false},
        {{0, 1, 2, 3, 4, 4}, false, false},
        {{1, 0, 2, 3, 4}, false, false},
    };
    for (const Case& c : cases) {
        TBStonePuzzleSavePackage package(nullptr);
        for (uint8_t stone : c.stones)
            package.stones_.PushBack(stone);
        EXPECT_EQ(package.IsCorrectBeginning(), c.correctBeginning) << c.stones.size();
        EXPECT_EQ(package.IsSolved(), c.solved) << c.stones.size();
    }
}
