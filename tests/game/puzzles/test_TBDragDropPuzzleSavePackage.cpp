/*
 * Checks the form shared by five puzzle packages: one count, then that many 32-bit states, slot
 * points and tray points. Only the states have a count, so it also fixes the length of both point
 * runs. The shared bytes and the matching model are run through each package type under its own
 * ID. Further tests cover uneven lists and the class relationship.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBDragDropPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

namespace {
const char* const kTwoPieces = "02000000 01000000 00000000"  // states
                               " 00000000 05000600"          // slot points
                               " 07000800 FEFFFDFF";         // tray points

// The same two pieces as kTwoPieces; change both together or the comparison with the built package
// fails.
SaveFileDragDrop TwoPieces()
{
    SaveFileDragDrop pieces;
    pieces.states = {1, 0};
    pieces.slotPoints = {{0, 0}, {5, 6}};
    pieces.trayPoints = {{7, 8}, {-2, -3}};
    return pieces;
}

// Runs one package type through building, reading, resetting and a short read. In that last case
// three states are present, but only 4 of the 24 bytes that three slot and three tray points need.
template <class Package>
void ExpectDragDropPackage(int id, SaveFileDragDrop SaveFileModel::*field)
{
    // Five types share these lines, so the ID in the trace tells which one failed.
    SCOPED_TRACE(id);
    SaveFileModel model;
    model.*field = TwoPieces();
    const std::vector<uint8_t> hex = HexBytes(kTwoPieces);
    EXPECT_EQ(BuildSavePackage(model, id), hex);
    ExpectStoredForm([] { return Package(nullptr); }, hex, BuildSavePackage(model, id, true));
    Package package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.slotPoints_[1], (UUPointBase{5, 6}));
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000"));
    // The point runs are sized by the state count, which the bytes must hold.
    EXPECT_FALSE(ReadBytes(package, HexBytes("03000000 01000000 00000000 01000000 00000000")));
}
}  // namespace

TEST(DragDropPuzzleSavePackage, EveryDragAndDropPackageHasTheSameForm)
{
    ExpectDragDropPackage<TBHorseBrassPuzzleSavePackage>(10, &SaveFileModel::horseBrass);
    ExpectDragDropPackage<TBClockPuzzleSavePackage>(11, &SaveFileModel::clock);
    ExpectDragDropPackage<TBJigsawPuzzleSavePackage>(12, &SaveFileModel::jigsaw);
    ExpectDragDropPackage<TBContinentPuzzleSavePackage>(14, &SaveFileModel::continent);
    ExpectDragDropPackage<TBMosaicPuzzleSavePackage>(15, &SaveFileModel::mosaic);
}

TEST(DragDropPuzzleSavePackage, ListsOfDifferentLengthsAreNeverWritten)
{
    // With two states and two tray points but one slot point, no single count describes the lists,
    // so Write must return false.
    TBClockPuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, HexBytes(kTwoPieces)));
    package.slotPoints_.PopBack();
    UUMemoryStream out;
    EXPECT_FALSE(package.Write(out));
}

// Sharing the stored bytes doesn't mean sharing the base class: code that casts to the
// drag-and-drop package gets null for the horse brass one.
TEST(DragDropPuzzleSavePackage, HorseBrassIsNoDragAndDropPackage)
{
    TBHorseBrassPuzzleSavePackage horseBrass(nullptr);
    TBClockPuzzleSavePackage clock(nullptr);
    // Held as base pointers so that the casts below are decided at run time from the actual
    // object.
    TBSavePackage* packages[] = {&horseBrass, &clock};
    EXPECT_EQ(dynamic_cast<TBDragDropPuzzleSavePackage*>(packages[0]), nullptr);
    EXPECT_NE(dynamic_cast<TBDragDropPuzzleSavePackage*>(packages[1]), nullptr);
}
