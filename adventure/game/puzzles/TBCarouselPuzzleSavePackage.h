#pragma once
// Package 5: the carousel puzzle's animals, one entry per animal ever placed.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBCarouselPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBCarouselPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // An int list of ids, an int list of n states, n point words of slot
    // positions and n of tray positions. Reading fails when the two counts
    // differ; writing fails when the four lists are not all of one length.
    bool Read(UUReader& reader) override;
    bool Write(UUWriter& writer) const override;
    void Reset() override;

    // Four parallel lists: the animal's row in the animals table, its state
    // (0 on a slot, 1 in the tray), its slot position and its tray position.
    UUVector<int32_t> ids_;
    UUVector<int32_t> states_;
    UUVector<UUPointBase> slotPositions_;
    UUVector<UUPointBase> trayPositions_;
};
