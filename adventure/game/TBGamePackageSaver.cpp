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
struct HeaderText {
    char bytes[TBPackageSaver::kHeaderSize] = "Tamsel Brovaldi Adventure Save Data";
};
const HeaderText kHeaderText;

template <class T>
T* PackageAs(const TBPackageSaver& saver, int32_t id)
{
    return dynamic_cast<T*>(saver.GetPackage(id));
}
} // namespace

const char* TBGetSaveHeaderText()
{
    return kHeaderText.bytes;
}

TBGamePackageSaver::TBGamePackageSaver(TBStage* stage, const MMScript& gameTable, const UUDirectory& folder,
                                       const char* fileName)
    : TBPackageSaver(folder, fileName, TBGetSaveHeaderText(), kTBSaveFileVersion)
{
    AddPackage(ALMake<TBMissionSavePackage>(stage, gameTable), TBMissionSavePackageID);
    AddPackage(ALMake<TBTilePuzzleSavePackage>(stage), TBTilePuzzleSavePackageID);
    AddPackage(ALMake<TBConcentrationSavePackage>(stage), TBConcentrationSavePackageID);
    AddPackage(ALMake<TBStonePuzzleSavePackage>(stage), TBStonePuzzleSavePackageID);
    AddPackage(ALMake<TBCipherPuzzleSavePackage>(stage), TBCipherPuzzleSavePackageID);
    AddPackage(ALMake<TBCarouselPuzzleSavePackage>(stage), TBCarouselPuzzleSavePackageID);
    AddPackage(ALMake<TBRuinHieroglyphPuzzleSavePackage>(stage), TBRuinHieroglyphPuzzleSavePackageID);
    AddPackage(ALMake<TBBeaconPuzzleSavePackage>(stage), TBBeaconPuzzleSavePackageID);
    AddPackage(ALMake<TBGridCoordinatePuzzleSavePackage>(stage), TBGridCoordinatePuzzleSavePackageID);
    AddPackage(ALMake<TBHerbPuzzleSavePackage>(stage), TBHerbPuzzleSavePackageID);
    AddPackage(ALMake<TBHorseBrassPuzzleSavePackage>(stage), TBHorseBrassPuzzleSavePackageID);
    AddPackage(ALMake<TBClockPuzzleSavePackage>(stage), TBClockPuzzleSavePackageID);
    AddPackage(ALMake<TBJigsawPuzzleSavePackage>(stage), TBJigsawPuzzleSavePackageID);
    AddPackage(ALMake<TBLockPuzzleSavePackage>(stage), TBLockPuzzleSavePackageID);
    AddPackage(ALMake<TBContinentPuzzleSavePackage>(stage), TBContinentPuzzleSavePackageID);
    AddPackage(ALMake<TBMosaicPuzzleSavePackage>(stage), TBMosaicPuzzleSavePackageID);
}

bool TBGamePackageSaver::IsSaveFile(const UUDirectory& folder, const char* fileName)
{
    char extension[UUMaxPath];
    UUGetFileExtension(extension, sizeof extension, fileName);
    if (OSCompareIgnoringCase(extension, "dat") != 0 || !UUIsWritableFile(folder, fileName))
        return false;
    UUFile file(folder, fileName, UUFileModeRead);
    char text[kHeaderSize];
    uint8_t version = 0;
    if (!file.Read(text, kHeaderSize) || !file.ReadByte(version) || version != kTBSaveFileVersion)
        return false;
    // The text up to its first zero byte.
    const void* zero = std::memchr(text, 0, kHeaderSize);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : kHeaderSize;
    return length == std::strlen(kHeaderText.bytes) && std::memcmp(text, kHeaderText.bytes, length) == 0;
}

TBMissionSavePackage* TBGamePackageSaver::GetMissionSavePackage() const
{
    return PackageAs<TBMissionSavePackage>(*this, TBMissionSavePackageID);
}
TBTilePuzzleSavePackage* TBGamePackageSaver::GetTilePuzzleSavePackage() const
{
    return PackageAs<TBTilePuzzleSavePackage>(*this, TBTilePuzzleSavePackageID);
}
TBConcentrationSavePackage* TBGamePackageSaver::GetConcentrationSavePackage() const
{
    return PackageAs<TBConcentrationSavePackage>(*this, TBConcentrationSavePackageID);
}
TBStonePuzzleSavePackage* TBGamePackageSaver::GetStonePuzzleSavePackage() const
{
    return PackageAs<TBStonePuzzleSavePackage>(*this, TBStonePuzzleSavePackageID);
}
TBCipherPuzzleSavePackage* TBGamePackageSaver::GetCipherPuzzleSavePackage() const
{
    return PackageAs<TBCipherPuzzleSavePackage>(*this, TBCipherPuzzleSavePackageID);
}
TBCarouselPuzzleSavePackage* TBGamePackageSaver::GetCarouselPuzzleSavePackage() const
{
    return PackageAs<TBCarouselPuzzleSavePackage>(*this, TBCarouselPuzzleSavePackageID);
}
TBRuinHieroglyphPuzzleSavePackage* TBGamePackageSaver::GetRuinHieroglyphPuzzleSavePackage() const
{
    return PackageAs<TBRuinHieroglyphPuzzleSavePackage>(*this, TBRuinHieroglyphPuzzleSavePackageID);
}
TBBeaconPuzzleSavePackage* TBGamePackageSaver::GetBeaconPuzzleSavePackage() const
{
    return PackageAs<TBBeaconPuzzleSavePackage>(*this, TBBeaconPuzzleSavePackageID);
}
TBGridCoordinatePuzzleSavePackage* TBGamePackageSaver::GetGridCoordinatePuzzleSavePackage() const
{
    return PackageAs<TBGridCoordinatePuzzleSavePackage>(*this, TBGridCoordinatePuzzleSavePackageID);
}
TBHerbPuzzleSavePackage* TBGamePackageSaver::GetHerbPuzzleSavePackage() const
{
    return PackageAs<TBHerbPuzzleSavePackage>(*this, TBHerbPuzzleSavePackageID);
}
TBHorseBrassPuzzleSavePackage* TBGamePackageSaver::GetHorseBrassPuzzleSavePackage() const
{
    return PackageAs<TBHorseBrassPuzzleSavePackage>(*this, TBHorseBrassPuzzleSavePackageID);
}
TBClockPuzzleSavePackage* TBGamePackageSaver::GetClockPuzzleSavePackage() const
{
    return PackageAs<TBClockPuzzleSavePackage>(*this, TBClockPuzzleSavePackageID);
}
TBJigsawPuzzleSavePackage* TBGamePackageSaver::GetJigsawPuzzleSavePackage() const
{
    return PackageAs<TBJigsawPuzzleSavePackage>(*this, TBJigsawPuzzleSavePackageID);
}
TBLockPuzzleSavePackage* TBGamePackageSaver::GetLockPuzzleSavePackage() const
{
    return PackageAs<TBLockPuzzleSavePackage>(*this, TBLockPuzzleSavePackageID);
}
TBContinentPuzzleSavePackage* TBGamePackageSaver::GetContinentPuzzleSavePackage() const
{
    return PackageAs<TBContinentPuzzleSavePackage>(*this, TBContinentPuzzleSavePackageID);
}
TBMosaicPuzzleSavePackage* TBGamePackageSaver::GetMosaicPuzzleSavePackage() const
{
    return PackageAs<TBMosaicPuzzleSavePackage>(*this, TBMosaicPuzzleSavePackageID);
}
