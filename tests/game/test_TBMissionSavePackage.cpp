/*
 * Checks the stored form of the mission package and the rules it keeps on reading and in play.
 * Most tests fill a SaveFileModel, turn it into bytes, read those into a package made over the
 * test tables, and then compare fields or the bytes written back. Broken input falls into two
 * kinds: a location off the map or a count too large fails the whole read, while a subscene table
 * or sequence that does not fit the tables is dropped and the read goes on. The remaining tests
 * call the package's methods directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/TBMissionSavePackage.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SaveGameTables.h"
#include "support/game/SavePackageChecks.h"

namespace {

// Every field of the package, with sequence 3 started.
const char* const kMission = "02"                                             // mission
                             " 3D000000"                                      // location 61
                             " 01 FEFF"                                       // scroll offset -2
                             " 01 06002800"                                   // subscene table 6 of file 40
                             " 02000000 05 09"                                // flags
                             " 01000000 01"                                   // clues
                             " 00000000"                                      // equipment
                             " 01000000 03"                                   // items
                             " 02000000 04000000 3D000000 02000000 01000000"  // visits: ids, then counts
                             " 00000000 00000000 01000000 00000000 00000000 00000000"
                             " 00000000 00000000 02000000 00000000 00000000 00000000"
                             " 03000000 00000000 03000000 01000000 00000000 01000000 02000000 00000000 01000000"
                             " 00000000 00000000 04000000 00000000 00000000 00000000"
                             " 00000000 00000000 05000000 00000000 00000000 00000000"
                             " 01 02"                                                           // clue, equipment page
                             " 02000000 03000000 02000000 07002800 08002800 04000000 00000000"  // speech
                             " 01"                                                              // introduction seen
                             " 03 00000000 01"  // pending mission and location
                             " 06002800 00";    // pending subscene table, not to apply

// The base for models that differ from a new player in one or two fields. Its package is 165 bytes
// long, and some offsets below rely on that layout.
SaveFileModel NewPlayer()
{
    return SaveGameTables::NewPlayerModel();
}

// Holds the same values as kMission, field by field, so a change to one needs the same change to
// the other.
SaveFileModel FullMission()
{
    SaveFileModel model = NewPlayer();
    SaveFileMission& m = model.mission;
    m.mission = 2;
    m.location = 61;
    m.scrollOffsetValid = true;
    m.scrollOffset = -2;
    m.inSubscene = true;
    m.subsceneTable = SaveGameTables::SubsceneTable();
    m.flags = {5, 9};
    m.clues = {1};
    m.items = {3};
    m.visits = {{4, 2}, {61, 1}};
    // First row 0, end 3, then index 1 in the order {2, 0, 1} and the row found there, 0. The
    // order is already begun, so the next draw takes index 2, which is row 1.
    m.sequences[2] = {0, 3, 1, 0, true, {2, 0, 1}};
    m.selectedClue = 1;
    m.equipmentPage = 2;
    // Character 4 has an entry with no actions, so the stored form of an empty list is covered
    // too.
    m.speech = {{3, {SaveGameTables::TableID(7), SaveGameTables::TableID(8)}}, {4, {}}};
    m.introductionSeen = true;
    m.pendingMission = 3;
    m.pendingLocation = 0;
    m.pendingLocationValid = true;
    // pendingSubsceneValid is left unset on purpose of the stored form: the pending table id is
    // stored whatever its flag says, unlike the current one.
    m.pendingSubsceneTable = SaveGameTables::SubsceneTable();
    return model;
}

// Overwrites four bytes at the given offset, lowest byte first, as in the little-endian form. The
// caller must leave room for four bytes after it.
void PutLong(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Makes packages over one set of tables. Packages local to a test body are destroyed before the
// fixture, so they never outlive tables_.
class MissionSavePackageTest : public ::testing::Test {
protected:
    TBMissionSavePackage Make() const { return TBMissionSavePackage(nullptr, tables_.GameTable()); }
    // Package id 0 is the mission package. The bytes are the package alone, without the file's
    // header and checksum, so offsets here count from 0 and not from 263.
    std::vector<uint8_t> Bytes(const SaveFileModel& model) const { return BuildSavePackage(model, 0); }

    SaveGameTables tables_;
};

}  // namespace

TEST_F(MissionSavePackageTest, StoredFormOfEveryField)
{
    ASSERT_TRUE(tables_.IsOpen());
    const std::vector<uint8_t> hex = HexBytes(kMission);
    // Compares the builder with the written-out hex first. Only then can the other tests trust the
    // builder for the bytes they expect.
    EXPECT_EQ(Bytes(FullMission()), hex);
    // The package is handed over as a function that makes a new one, and the last argument is the
    // big-endian form of the same model.
    ExpectStoredForm([this] { return Make(); }, hex, BuildSavePackage(FullMission(), 0, true));

    TBMissionSavePackage package = Make();
    ASSERT_TRUE(ReadBytes(package, hex));
    EXPECT_EQ(package.location_, 61);
    EXPECT_EQ(package.scrollOffset_, -2);
    EXPECT_TRUE(package.inSubscene_);
    EXPECT_EQ(package.subsceneTable_, SaveGameTables::SubsceneTable());
    EXPECT_EQ(package.GetVisitCount(61), 1u);
    // The third sequence runs over a table of three rows, which matches its stored range of 0 to
    // 3, so its order is kept.
    EXPECT_EQ(package.GetSequence(2).GetOrder().GetCount(), 3);
    EXPECT_TRUE(package.GetSequence(2).IsStarted());
    const UUVector<MMResourceID> spoken = package.GetSpeechActions(3);
    ASSERT_EQ(spoken.GetCount(), 2);
    EXPECT_EQ(spoken[1], SaveGameTables::TableID(8));
    EXPECT_TRUE(package.pendingLocationValid_);
    // The table id was read, but its flag byte is 0, so it is not to be applied.
    EXPECT_FALSE(package.pendingSubsceneValid_);
}

TEST_F(MissionSavePackageTest, ScrollOffsetAndSubsceneTableAreStoredOnlyWhenValid)
{
    SaveFileModel model = FullMission();
    model.mission.scrollOffsetValid = false;
    model.mission.inSubscene = false;
    const std::vector<uint8_t> bytes = Bytes(model);
    // Two bytes of scroll offset and four of table id are gone; their flag bytes remain, now 0.
    EXPECT_EQ(bytes.size(), HexBytes(kMission).size() - 6);
    TBMissionSavePackage package = Make();
    package.scrollOffset_ = 5;
    ASSERT_TRUE(ReadBytes(package, bytes));
    // An absent value keeps what the package held.
    EXPECT_EQ(package.scrollOffset_, 5);
    // The new package held 0 here, and the read had no table id to put in its place.
    EXPECT_EQ(package.subsceneTable_, 0);
    package.scrollOffset_ = 0;
    EXPECT_EQ(WrittenBytes(package), bytes);
}

TEST_F(MissionSavePackageTest, NewPlayerHasNoVisitsAndFreshSequences)
{
    const TBMissionSavePackage fresh = Make();
    const std::vector<uint8_t> bytes = WrittenBytes(fresh);
    EXPECT_EQ(bytes, Bytes(NewPlayer()));
    // No visits: the single count 0 right after the four empty byte lists.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 23, bytes.begin() + 27), HexBytes("00000000"));
    EXPECT_EQ(fresh.GetVisits().GetCount(), 0);
    for (int32_t s = 0; s < TBMissionSavePackage::kSequenceCount; ++s) {
        // The test tables have 1 to 5 rows, so sequence s covers rows 0 up to but not including s
        // + 1.
        EXPECT_EQ(fresh.GetSequence(s).GetEnd(), s + 1);
        EXPECT_FALSE(fresh.GetSequence(s).IsStarted());
    }
}

TEST_F(MissionSavePackageTest, ResetGivesANewPlayer)
{
    TBMissionSavePackage package = Make();
    // Starts from a package with every kind of content, and the calls below add a begun sequence
    // and one more visit, so Reset has something to clear everywhere.
    ASSERT_TRUE(ReadBytes(package, HexBytes(kMission)));
    package.NextTravelNarration();
    package.CountVisit(9);
    package.Reset();
    EXPECT_EQ(WrittenBytes(package), Bytes(NewPlayer()));
    EXPECT_TRUE(package.GetSpeechActions(3).IsEmpty());
}

TEST_F(MissionSavePackageTest, LocationsOutsideTheMapFailTheRead)
{
    struct Case {
        int32_t location;
        bool valid;
    };
    // The map has the locations 0 to 61. The cases take both ends and the nearest value beyond
    // each.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{61, true}, Case{62, false}}) {
        SaveFileModel current = NewPlayer();
        current.mission.location = c.location;
        SaveFileModel pending = NewPlayer();
        // The flag for the pending location stays 0 in this model, and the value is checked all
        // the same.
        pending.mission.pendingLocation = c.location;
        TBMissionSavePackage a = Make();
        TBMissionSavePackage b = Make();
        // Two packages keep the checks apart: each model has just one location out of range, so a
        // check missing on either field would show.
        EXPECT_EQ(ReadBytes(a, Bytes(current)), c.valid) << "location " << c.location;
        EXPECT_EQ(ReadBytes(b, Bytes(pending)), c.valid) << "pending location " << c.location;
    }
}

TEST_F(MissionSavePackageTest, CountsBeyondTheBytesLeftFail)
{
    const std::vector<uint8_t> fresh = Bytes(NewPlayer());
    const std::vector<uint8_t> full = HexBytes(kMission);
    // flags, visits, the first sequence's order and the speech count of a
    // new player; the first speech list's length of the full package.
    struct Case {
        const std::vector<uint8_t>* bytes;
        size_t at;
    };
    // The full package ends: 3's length, two ids, 4's id and length, then
    // 12 bytes of fields 16 to 21.
    const size_t speechLength = full.size() - 12 - 4 - 4 - 4 - 4 - 4;
    for (const Case c :
         {Case{&fresh, 7}, Case{&fresh, 23}, Case{&fresh, 27}, Case{&fresh, 149}, Case{&full, speechLength}}) {
        // The first two are negative when taken as signed 32-bit numbers, and 0x80000000 times
        // four wraps to 0 in 32 bits. 1000 is an ordinary count, yet more than either package has
        // bytes.
        for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 1000u}) {
            std::vector<uint8_t> bytes = *c.bytes;
            PutLong(bytes, c.at, count);
            TBMissionSavePackage package = Make();
            EXPECT_FALSE(ReadBytes(package, bytes)) << "count " << count << " at " << c.at;
        }
    }
}

TEST_F(MissionSavePackageTest, SubsceneTableNamingNoTableClearsItsFlag)
{
    struct Case {
        MMResourceID table;
        bool kept;
    };
    // Besides the table that exists, the cases name a missing table of the right file, a file that
    // is not there and no resource at all.
    const Case cases[] = {
        {SaveGameTables::SubsceneTable(), true},
        {SaveGameTables::TableID(99), false},
        {MMMakeResourceID(SaveGameTables::kFileNumber + 1, 0), false},
        {kMMNoResource, false},
    };
    for (const Case& c : cases) {
        SaveFileModel model = NewPlayer();
        model.mission.inSubscene = true;
        model.mission.subsceneTable = c.table;
        model.mission.pendingSubsceneValid = true;
        model.mission.pendingSubsceneTable = c.table;
        TBMissionSavePackage package = Make();
        // The read succeeds in every case, so an id that leads nowhere costs the player the
        // subscene and not the whole save.
        ASSERT_TRUE(ReadBytes(package, Bytes(model)));
        EXPECT_EQ(package.inSubscene_, c.kept) << c.table;
        EXPECT_EQ(package.pendingSubsceneValid_, c.kept) << c.table;
        // Only the flag is cleared; the id stays as it was read.
        EXPECT_EQ(package.subsceneTable_, c.table);
    }
}

TEST_F(MissionSavePackageTest, SequenceOfAnotherRangeStartsAfresh)
{
    SaveFileModel model = FullMission();
    // A range of seven rows where the table has one. The order itself is well formed, so the range
    // alone is what does not fit.
    model.mission.sequences[0] = {0, 7, 2, 5, true, {6, 0, 5, 1, 2, 3, 4}};
    // The range 1 to 3 has two rows, as many as its table, but the table's rows are 0 and 1.
    // Comparing the number of rows would not be enough.
    model.mission.sequences[1] = {1, 3, 0, 1, true, {1, 2}};
    TBMissionSavePackage package = Make();
    ASSERT_TRUE(ReadBytes(package, Bytes(model)));
    for (int32_t s : {0, 1}) {
        EXPECT_EQ(package.GetSequence(s).GetFirst(), 0) << s;
        EXPECT_EQ(package.GetSequence(s).GetEnd(), s + 1) << s;
        EXPECT_FALSE(package.GetSequence(s).IsStarted()) << s;
    }
    // The one whose range is its table's rows goes on where it was.
    EXPECT_TRUE(package.GetSequence(2).IsStarted());
    // The stored order is {2, 0, 1} with index 1 as the last one drawn, so the next row is
    // order[2], which is 1.
    EXPECT_EQ(package.NextIdlePrompt(), SaveGameTables::ActionOf(2, 1));
}

TEST_F(MissionSavePackageTest, EachGetterDrawsEveryRowOfItsTableOncePerRound)
{
    TBMissionSavePackage package = Make();
    // The getters stand in the order of their sequences, so getter s draws from the table with s +
    // 1 rows.
    MMResourceID (TBMissionSavePackage::*getters[])() = {
        &TBMissionSavePackage::NextIntroAction, &TBMissionSavePackage::NextAlternateIntroAction,
        &TBMissionSavePackage::NextIdlePrompt, &TBMissionSavePackage::NextAlternateIdlePrompt,
        &TBMissionSavePackage::NextTravelNarration};
    for (int32_t s = 0; s < 5; ++s) {
        // Three rounds go past the end of an order twice, so each new order is checked as well as
        // the first.
        for (int round = 0; round < 3; ++round) {
            std::set<MMResourceID> drawn;
            for (int32_t r = 0; r <= s; ++r)
                drawn.insert((package.*getters[s])());
            std::set<MMResourceID> rows;
            for (int32_t r = 0; r <= s; ++r)
                rows.insert(SaveGameTables::ActionOf(s, r));
            // A set drops repeats. With s + 1 draws from s + 1 rows, the sets can be equal only if
            // no row came twice.
            EXPECT_EQ(drawn, rows) << "sequence " << s + 1;
        }
    }
    // A table of one row always gives that row.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(package.NextIntroAction(), SaveGameTables::ActionOf(0, 0));
}

TEST_F(MissionSavePackageTest, VisitsCountInOrderOfFirstVisit)
{
    TBMissionSavePackage package = Make();
    package.CountVisit(4);
    package.CountVisit(9);
    package.CountVisit(4);
    EXPECT_EQ(package.GetVisitCount(4), 2u);
    EXPECT_EQ(package.GetVisitCount(9), 1u);
    EXPECT_EQ(package.GetVisitCount(7), 0u);
    ASSERT_EQ(package.GetVisits().GetCount(), 2);
    // Location 4 was counted again after 9 but keeps its place at the front; only its count goes
    // up to 2.
    EXPECT_EQ(package.GetVisits().Front(), (TBLocationVisit{4, 2}));
    EXPECT_EQ(package.GetVisits().Back(), (TBLocationVisit{9, 1}));
}

TEST_F(MissionSavePackageTest, SpeechListsPerCharacter)
{
    TBMissionSavePackage package = Make();
    EXPECT_TRUE(package.GetSpeechActions(3).IsEmpty());
    package.AddSpeechAction(4, 11);
    package.AddSpeechAction(3, 21);
    package.AddSpeechAction(3, 22);
    const UUVector<MMResourceID> three = package.GetSpeechActions(3);
    ASSERT_EQ(three.GetCount(), 2);
    EXPECT_EQ(three[0], 21);
    EXPECT_EQ(three[1], 22);
    package.ClearSpeechActions(4);
    package.ClearSpeechActions(5);
    EXPECT_TRUE(package.GetSpeechActions(4).IsEmpty());
    // Ascending by character; cleared characters keep an empty entry.
    SaveFileModel model = NewPlayer();
    // Character 5 never had an action, and clearing it still makes an entry. Character 4 keeps its
    // entry with the list emptied.
    model.mission.speech = {{3, {21, 22}}, {4, {}}, {5, {}}};
    EXPECT_EQ(WrittenBytes(package), Bytes(model));

    // A character stored twice keeps its first list.
    model.mission.speech = {{3, {21}}, {3, {22}}};
    TBMissionSavePackage twice = Make();
    // A repeated character does not fail the read. The second list, with 22, is dropped rather
    // than joined to the first.
    ASSERT_TRUE(ReadBytes(twice, Bytes(model)));
    ASSERT_EQ(twice.GetSpeechActions(3).GetCount(), 1);
    EXPECT_EQ(twice.GetSpeechActions(3)[0], 21);
}
