/*
 * Builds a small script file in memory and opens it: one game row that refers to five sequence
 * tables, whose rows refer to actions. The constructor writes, loads and opens in that order, and
 * the destructor undoes it backwards.
 */
#include "support/SaveGameTables.h"

#include <vector>

#include "mmfw/MMScriptFile.h"
#include "support/ScriptTableWriter.h"

SaveGameTables::SaveGameTables(std::array<int32_t, 5> sequenceRows) : rows_(sequenceRows)
{
    ScriptTableWriter w;
    w.SetFileNumber(kFileNumber);
    w.SetBaseFileNumber(kFileNumber);
    const uint16_t game = w.AddTableType(24);
    const uint16_t action = w.AddTableType(4);
    ScriptTableWriter::Table& table = w.AddTable(game);
    table.AddRow();
    // References sit at offsets 4, 8, 12, 16 and 20 of the 24-byte row. Tables are numbered in the
    // order they are added, so sequence s is table 1 + s, named here before it exists.
    for (int32_t s = 0; s < 5; ++s)
        table.SetReference(0, 4 + 4 * s,
                           ScriptTableWriter::ReferenceTo(kFileNumber, kFileNumber, static_cast<uint16_t>(1 + s)));
    for (int32_t s = 0; s < 5; ++s) {
        ScriptTableWriter::Table& rows = w.AddTable(action);
        for (int32_t r = 0; r < rows_[static_cast<size_t>(s)]; ++r) {
            rows.AddRow();
            rows.SetReference(r, 0,
                              ScriptTableWriter::ReferenceTo(kFileNumber, kFileNumber,
                                                             MMGetResourceIndex(ActionOf(s, r))));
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
    // The table is closed while its loader still lives, and the loader goes before the stream_
    // member it was opened on.
    gameTable_.Close();
    delete loader_;
}
