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

// The three lists of one drag-and-drop puzzle.
struct TBDragDropPieceLists {
    bool Read(UUReader& reader);
    bool Write(UUWriter& writer) const;
    void Reset();

    UUVector<int32_t> states;
    UUVector<UUPointBase> slotPoints;
    UUVector<UUPointBase> trayPoints;
};

// Package of the clock (11), jigsaw (12), continent (14) and mosaic (15)
// puzzles, and base of the lock's (13).
class TBDragDropPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBDragDropPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    bool Read(UUReader& reader) override { return pieces.Read(reader); }
    bool Write(UUWriter& writer) const override { return pieces.Write(writer); }
    void Reset() override { pieces.Reset(); }

    TBDragDropPieceLists pieces;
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

// Package 10: the same layout and stream form, on the package base itself.
class TBHorseBrassPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBHorseBrassPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    bool Read(UUReader& reader) override { return pieces.Read(reader); }
    bool Write(UUWriter& writer) const override { return pieces.Write(writer); }
    void Reset() override { pieces.Reset(); }

    TBDragDropPieceLists pieces;
};
