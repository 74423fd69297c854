#pragma once
// Package 1: the sliding tile puzzle's board between visits.
#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBTilePuzzleSavePackage : public TBSavePackage {
public:
    explicit TBTilePuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // started, then only when started: the empty cell as one point word, a
    // u32 count n and n point words.
    bool Read(UUReader& reader) override;
    bool Write(UUWriter& writer) const override;
    // Clears started only: the cell and the points stay.
    void Reset() override { started_ = false; }

    bool started_ = false;
    // The empty cell (column, row).
    UUPointBase emptyCell_;
    // Per tile on the board, column by column: its cell, its home position
    // and its current position.
    UUVector<UUPointBase> points_;
};
