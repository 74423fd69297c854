#pragma once
// Packages 7, 8 and 9: one byte per beacon (the beacon puzzle's digits), per
// grid row (the grid coordinate puzzle's levels) or per herb (the herb
// puzzle's portions). The three share one layout and stream form.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBBeaconPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBBeaconPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // A byte list.
    bool Read(UUReader& reader) override { return values_.ReadFrom(reader); }
    bool Write(UUWriter& writer) const override { return values_.WriteTo(writer); }
    void Reset() override { values_.Clear(); }

    UUVector<uint8_t> values_;
};

// One level per row of the grid.
class TBGridCoordinatePuzzleSavePackage : public TBBeaconPuzzleSavePackage {
public:
    using TBBeaconPuzzleSavePackage::TBBeaconPuzzleSavePackage;
};

// The portions of each herb.
class TBHerbPuzzleSavePackage : public TBBeaconPuzzleSavePackage {
public:
    using TBBeaconPuzzleSavePackage::TBBeaconPuzzleSavePackage;
};
