#pragma once
// Package 0 of the save file: the player's progress outside the puzzles
// (where the player is, what was gathered, visits, the shuffled sequences
// that vary what characters say, the last speech of two characters, the
// selections of two screens and the values left for the next start of the
// mission act).
#include <cstdint>

#include "foundation/uu/UUList.h"
#include "foundation/uu/UUMap.h"
#include "foundation/uu/UUPair.h"
#include "foundation/uu/UUShuffledSequence.h"
#include "foundation/uu/UUVector.h"
#include "game/TBSavePackage.h"
#include "mmfw/resource/MMResourceID.h"
#include "mmfw/script/MMScript.h"

// A location id and how often it was entered.
using TBLocationVisit = UUPair<int32_t, uint32_t>;

class TBMissionSavePackage : public TBSavePackage {
public:
    // Location ids run from 0 to kLastLocation.
    static constexpr int32_t kLastLocation = 61;
    static constexpr int32_t kSequenceCount = 5;

    // gameTable: the game table, whose row 0 names, at byte offsets 4, 8,
    // 12, 16 and 20, the tables that the five shuffled sequences draw rows
    // of (the stage's table 14).
    TBMissionSavePackage(TBStage* stage, const MMScript& gameTable);
    ~TBMissionSavePackage() override = default;

    // Reading is meant for a new or reset package: the byte lists and the
    // speech lists are appended to, the visits replaced. A location outside
    // 0 to kLastLocation fails it. After it, a subscene table that names no
    // script table clears its flag, and a sequence whose range is not its
    // table's rows starts afresh.
    bool Read(UUReader& reader) override;
    bool Write(UUWriter& writer) const override;
    void Reset() override;

    // Adds 1 to the location's count, appending it with 1 when it is new.
    void CountVisit(int32_t visited);
    // 0 for a location never entered.
    uint32_t GetVisitCount(int32_t visited) const;
    // In order of first visit.
    const UUList<TBLocationVisit>& GetVisits() const { return visits_; }

    // Each draws the next row of its sequence's table and gives the script
    // ID at byte 0 of that row.
    MMResourceID NextIntroAction() { return NextOf(0); }
    MMResourceID NextAlternateIntroAction() { return NextOf(1); }
    MMResourceID NextIdlePrompt() { return NextOf(2); }
    MMResourceID NextAlternateIdlePrompt() { return NextOf(3); }
    MMResourceID NextTravelNarration() { return NextOf(4); }
    const UUShuffledSequence& GetSequence(int32_t i) const { return sequences_[i]; }

    // The action tables a character spoke in the last action group that
    // made it speak.
    void AddSpeechAction(int32_t character, MMResourceID action);
    void ClearSpeechActions(int32_t character);
    // A copy; empty for a character that never spoke.
    UUVector<MMResourceID> GetSpeechActions(int32_t character) const;

    // Read and changed directly by the game.
    uint8_t mission_ = 0;
    int32_t location_ = 0;
    bool scrollOffsetValid_ = false;
    int16_t scrollOffset_ = 0;
    bool inSubscene_ = false;
    MMResourceID subsceneTable_ = 0;
    UUList<uint8_t> flags_;
    UUList<uint8_t> clues_;
    UUList<uint8_t> equipment_;
    UUList<uint8_t> items_;
    uint8_t selectedClue_ = 0;
    uint8_t equipmentPage_ = 0;
    bool introductionSeen_ = false;
    uint8_t pendingMission_ = 0;
    int32_t pendingLocation_ = 0;
    bool pendingLocationValid_ = false;
    MMResourceID pendingSubsceneTable_ = 0;
    bool pendingSubsceneValid_ = false;

private:
    MMResourceID NextOf(int32_t i);
    bool ReadVisits(UUReader& reader);
    bool WriteVisits(UUWriter& writer) const;
    bool ReadSpeech(UUReader& reader);
    bool WriteSpeech(UUWriter& writer) const;
    // The range of sequence i: its table's rows.
    int32_t RowsOf(int32_t i) const;

    UUList<TBLocationVisit> visits_;
    MMScript sequenceTables_[kSequenceCount];
    UUShuffledSequence sequences_[kSequenceCount];
    // UUMap lookups are not const.
    mutable UUMap<int32_t, UUVector<MMResourceID>> speech_;
};
