/*
 * Holds the mission's progress and turns it into bytes and back. Write and Read go through the
 * fields in one fixed order without tags, so a change to one must be matched in the other. Read
 * returns false at the first bad value and leaves the fields half filled; the saver's Load then
 * calls Reset on its packages. Each shuffled sequence is paired with a script table opened in the
 * constructor, whose row count sets the sequence's range.
 */
#include "game/TBMissionSavePackage.h"

#include <utility>

namespace {
// Byte offsets in row 0 of the game table of the five sequences' tables.
constexpr uint16_t kSequenceTableOffsets[TBMissionSavePackage::kSequenceCount] = {4, 8, 12, 16, 20};

bool IsLocation(int32_t id)
{
    return id >= 0 && id <= TBMissionSavePackage::kLastLocation;
}

// The id names a table of an open script file.
bool NamesScriptTable(MMResourceID id)
{
    if (id == kMMNoResource)
        return false;
    // Indexes count from 0: in a file with 5 tables, 4 passes and 5 fails.
    const MMScript table(id);
    return MMGetResourceIndex(id) < table.GetTableCount();
}
}  // namespace

// The tables are opened before Reset, which sizes the sequences by their row counts and leaves the
// tables open.
TBMissionSavePackage::TBMissionSavePackage(TBStage* stage, const MMScript& gameTable) : TBSavePackage(stage)
{
    for (int32_t i = 0; i < kSequenceCount; ++i)
        sequenceTables_[i].Open(gameTable.GetScriptID(0, kSequenceTableOffsets[i]));
    Reset();
}

int32_t TBMissionSavePackage::RowsOf(int32_t i) const
{
    return static_cast<int32_t>(sequenceTables_[i].GetRowCount());
}

void TBMissionSavePackage::Reset()
{
    mission_ = 0;
    location_ = 0;
    scrollOffsetValid_ = false;
    scrollOffset_ = 0;
    inSubscene_ = false;
    subsceneTable_ = 0;
    flags_.Clear();
    clues_.Clear();
    equipment_.Clear();
    items_.Clear();
    visits_.Clear();
    for (int32_t i = 0; i < kSequenceCount; ++i)
        sequences_[i] = UUShuffledSequence(0, RowsOf(i));
    selectedClue_ = 0;
    equipmentPage_ = 0;
    speech_.Clear();
    introductionSeen_ = false;
    pendingMission_ = 0;
    pendingLocation_ = 0;
    pendingLocationValid_ = false;
    pendingSubsceneTable_ = 0;
    pendingSubsceneValid_ = false;
}

bool TBMissionSavePackage::Read(UUReader& reader)
{
    // A flag is read before the value it guards: when scrollOffsetValid_ is false the short is
    // absent and inSubscene_ comes next. Reading the short regardless would shift all later
    // fields.
    bool ok = reader.ReadByte(mission_) && reader.ReadLong(location_) && IsLocation(location_) &&
              reader.ReadBool(scrollOffsetValid_) && (!scrollOffsetValid_ || reader.ReadShort(scrollOffset_)) &&
              reader.ReadBool(inSubscene_) && (!inSubscene_ || reader.ReadLong(subsceneTable_)) &&
              flags_.ReadFrom(reader) && clues_.ReadFrom(reader) && equipment_.ReadFrom(reader) &&
              items_.ReadFrom(reader) && ReadVisits(reader);
    for (int32_t i = 0; ok && i < kSequenceCount; ++i)
        ok = sequences_[i].Read(reader);
    // Unlike subsceneTable_, the pending values are stored even when their flags are false, so
    // pendingLocation_ must be 0 to 61 even when not in use.
    ok = ok && reader.ReadByte(selectedClue_) && reader.ReadByte(equipmentPage_) && ReadSpeech(reader) &&
         reader.ReadBool(introductionSeen_) && reader.ReadByte(pendingMission_) && reader.ReadLong(pendingLocation_) &&
         IsLocation(pendingLocation_) && reader.ReadBool(pendingLocationValid_) &&
         reader.ReadLong(pendingSubsceneTable_) && reader.ReadBool(pendingSubsceneValid_);
    if (!ok)
        return false;
    // Values that would lead the game to a table that is not there.
    if (inSubscene_ && !NamesScriptTable(subsceneTable_))
        inSubscene_ = false;
    if (pendingSubsceneValid_ && !NamesScriptTable(pendingSubsceneTable_))
        pendingSubsceneValid_ = false;
    // A saved range of 0 to 8 with a table of 6 rows could draw row 7, which does not exist. The
    // sequence's saved order is given up, but the load still succeeds.
    for (int32_t i = 0; i < kSequenceCount; ++i)
        if (sequences_[i].GetFirst() != 0 || sequences_[i].GetEnd() != RowsOf(i))
            sequences_[i] = UUShuffledSequence(0, RowsOf(i));
    return true;
}

bool TBMissionSavePackage::Write(UUWriter& writer) const
{
    bool ok = writer.WriteByte(mission_) && writer.WriteLong(location_) && writer.WriteBool(scrollOffsetValid_) &&
              (!scrollOffsetValid_ || writer.WriteShort(scrollOffset_)) && writer.WriteBool(inSubscene_) &&
              (!inSubscene_ || writer.WriteLong(subsceneTable_)) && flags_.WriteTo(writer) && clues_.WriteTo(writer) &&
              equipment_.WriteTo(writer) && items_.WriteTo(writer) && WriteVisits(writer);
    for (int32_t i = 0; ok && i < kSequenceCount; ++i)
        ok = sequences_[i].Write(writer);
    return ok && writer.WriteByte(selectedClue_) && writer.WriteByte(equipmentPage_) && WriteSpeech(writer) &&
           writer.WriteBool(introductionSeen_) && writer.WriteByte(pendingMission_) &&
           writer.WriteLong(pendingLocation_) && writer.WriteBool(pendingLocationValid_) &&
           writer.WriteLong(pendingSubsceneTable_) && writer.WriteBool(pendingSubsceneValid_);
}

bool TBMissionSavePackage::ReadVisits(UUReader& reader)
{
    visits_.Clear();
    // n location ids, then n counts.
    int32_t n = 0;
    // A visit takes 8 bytes, four for the id and four for the count.
    if (!TBReadCount(reader, 8, n))
        return false;
    UUVector<int32_t> locations;
    UUVector<int32_t> counts;
    locations.Resize(n);
    counts.Resize(n);
    if (!reader.ReadLongs(locations.Begin(), n) || !reader.ReadLongs(counts.Begin(), n))
        return false;
    // The cast restores the unsigned counts that WriteVisits stored: 4294967295 is read as -1 and
    // becomes 4294967295 again. Appending in file order keeps the order of first visit.
    for (int32_t i = 0; i < n; ++i)
        visits_.PushBack(TBLocationVisit{locations[i], static_cast<uint32_t>(counts[i])});
    return true;
}

bool TBMissionSavePackage::WriteVisits(UUWriter& writer) const
{
    // Ids and counts are split to match ReadVisits: visits (5, 2) and (9, 1) are written as 2, 5,
    // 9, 2, 1.
    UUVector<int32_t> locations;
    UUVector<uint32_t> counts;
    locations.Reserve(visits_.GetCount());
    counts.Reserve(visits_.GetCount());
    for (const TBLocationVisit& visit : visits_) {
        locations.PushBack(visit.first);
        counts.PushBack(visit.second);
    }
    return writer.WriteLong(visits_.GetCount()) && writer.WriteLongs(locations.Begin(), locations.GetCount()) &&
           writer.WriteLongs(counts.Begin(), counts.GetCount());
}

bool TBMissionSavePackage::ReadSpeech(UUReader& reader)
{
    // Each entry holds at least its character and its length.
    int32_t n = 0;
    if (!TBReadCount(reader, 8, n))
        return false;
    // Entries go straight into the map, so a failure leaves the earlier ones there until Reset.
    for (int32_t i = 0; i < n; ++i) {
        int32_t character = 0;
        UUVector<MMResourceID> actions;
        if (!reader.ReadLong(character) || !TBReadIntList(reader, actions))
            return false;
        // A character stored twice keeps its first list.
        speech_.Emplace(character, std::move(actions));
    }
    return true;
}

bool TBMissionSavePackage::WriteSpeech(UUWriter& writer) const
{
    if (!writer.WriteLong(speech_.GetCount()))
        return false;
    for (const auto& entry : speech_)
        if (!writer.WriteLong(entry.first) || !TBWriteIntList(writer, entry.second))
            return false;
    return true;
}

void TBMissionSavePackage::CountVisit(int32_t visited)
{
    // Updating in place keeps one entry per location and the order of first visit.
    for (TBLocationVisit& visit : visits_) {
        if (visit.first == visited) {
            ++visit.second;
            return;
        }
    }
    visits_.PushBack(TBLocationVisit{visited, 1});
}

uint32_t TBMissionSavePackage::GetVisitCount(int32_t visited) const
{
    for (const TBLocationVisit& visit : visits_)
        if (visit.first == visited)
            return visit.second;
    return 0;
}

MMResourceID TBMissionSavePackage::NextOf(int32_t i)
{
    // A draw changes the sequence that Write saves, so calling this affects the next save.
    return sequenceTables_[i].GetScriptID(sequences_[i].Next(), 0);
}

void TBMissionSavePackage::AddSpeechAction(int32_t character, MMResourceID action)
{
    speech_[character].PushBack(action);
}

void TBMissionSavePackage::ClearSpeechActions(int32_t character)
{
    // The entry stays with an empty list, so WriteSpeech still counts and writes it.
    speech_[character].Clear();
}

UUVector<MMResourceID> TBMissionSavePackage::GetSpeechActions(int32_t character) const
{
    // Find is used rather than the index operator, so that asking about a character without speech
    // adds no entry.
    auto found = speech_.Find(character);
    return found != speech_.End() ? found->second : UUVector<MMResourceID>();
}
