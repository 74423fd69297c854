#pragma once
// Package 3: the stones pressed in the stone puzzle, in order.
#include <cstdint>

#include "foundation/uu/UUList.h"
#include "game/TBSavePackage.h"

class TBStonePuzzleSavePackage : public TBSavePackage {
public:
    explicit TBStonePuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // A byte list; reading appends the stored stones to the list.
    bool Read(UUReader& reader) override { return stones_.ReadFrom(reader); }
    bool Write(UUWriter& writer) const override { return stones_.WriteTo(writer); }
    void Reset() override { stones_.Clear(); }

    // Exactly the required number of stones, stone k pressed k-th.
    bool IsSolved() const;
    // Every stone k so far was pressed k-th.
    bool IsCorrectBeginning() const;

    UUList<uint8_t> stones_;
    // The length of a solution; not stored.
    uint8_t requiredLength_ = 5;
};
