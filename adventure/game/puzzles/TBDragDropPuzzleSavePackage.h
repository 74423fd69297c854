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

// The fields, the stream form and the reset that every drag-and-drop
// package has; the horse-brass package has them without being one of the
// drag-and-drop packages.
class TBPieceListSavePackage : public TBSavePackage {
public:
    explicit TBPieceListSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    bool Read(UUReader& reader) override;
    bool Write(UUWriter& writer) const override;
    void Reset() override;

    UUVector<int32_t> states_;
    UUVector<UUPointBase> slotPoints_;
    UUVector<UUPointBase> trayPoints_;
};

// Package of the clock (11), jigsaw (12), continent (14) and mosaic (15)
// puzzles, and base of the lock's (13).
class TBDragDropPuzzleSavePackage : public TBPieceListSavePackage {
public:
    using TBPieceListSavePackage::TBPieceListSavePackage;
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

// Package 10.
class TBHorseBrassPuzzleSavePackage : public TBPieceListSavePackage {
public:
    using TBPieceListSavePackage::TBPieceListSavePackage;
};
