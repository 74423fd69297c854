#pragma once
// Package 2: a concentration game in progress.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"

class TBConcentrationSavePackage : public TBSavePackage {
public:
    // The pair key of a pair entry that was never set.
    static constexpr int32_t kNoPairKey = -1;

    explicit TBConcentrationSavePackage(TBStage* stage) : TBSavePackage(stage) {}

    // started, then only when started: a u32 card count C, C/2 bools (pair
    // matched), C/2 i32 (pair key), C bools (card face up) and C point words
    // (card positions). Write fails when the lists do not hold C/2 pairs
    // and C cards.
    bool Read(UUReader& reader) override;
    bool Write(UUWriter& writer) const override;
    // Clears started only: the lists stay.
    void Reset() override { started_ = false; }

    // Gives the lists pairs entries and the card lists two per pair; new
    // pairs are not matched and have no key, new cards are face down at
    // (0, 0).
    void SetPairCount(int32_t pairs);

    bool started_ = false;
    // Per pair, in key order.
    UUVector<bool> matched_;
    UUVector<int32_t> pairKeys_;
    // Per card: card A of pair k at 2k, card B at 2k + 1.
    UUVector<bool> faceUp_;
    UUVector<UUPointBase> positions_;
};
