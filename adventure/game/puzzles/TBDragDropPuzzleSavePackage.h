#pragma once
// The drag-and-drop puzzles' packages: per piece (by its row in the pieces
// table) its state, the point of the slot it sits on and its place in the
// tray. Stream form: an int list of n states (0 on a slot, 1 in the tray),
// n point words of slot points, n point words of tray points. Writing fails
// when the three lists are not all of one length.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

// The stream form of the three lists, shared by both package classes.
bool TBReadDragDropPieces(UUReader& reader, UUVector<int32_t>& states, UUVector<UUPointBase>& slotPoints,
                          UUVector<UUPointBase>& trayPoints);
bool TBWriteDragDropPieces(UUWriter& writer, const UUVector<int32_t>& states, const UUVector<UUPointBase>& slotPoints,
                           const UUVector<UUPointBase>& trayPoints);

// Package of the clock (11), jigsaw (12), continent (14) and mosaic (15)
// puzzles, and base of the lock's (13).
class TBDragDropPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBDragDropPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    bool Read(UUReader& reader) override { return TBReadDragDropPieces(reader, states_, slotPoints_, trayPoints_); }
    bool Write(UUWriter& writer) const override
    {
        return TBWriteDragDropPieces(writer, states_, slotPoints_, trayPoints_);
    }
    void Reset() override;

    UUVector<int32_t> states_;
    UUVector<UUPointBase> slotPoints_;
    UUVector<UUPointBase> trayPoints_;
};

class TBClockPuzzleSavePackage : public TBDragDropPuzzleSavePackage {
public:
    using TBDragDropPuzzleSavePackage::TBDragDropPuzzleSavePackage;
};

class TBJigsawPuzzleSavePackage : public TBDragDropPuzzleSavePackage {
public:
    using TBDragDropPuzzleSavePackage::TBDragDropPuzzleSavePackage;
};

class TBContinentPuzzleSavePackage : public TBDragDropPuzzleSavePackage {
public:
    using TBDragDropPuzzleSavePackage::TBDragDropPuzzleSavePackage;
};

class TBMosaicPuzzleSavePackage : public TBDragDropPuzzleSavePackage {
public:
    using TBDragDropPuzzleSavePackage::TBDragDropPuzzleSavePackage;
};

// Package 10: the same fields and stream form, on the package base itself.
class TBHorseBrassPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBHorseBrassPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    bool Read(UUReader& reader) override { return TBReadDragDropPieces(reader, states_, slotPoints_, trayPoints_); }
    bool Write(UUWriter& writer) const override
    {
        return TBWriteDragDropPieces(writer, states_, slotPoints_, trayPoints_);
    }
    void Reset() override;

    UUVector<int32_t> states_;
    UUVector<UUPointBase> slotPoints_;
    UUVector<UUPointBase> trayPoints_;
};
