#pragma once
// Package 6: the glyphs pressed in the ruin hieroglyph puzzle, in order.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBRuinHieroglyphPuzzleSavePackage : public TBSavePackage {
public:
    explicit TBRuinHieroglyphPuzzleSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // An i16 list of glyph indexes.
    bool Read(UUReader& reader) override { return TBReadShortList(reader, glyphs_); }
    bool Write(UUWriter& writer) const override { return TBWriteShortList(writer, glyphs_); }
    void Reset() override { glyphs_.Clear(); }

    UUVector<int16_t> glyphs_;
};
