#pragma once
// Package 13: the lock puzzle's pieces and the positions its rings are set
// to.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "game/puzzles/TBDragDropPuzzleSavePackage.h"

class TBLockPuzzleSavePackage : public TBDragDropPuzzleSavePackage {
public:
    explicit TBLockPuzzleSavePackage(TBStage* stage) : TBDragDropPuzzleSavePackage(stage) {}

    // The drag-and-drop form, then an int list of ring positions.
    bool Read(UUReader& reader) override
    {
        return TBDragDropPuzzleSavePackage::Read(reader) && TBReadIntList(reader, ringPositions_);
    }
    bool Write(UUWriter& writer) const override
    {
        return TBDragDropPuzzleSavePackage::Write(writer) && TBWriteIntList(writer, ringPositions_);
    }
    void Reset() override
    {
        TBDragDropPuzzleSavePackage::Reset();
        ringPositions_.Clear();
    }

    UUVector<int32_t> ringPositions_;
};
