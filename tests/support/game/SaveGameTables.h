#pragma once
// An open script file with the tables that the adventure's save packages
// read, for save tests and the save file fuzz target. Table 0 is a game
// table whose row 0 names tables 1 to 5 at byte offsets 4 to 20 (the
// mission package's five shuffled sequences); table s (1 to 5) has the
// chosen number of rows, row r holding at byte 0 a reference whose script ID
// is ActionOf(s - 1, r). Table 6 is a subscene table.
//
// The file is registered while the object lives; make one per test.
#include <array>
#include <cstdint>

#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/resource/MMResourceID.h"
#include "mmfw/script/MMScript.h"
#include "support/game/SaveFileWriter.h"

class MMScriptLoader;

class SaveGameTables {
public:
    static constexpr uint16_t kFileNumber = 40;

    explicit SaveGameTables(std::array<int32_t, 5> sequenceRows = {1, 2, 3, 4, 5});
    ~SaveGameTables();
    SaveGameTables(const SaveGameTables&) = delete;
    SaveGameTables& operator=(const SaveGameTables&) = delete;

    bool IsOpen() const { return loader_ != nullptr; }
    const MMScript& GameTable() const { return gameTable_; }
    int32_t SequenceRows(int32_t sequence) const { return rows_[static_cast<size_t>(sequence)]; }
    // The script ID in row r of sequence s's table (s from 0).
    static MMResourceID ActionOf(int32_t sequence, int32_t row) { return TableID(100 + 10 * sequence + row); }
    // A table of the file: 6 is the subscene table; 7 and more name none.
    static MMResourceID TableID(uint16_t index) { return MMMakeResourceID(kFileNumber, index); }
    static MMResourceID SubsceneTable() { return TableID(6); }

    // A new player's save over the default tables (sequences of 1 to 5
    // rows, not started), and one with something in every package.
    static SaveFileModel NewPlayerModel();
    static SaveFileModel SampleModel();

private:
    std::array<int32_t, 5> rows_;
    UUMemoryStream stream_;
    MMScriptLoader* loader_ = nullptr;
    MMScript gameTable_;
};
