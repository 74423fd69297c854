#pragma once
// Package 4: the cipher puzzle's dial positions.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBCipherPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBCipherPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // An int list: one position per dial.
    bool Read(UUReader& reader) override { return TBReadIntList(reader, positions_); }
    bool Write(UUWriter& writer) const override { return TBWriteIntList(writer, positions_); }
    void Reset() override { positions_.Clear(); }

    UUVector<int32_t> positions_;
};
