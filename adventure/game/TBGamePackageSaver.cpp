/*
 * Binds the general package saver to the adventure: the constructor hands the base the file,
 * header text and version, then registers the mission's and the puzzles' packages under fixed ids.
 * Nothing is loaded there; the base's Load and Save walk the registered packages, so they must be
 * in place before either is called. The typed getters find a package by the same id and cast it.
 * The static file test needs no saver and compares the same header text and version that the base
 * writes.
 */
#include "game/TBGamePackageSaver.h"

#include <cstring>

#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUFile.h"
#include "game/TBMissionSavePackage.h"
#include "game/puzzles/TBBeaconPuzzleSavePackage.h"
#include "game/puzzles/TBCarouselPuzzleSavePackage.h"
#include "game/puzzles/TBCipherPuzzleSavePackage.h"
#include "game/puzzles/TBConcentrationSavePackage.h"
#include "game/puzzles/TBDragDropPuzzleSavePackage.h"
#include "game/puzzles/TBLockPuzzleSavePackage.h"
#include "game/puzzles/TBRuinHieroglyphPuzzleSavePackage.h"
#include "game/puzzles/TBStonePuzzleSavePackage.h"
#include "game/puzzles/TBTilePuzzleSavePackage.h"
#include "platform/OSCodePage.h"

namespace {
// The text fills the first 35 bytes and the language sets the rest of the array to zero. The full
// size matters because the base constructor copies a whole header from this buffer, not just the
// text.
struct HeaderText {
    char bytes[TBPackageSaver::kHeaderSize] = "Tamsel Brovaldi Adventure Save Data";
};
const HeaderText kHeaderText;

// Null when no package has the id or when the one found is not a T. The cast needs T's full
// definition, hence the package headers included above.
template <class T>
T* PackageAs(const TBPackageSaver& saver, int32_t id)
{
    return dynamic_cast<T*>(saver.GetPackage(id));
}
}  // namespace

const char* TBGetSaveHeaderText()
{
    return kHeaderText.bytes;
}

// The base constructor tries to open and lock the file before any package exists. The saver owns
// each package added here, and reusing an id would drop the earlier package, since AddPackage
// erases the key first.
TBGamePackageSaver::TBGamePackageSaver(TBStage* stage, const MMScript& gameTable, const UUDirectory& folder,
                                       const char* fileName)
    : TBPackageSaver(folder, fileName, TBGetSaveHeaderText(), kTBSaveFileVersion)
{
    AddPackage(ALMake<TBMissionSavePackage>(stage, gameTable), kTBMissionSavePackageID);
    AddPackage(ALMake<TBTilePuzzleSavePackage>(stage), kTBTilePuzzleSavePackageID);
    AddPackage(ALMake<TBConcentrationSavePackage>(stage), kTBConcentrationSavePackageID);
    AddPackage(ALMake<TBStonePuzzleSavePackage>(stage), kTBStonePuzzleSavePackageID);
    AddPackage(ALMake<TBCipherPuzzleSavePackage>(stage), kTBCipherPuzzleSavePackageID);
    AddPackage(ALMake<TBCarouselPuzzleSavePackage>(stage), kTBCarouselPuzzleSavePackageID);
    AddPackage(ALMake<TBRuinHieroglyphPuzzleSavePackage>(stage), kTBRuinHieroglyphPuzzleSavePackageID);
    AddPackage(ALMake<TBBeaconPuzzleSavePackage>(stage), kTBBeaconPuzzleSavePackageID);
    AddPackage(ALMake<TBGridCoordinatePuzzleSavePackage>(stage), kTBGridCoordinatePuzzleSavePackageID);
    AddPackage(ALMake<TBHerbPuzzleSavePackage>(stage), kTBHerbPuzzleSavePackageID);
    AddPackage(ALMake<TBHorseBrassPuzzleSavePackage>(stage), kTBHorseBrassPuzzleSavePackageID);
    AddPackage(ALMake<TBClockPuzzleSavePackage>(stage), kTBClockPuzzleSavePackageID);
    AddPackage(ALMake<TBJigsawPuzzleSavePackage>(stage), kTBJigsawPuzzleSavePackageID);
    AddPackage(ALMake<TBLockPuzzleSavePackage>(stage), kTBLockPuzzleSavePackageID);
    AddPackage(ALMake<TBContinentPuzzleSavePackage>(stage), kTBContinentPuzzleSavePackageID);
    AddPackage(ALMake<TBMosaicPuzzleSavePackage>(stage), kTBMosaicPuzzleSavePackageID);
}

// The name and permission checks come first, so other files are not opened. A file that passes can
// still fail Load, which also verifies the checksum and reads the packages.
bool TBGamePackageSaver::IsSaveFile(const UUDirectory& folder, const char* fileName)
{
    char extension[kUUMaxPath];
    UUGetFileExtension(extension, sizeof extension, fileName);
    if (OSCompareIgnoringCase(extension, "dat") != 0 || !UUIsWritableFile(folder, fileName))
        return false;
    // A separate read-mode handle is used, since building a saver would open the file in
    // open-always mode and lock it.
    UUFile file(folder, fileName, UUFileModeRead);
    char text[kHeaderSize];
    uint8_t version = 0;
    // Only an equal version passes: with 26 current, a file marked 25 or 27 is refused. So is a
    // file shorter than 257 bytes, the header plus the version byte.
    if (!file.Read(text, kHeaderSize) || !file.ReadByte(version) || version != kTBSaveFileVersion)
        return false;
    // The text up to its first zero byte.
    const void* zero = std::memchr(text, 0, kHeaderSize);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : kHeaderSize;
    // Comparing lengths first refuses a longer text that merely begins with the 35 expected
    // characters. Bytes after the first zero are ignored, as in the base's ReadHeader.
    return length == std::strlen(kHeaderText.bytes) && std::memcmp(text, kHeaderText.bytes, length) == 0;
}

// The saver keeps ownership: the pointer holds until the saver is destroyed or the id is added
// again.
TBMissionSavePackage* TBGamePackageSaver::GetMissionSavePackage() const
{
    return PackageAs<TBMissionSavePackage>(*this, kTBMissionSavePackageID);
}
TBTilePuzzleSavePackage* TBGamePackageSaver::GetTilePuzzleSavePackage() const
{
    return PackageAs<TBTilePuzzleSavePackage>(*this, kTBTilePuzzleSavePackageID);
}
TBConcentrationSavePackage* TBGamePackageSaver::GetConcentrationSavePackage() const
{
    return PackageAs<TBConcentrationSavePackage>(*this, kTBConcentrationSavePackageID);
}
TBStonePuzzleSavePackage* TBGamePackageSaver::GetStonePuzzleSavePackage() const
{
    return PackageAs<TBStonePuzzleSavePackage>(*this, kTBStonePuzzleSavePackageID);
}
TBCipherPuzzleSavePackage* TBGamePackageSaver::GetCipherPuzzleSavePackage() const
{
    return PackageAs<TBCipherPuzzleSavePackage>(*this, kTBCipherPuzzleSavePackageID);
}
TBCarouselPuzzleSavePackage* TBGamePackageSaver::GetCarouselPuzzleSavePackage() const
{
    return PackageAs<TBCarouselPuzzleSavePackage>(*this, kTBCarouselPuzzleSavePackageID);
}
TBRuinHieroglyphPuzzleSavePackage* TBGamePackageSaver::GetRuinHieroglyphPuzzleSavePackage() const
{
    return PackageAs<TBRuinHieroglyphPuzzleSavePackage>(*this, kTBRuinHieroglyphPuzzleSavePackageID);
}
TBBeaconPuzzleSavePackage* TBGamePackageSaver::GetBeaconPuzzleSavePackage() const
{
    return PackageAs<TBBeaconPuzzleSavePackage>(*this, kTBBeaconPuzzleSavePackageID);
}
TBGridCoordinatePuzzleSavePackage* TBGamePackageSaver::GetGridCoordinatePuzzleSavePackage() const
{
    return PackageAs<TBGridCoordinatePuzzleSavePackage>(*this, kTBGridCoordinatePuzzleSavePackageID);
}
TBHerbPuzzleSavePackage* TBGamePackageSaver::GetHerbPuzzleSavePackage() const
{
    return PackageAs<TBHerbPuzzleSavePackage>(*this, kTBHerbPuzzleSavePackageID);
}
TBHorseBrassPuzzleSavePackage* TBGamePackageSaver::GetHorseBrassPuzzleSavePackage() const
{
    return PackageAs<TBHorseBrassPuzzleSavePackage>(*this, kTBHorseBrassPuzzleSavePackageID);
}
TBClockPuzzleSavePackage* TBGamePackageSaver::GetClockPuzzleSavePackage() const
{
    return PackageAs<TBClockPuzzleSavePackage>(*this, kTBClockPuzzleSavePackageID);
}
TBJigsawPuzzleSavePackage* TBGamePackageSaver::GetJigsawPuzzleSavePackage() const
{
    return PackageAs<TBJigsawPuzzleSavePackage>(*this, kTBJigsawPuzzleSavePackageID);
}
TBLockPuzzleSavePackage* TBGamePackageSaver::GetLockPuzzleSavePackage() const
{
    return PackageAs<TBLockPuzzleSavePackage>(*this, kTBLockPuzzleSavePackageID);
}
TBContinentPuzzleSavePackage* TBGamePackageSaver::GetContinentPuzzleSavePackage() const
{
    return PackageAs<TBContinentPuzzleSavePackage>(*this, kTBContinentPuzzleSavePackageID);
}
// As in the other getters, type and id must be the pair used in the constructor, or the cast gives
// null.
TBMosaicPuzzleSavePackage* TBGamePackageSaver::GetMosaicPuzzleSavePackage() const
{
    return PackageAs<TBMosaicPuzzleSavePackage>(*this, kTBMosaicPuzzleSavePackageID);
}
