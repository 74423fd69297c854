/*
 * Builds a script file in memory, opens it through the loader and supplies two save models that
 * match its default tables. Tables are numbered by the order of the AddTable calls, so the game
 * table must come first, then the five action tables, and the subscene table last. The ID helpers
 * of the class and the references in row 0 rest on that order.
 */
#include "support/game/SaveGameTables.h"

#include <vector>

#include "mmfw/script/MMScriptFile.h"
#include "support/mmfw/ScriptTableWriter.h"

SaveGameTables::SaveGameTables(std::array<int32_t, 5> sequenceRows) : rows_(sequenceRows)
{
    ScriptTableWriter w;
    w.SetFileNumber(kFileNumber);
    w.SetBaseFileNumber(kFileNumber);
    const uint16_t game = w.AddTableType(24);
    const uint16_t action = w.AddTableType(4);
    ScriptTableWriter::Table& table = w.AddTable(game);
    table.AddRow();
    for (int32_t s = 0; s < 5; ++s)
        table.SetReference(0, 4 + 4 * s,
                           ScriptTableWriter::ReferenceTo(kFileNumber, kFileNumber, static_cast<uint16_t>(1 + s)));
    for (int32_t s = 0; s < 5; ++s) {
        ScriptTableWriter::Table& rows = w.AddTable(action);
        for (int32_t r = 0; r < rows_[static_cast<size_t>(s)]; ++r) {
            rows.AddRow();
            // Sequence 2, row 1 gets index 100 + 20 + 1 = 121. IDs stay distinct between sequences
            // only up to 10 rows each, as row 10 of one would equal row 0 of the next.
            rows.SetReference(
                r, 0, ScriptTableWriter::ReferenceTo(kFileNumber, kFileNumber, MMGetResourceIndex(ActionOf(s, r))));
        }
    }
    w.AddTable(action).AddRow();
    const std::vector<uint8_t> bytes = w.Build();
    stream_.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    loader_ = MMOpenScriptStream(&stream_, "/data/", "Tamsel.mms");
    gameTable_.Open(TableID(0));
}

SaveGameTables::~SaveGameTables()
{
    // The table was opened after the loader and is closed before it goes. stream_ is destroyed
    // after this body, so the loader never outlives it.
    gameTable_.Close();
    delete loader_;
}

SaveFileModel SaveGameTables::NewPlayerModel()
{
    SaveFileModel model;
    // Ends of 1 to 5 fit the default row counts; an object made with other counts needs its own
    // ends.
    for (int s = 0; s < 5; ++s)
        model.mission.sequences[s].end = s + 1;
    return model;
}

SaveFileModel SaveGameTables::SampleModel()
{
    SaveFileModel model = NewPlayerModel();
    SaveFileMission& m = model.mission;
    m.mission = 1;
    m.location = 17;
    m.scrollOffsetValid = true;
    m.scrollOffset = 320;
    m.inSubscene = true;
    m.subsceneTable = SubsceneTable();
    m.flags = {3, 11, 40};
    m.clues = {1, 2};
    m.equipment = {6};
    m.items = {3};
    m.visits = {{17, 3}, {2, 1}};
    m.sequences[4] = {0, 5, 2, 4, true, {1, 3, 4, 0, 2}};
    m.selectedClue = 2;
    m.equipmentPage = 1;
    m.speech = {{3, {TableID(7), TableID(8)}}, {4, {TableID(9)}}};
    m.introductionSeen = true;
    m.pendingMission = 2;
    // pendingLocationValid stays false: Mission stores the location either way, so the value must
    // still survive writing and reading.
    m.pendingLocation = 30;
    m.pendingSubsceneTable = SubsceneTable();
    m.pendingSubsceneValid = true;
    model.tile = {true, {2, 2}, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {100, 0}, {100, 80}}};
    model.concentration = {
        true, {false, true}, {5, 9}, {true, false, true, true}, {{10, 10}, {90, 10}, {10, 90}, {-2, -3}}};
    model.stones = {0, 1};
    model.cipher = {2, 0, 7};
    model.carousel = {{4}, {0}, {{200, 120}}, {{20, 400}}};
    model.glyphs = {0, 1, 2};
    model.beacon = {1, 2, 3};
    model.grid = {0, 4};
    model.herb = {2, 0, 1};
    model.horseBrass = {{1, 0}, {{0, 0}, {50, 60}}, {{300, 400}, {310, 400}}};
    model.clock = {{0}, {{5, 5}}, {{6, 6}}};
    model.jigsaw = {{1, 1}, {{0, 0}, {0, 0}}, {{1, 2}, {3, 4}}};
    model.lock = {{1}, {{0, 0}}, {{70, 80}}};
    model.lockRings = {3, 1, 0};
    model.continent = {{0, 1, 1}, {{9, 9}, {0, 0}, {0, 0}}, {{1, 1}, {2, 2}, {3, 3}}};
    model.mosaic = {{1}, {{0, 0}}, {{-5, 7}}};
    return model;
}
