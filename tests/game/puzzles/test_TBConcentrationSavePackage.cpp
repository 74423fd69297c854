/*
 * Checks the concentration package, whose form is a started flag, a card count and four runs
 * without counts of their own. A game that isn't started is stored as the flag alone. Otherwise
 * the card count sizes everything: half of it for the matched flags and pair keys, all of it for
 * the face-up flags and positions. Reading must refuse a count the data can't fill, and writing
 * must refuse lists that don't fit together.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBConcentrationSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

namespace {
// Passed to ExpectStoredForm as the way to make an empty package.
TBConcentrationSavePackage MakeConcentration()
{
    return TBConcentrationSavePackage(nullptr);
}

// Two pairs, the first matched; the runs follow one another.
const char* const kTwoPairs = "01 04000000"
                              " 01 00"              // matched per pair
                              " 07000000 FFFFFFFF"  // pair keys
                              " 01 01 00 01"        // face up per card
                              " 0A001400 1E002800 32003C00 FEFFFDFF";
}  // namespace

TEST(ConcentrationSavePackage, GameStoredForm)
{
    SaveFileModel model;
    model.concentration.started = true;
    model.concentration.matched = {true, false};
    model.concentration.pairKeys = {7, -1};
    model.concentration.faceUp = {true, true, false, true};
    model.concentration.positions = {{10, 20}, {30, 40}, {50, 60}, {-2, -3}};
    const std::vector<uint8_t> hex = HexBytes(kTwoPairs);
    EXPECT_EQ(BuildSavePackage(model, 2), hex);
    ExpectStoredForm(MakeConcentration, hex, BuildSavePackage(model, 2, true));

    TBConcentrationSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    ASSERT_EQ(package.matched_.GetCount(), 2);
    EXPECT_TRUE(package.matched_[0]);
    EXPECT_FALSE(package.matched_[1]);
    EXPECT_EQ(package.pairKeys_[0], 7);
    ASSERT_EQ(package.faceUp_.GetCount(), 4);
    EXPECT_FALSE(package.faceUp_[2]);
    // Last entry of the last run; it is right only if the three runs before it had the right
    // length.
    EXPECT_EQ(package.positions_[3], (UUPointBase{-2, -3}));
}

TEST(ConcentrationSavePackage, NotStartedIsOneByteAndResetKeepsTheLists)
{
    TBConcentrationSavePackage package(nullptr);
    EXPECT_EQ(WrittenBytes(package), HexBytes("00"));
    ASSERT_TRUE(ReadBytes(package, HexBytes(kTwoPairs)));
    package.Reset();
    // With started_ false, Write stops after the flag even though the lists are still filled;
    // setting the flag again below brings back the same bytes.
    EXPECT_EQ(WrittenBytes(package), HexBytes("00"));
    EXPECT_EQ(package.pairKeys_.GetCount(), 2);
    EXPECT_EQ(package.positions_.GetCount(), 4);
    package.started_ = true;
    EXPECT_EQ(WrittenBytes(package), HexBytes(kTwoPairs));
}

TEST(ConcentrationSavePackage, SizesComeFromTheCardCount)
{
    // Three cards: one pair entry and three card entries.
    TBConcentrationSavePackage odd(nullptr);
    // 3 / 2 rounds down to 1, so one matched flag and one key (5) are read, then three face-up
    // flags and three points.
    ASSERT_TRUE(ReadBytes(odd, HexBytes("01 03000000 00 05000000 00 01 00 00000000 01000100 02000200")));
    EXPECT_EQ(odd.pairKeys_.GetCount(), 1);
    EXPECT_EQ(odd.faceUp_.GetCount(), 3);
    // Counts that the bytes left cannot hold fail before anything is sized.
    for (const char* hex : {"01 FFFFFFFF 00", "01 FFFFFF7F", "01 04000000 00 00 07000000 FFFFFFFF 00 00 00 00"}) {
        TBConcentrationSavePackage package(nullptr);
        // As signed numbers the first two counts are -1 and the largest 32-bit value. The third, 4
        // cards, has its flags and keys complete but none of the 16 bytes of positions.
        EXPECT_FALSE(ReadBytes(package, HexBytes(hex))) << hex;
    }
}

TEST(ConcentrationSavePackage, PairCountSetsEveryList)
{
    TBConcentrationSavePackage package(nullptr);
    package.started_ = true;
    package.SetPairCount(2);
    // Two pairs make four cards. A new pair has no key yet, which is stored as FFFFFFFF.
    EXPECT_EQ(package.pairKeys_[1], TBConcentrationSavePackage::kNoPairKey);
    EXPECT_EQ(WrittenBytes(package), HexBytes("01 04000000 00 00 FFFFFFFF FFFFFFFF 00 00 00 00"
                                              " 00000000 00000000 00000000 00000000"));
    // Lists of other lengths would make a file that cannot be read back.
    package.positions_.PopBack();
    UUMemoryStream out;
    EXPECT_FALSE(package.Write(out));
    package.SetPairCount(2);
    package.pairKeys_.PushBack(3);
    EXPECT_FALSE(package.Write(out));
}
