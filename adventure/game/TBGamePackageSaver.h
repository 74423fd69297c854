#pragma once
// The adventure's saver: one save file per player, with its sixteen
// packages (the mission's and the puzzles').
#include <cstdint>

#include "foundation/uu/UUDirectory.h"
#include "game/TBPackageSaver.h"
#include "mmfw/script/MMScript.h"

class TBMissionSavePackage;
class TBTilePuzzleSavePackage;
class TBConcentrationSavePackage;
class TBStonePuzzleSavePackage;
class TBCipherPuzzleSavePackage;
class TBCarouselPuzzleSavePackage;
class TBRuinHieroglyphPuzzleSavePackage;
class TBBeaconPuzzleSavePackage;
class TBGridCoordinatePuzzleSavePackage;
class TBHerbPuzzleSavePackage;
class TBHorseBrassPuzzleSavePackage;
class TBClockPuzzleSavePackage;
class TBJigsawPuzzleSavePackage;
class TBLockPuzzleSavePackage;
class TBContinentPuzzleSavePackage;
class TBMosaicPuzzleSavePackage;

// The package ids.
inline constexpr int32_t kTBMissionSavePackageID = 0;
inline constexpr int32_t kTBTilePuzzleSavePackageID = 1;
inline constexpr int32_t kTBConcentrationSavePackageID = 2;
inline constexpr int32_t kTBStonePuzzleSavePackageID = 3;
inline constexpr int32_t kTBCipherPuzzleSavePackageID = 4;
inline constexpr int32_t kTBCarouselPuzzleSavePackageID = 5;
inline constexpr int32_t kTBRuinHieroglyphPuzzleSavePackageID = 6;
inline constexpr int32_t kTBBeaconPuzzleSavePackageID = 7;
inline constexpr int32_t kTBGridCoordinatePuzzleSavePackageID = 8;
inline constexpr int32_t kTBHerbPuzzleSavePackageID = 9;
inline constexpr int32_t kTBHorseBrassPuzzleSavePackageID = 10;
inline constexpr int32_t kTBClockPuzzleSavePackageID = 11;
inline constexpr int32_t kTBJigsawPuzzleSavePackageID = 12;
inline constexpr int32_t kTBLockPuzzleSavePackageID = 13;
inline constexpr int32_t kTBContinentPuzzleSavePackageID = 14;
inline constexpr int32_t kTBMosaicPuzzleSavePackageID = 15;
inline constexpr int32_t kTBSavePackageCount = 16;

// The version byte of the adventure's save files.
inline constexpr uint8_t kTBSaveFileVersion = 26;

// The 256-byte header text buffer: "Tamsel Brovaldi Adventure Save Data",
// then zero bytes.
const char* TBGetSaveHeaderText();

class TBGamePackageSaver : public TBPackageSaver {
public:
    // gameTable: the stage's game table, from which the mission package
    // takes the tables of its shuffled sequences.
    TBGamePackageSaver(TBStage* stage, const MMScript& gameTable, const UUDirectory& folder, const char* fileName);
    ~TBGamePackageSaver() override = default;

    // The quick test with which players are listed: the name ends in ".dat"
    // (in any case), the file may be written, and it starts with the header
    // text and the version. The rest is not examined.
    static bool IsSaveFile(const UUDirectory& folder, const char* fileName);

    TBMissionSavePackage* GetMissionSavePackage() const;
    TBTilePuzzleSavePackage* GetTilePuzzleSavePackage() const;
    TBConcentrationSavePackage* GetConcentrationSavePackage() const;
    TBStonePuzzleSavePackage* GetStonePuzzleSavePackage() const;
    TBCipherPuzzleSavePackage* GetCipherPuzzleSavePackage() const;
    TBCarouselPuzzleSavePackage* GetCarouselPuzzleSavePackage() const;
    TBRuinHieroglyphPuzzleSavePackage* GetRuinHieroglyphPuzzleSavePackage() const;
    TBBeaconPuzzleSavePackage* GetBeaconPuzzleSavePackage() const;
    TBGridCoordinatePuzzleSavePackage* GetGridCoordinatePuzzleSavePackage() const;
    TBHerbPuzzleSavePackage* GetHerbPuzzleSavePackage() const;
    TBHorseBrassPuzzleSavePackage* GetHorseBrassPuzzleSavePackage() const;
    TBClockPuzzleSavePackage* GetClockPuzzleSavePackage() const;
    TBJigsawPuzzleSavePackage* GetJigsawPuzzleSavePackage() const;
    TBLockPuzzleSavePackage* GetLockPuzzleSavePackage() const;
    TBContinentPuzzleSavePackage* GetContinentPuzzleSavePackage() const;
    TBMosaicPuzzleSavePackage* GetMosaicPuzzleSavePackage() const;
};
