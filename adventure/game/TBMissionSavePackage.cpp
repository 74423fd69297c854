#include "game/TBMissionSavePackage.h"

#include <utility>

namespace {
// Byte offsets in row 0 of the game table of the five sequences' tables.
constexpr uint16_t kSequenceTableOffsets[TBMissionSavePackage::kSequenceCount] = {4, 8, 12, 16, 20};

bool IsLocation(int32_t location)
{
    return location >= 0 && location <= TBMissionSavePackage::kLastLocation;
}

// The id names a table of an open script file.
bool NamesScriptTable(MMResourceID id)
{
    if (id == kMMNoResource)
        return false;
    const MMScript table(id);
    return MMGetResourceIndex(id) < table.GetTableCount();
}
} // namespace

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
    mission = 0;
    location = 0;
    scrollOffsetValid = false;
    scrollOffset = 0;
    inSubscene = false;
    subsceneTable = 0;
    flags.Clear();
    clues.Clear();
    equipment.Clear();
    items.Clear();
    visits_.Clear();
    for (int32_t i = 0; i < kSequenceCount; ++i)
        sequences_[i] = UUShuffledSequence(0, RowsOf(i));
    selectedClue = 0;
    equipmentPage = 0;
    speech_.Clear();
    introductionSeen = false;
    pendingMission = 0;
    pendingLocation = 0;
    pendingLocationValid = false;
    pendingSubsceneTable = 0;
    pendingSubsceneValid = false;
}

bool TBMissionSavePackage::Read(UUReader& reader)
{
    bool ok = reader.ReadByte(mission) && reader.ReadLong(location) && IsLocation(location) &&
              reader.ReadBool(scrollOffsetValid) && (!scrollOffsetValid || reader.ReadShort(scrollOffset)) &&
              reader.ReadBool(inSubscene) && (!inSubscene || reader.ReadLong(subsceneTable)) &&
              flags.ReadFrom(reader) && clues.ReadFrom(reader) && equipment.ReadFrom(reader) &&
              items.ReadFrom(reader) && ReadVisits(reader);
    for (int32_t i = 0; ok && i < kSequenceCount; ++i)
        ok = sequences_[i].Read(reader);
    ok = ok && reader.ReadByte(selectedClue) && reader.ReadByte(equipmentPage) && ReadSpeech(reader) &&
         reader.ReadBool(introductionSeen) && reader.ReadByte(pendingMission) && reader.ReadLong(pendingLocation) &&
         IsLocation(pendingLocation) && reader.ReadBool(pendingLocationValid) &&
         reader.ReadLong(pendingSubsceneTable) && reader.ReadBool(pendingSubsceneValid);
    if (!ok)
        return false;
    // Values that would lead the game to a table that is not there.
    if (inSubscene && !NamesScriptTable(subsceneTable))
        inSubscene = false;
    if (pendingSubsceneValid && !NamesScriptTable(pendingSubsceneTable))
        pendingSubsceneValid = false;
    for (int32_t i = 0; i < kSequenceCount; ++i)
        if (sequences_[i].GetFirst() != 0 || sequences_[i].GetEnd() != RowsOf(i))
            sequences_[i] = UUShuffledSequence(0, RowsOf(i));
    return true;
}

bool TBMissionSavePackage::Write(UUWriter& writer) const
{
    bool ok = writer.WriteByte(mission) && writer.WriteLong(location) && writer.WriteBool(scrollOffsetValid) &&
              (!scrollOffsetValid || writer.WriteShort(scrollOffset)) && writer.WriteBool(inSubscene) &&
              (!inSubscene || writer.WriteLong(subsceneTable)) && flags.WriteTo(writer) && clues.WriteTo(writer) &&
              equipment.WriteTo(writer) && items.WriteTo(writer) && WriteVisits(writer);
    for (int32_t i = 0; ok && i < kSequenceCount; ++i)
        ok = sequences_[i].Write(writer);
    return ok && writer.WriteByte(selectedClue) && writer.WriteByte(equipmentPage) && WriteSpeech(writer) &&
           writer.WriteBool(introductionSeen) && writer.WriteByte(pendingMission) &&
           writer.WriteLong(pendingLocation) && writer.WriteBool(pendingLocationValid) &&
           writer.WriteLong(pendingSubsceneTable) && writer.WriteBool(pendingSubsceneValid);
}

bool TBMissionSavePackage::ReadVisits(UUReader& reader)
{
    visits_.Clear();
    // n location ids, then n counts.
    int32_t n = 0;
    if (!TBReadCount(reader, 8, n))
        return false;
    UUVector<int32_t> locations;
    UUVector<int32_t> counts;
    locations.Resize(n);
    counts.Resize(n);
    if (!reader.ReadLongs(locations.Begin(), n) || !reader.ReadLongs(counts.Begin(), n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        visits_.PushBack(TBLocationVisit{locations[i], static_cast<uint32_t>(counts[i])});
    return true;
}

bool TBMissionSavePackage::WriteVisits(UUWriter& writer) const
{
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
    return sequenceTables_[i].GetScriptID(sequences_[i].Next(), 0);
}

void TBMissionSavePackage::AddSpeechAction(int32_t character, MMResourceID action)
{
    speech_[character].PushBack(action);
}

void TBMissionSavePackage::ClearSpeechActions(int32_t character)
{
    speech_[character].Clear();
}

UUVector<MMResourceID> TBMissionSavePackage::GetSpeechActions(int32_t character) const
{
    auto found = speech_.Find(character);
    return found != speech_.End() ? found->second : UUVector<MMResourceID>();
}
