/*
 * Pins the bytes of the carousel package and its refusal of uneven lists. IDs and states each
 * carry their own count, while the slot and tray points follow without one. Their number therefore
 * has to come from the counts before them, which is why all four lists must agree in length.
 */
#include <gtest/gtest.h>

#include "game/puzzles/TBCarouselPuzzleSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SavePackageChecks.h"

namespace {
// Each point is two signed 16-bit halves, low byte first: 2C01 9001 is 0x012C, 0x0190, or (300,
// 400), and FEFF FDFF is (-2, -3).
const char* const kTwoAnimals = "02000000 02000000 05000000"   // ids
                                " 02000000 00000000 01000000"  // states
                                " 0A001400 00000000"           // slot positions
                                " FEFFFDFF 2C019001";          // tray positions
}  // namespace

TEST(CarouselPuzzleSavePackage, StoredForm)
{
    SaveFileModel model;
    model.carousel.ids = {2, 5};
    model.carousel.states = {0, 1};
    model.carousel.slotPositions = {{10, 20}, {0, 0}};
    model.carousel.trayPositions = {{-2, -3}, {300, 400}};
    const std::vector<uint8_t> hex = HexBytes(kTwoAnimals);
    EXPECT_EQ(BuildSavePackage(model, 5), hex);
    ExpectStoredForm([] { return TBCarouselPuzzleSavePackage(nullptr); }, hex, BuildSavePackage(model, 5, true));

    TBCarouselPuzzleSavePackage package(nullptr);
    ASSERT_TRUE(ReadBytes(package, hex));
    // The last point in the data, so it is right only if every run before it was read at its
    // proper length.
    EXPECT_EQ(package.trayPositions_[1], (UUPointBase{300, 400}));
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), HexBytes("00000000 00000000"));
}

TEST(CarouselPuzzleSavePackage, IdAndStateCountsMustAgree)
{
    TBCarouselPuzzleSavePackage package(nullptr);
    // One ID but two states, followed by enough points for two animals, so it is the disagreement
    // and not a lack of bytes that must fail the read.
    EXPECT_FALSE(ReadBytes(package, HexBytes("01000000 02000000 02000000 00000000 01000000"
                                             " 00000000 00000000 00000000 00000000")));
    // Lists of different lengths are never written.
    TBCarouselPuzzleSavePackage uneven(nullptr);
    ASSERT_TRUE(ReadBytes(uneven, HexBytes(kTwoAnimals)));
    uneven.trayPositions_.PopBack();
    UUMemoryStream out;
    EXPECT_FALSE(uneven.Write(out));
    ASSERT_TRUE(ReadBytes(uneven, HexBytes(kTwoAnimals)));
    uneven.ids_.PushBack(7);
    EXPECT_FALSE(uneven.Write(out));
}
