/*
 * Checks that the sixteen packages of a game reach the disk and come back byte for byte, that a
 * file which fails to load is kept aside, and that a kill in the middle of a save leaves a whole
 * file. Expected bytes come from written-out hex or from a SaveFileModel, go into a temporary
 * folder and are read by a saver opened on that name. The offsets follow one layout: header text
 * from 0, version at 256, byte-order mark at 257, checksum at 259, packages from 263. Only one
 * saver at a time can hold the file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/TBGamePackageSaver.h"
#include "game/TBMissionSavePackage.h"
#include "game/puzzles/TBBeaconPuzzleSavePackage.h"
#include "game/puzzles/TBCarouselPuzzleSavePackage.h"
#include "game/puzzles/TBCipherPuzzleSavePackage.h"
#include "game/puzzles/TBConcentrationSavePackage.h"
#include "game/puzzles/TBDragDropPuzzleSavePackage.h"
#include "game/puzzles/TBLockPuzzleSavePackage.h"
#include "game/puzzles/TBRuinHieroglyphPuzzleSavePackage.h"
#include "game/puzzles/TBStonePuzzleSavePackage.h"
#include "game/puzzles/TBTilePuzzleSavePackage.h"
#include "support/foundation/TempFolder.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SaveGameTables.h"

namespace {

// A new player's packages over tables of 1 to 5 rows, from offset 263.
const char* const kNewPlayerPackages = "00 00000000 00 00 00000000 00000000 00000000 00000000 00000000"
                                       " 00000000 00000000 01000000 00000000 00000000 00000000"
                                       " 00000000 00000000 02000000 00000000 00000000 00000000"
                                       " 00000000 00000000 03000000 00000000 00000000 00000000"
                                       " 00000000 00000000 04000000 00000000 00000000 00000000"
                                       " 00000000 00000000 05000000 00000000 00000000 00000000"
                                       " 00 00 00000000 00 00 00000000 00 00000000 00"  // end of the mission package
                                       " 00 00"                                 // tile, concentration: not started
                                       " 00000000 00000000 00000000 00000000"   // stone, cipher, carousel
                                       " 00000000 00000000 00000000 00000000"   // ruin hieroglyph, beacon, grid, herb
                                       " 00000000 00000000 00000000"            // horse brass, clock, jigsaw
                                       " 00000000 00000000 00000000 00000000";  // lock and its rings, continent, mosaic

// Puts the file together from written-out bytes, not from a model, so it can check BuildSaveFile
// as well as the saver. The checksum is written out too: a change to kNewPlayerPackages needs a
// new one here.
std::vector<uint8_t> NewPlayerFile()
{
    // The header always takes 256 bytes; the zeros after the text end it.
    std::vector<uint8_t> file(256, 0);
    const char text[] = "Tamsel Brovaldi Adventure Save Data";
    // Copies the 35 letters without the terminator, at offsets 0 to 34. Offset 35 is then the
    // first zero, which later tests overwrite to make the text longer.
    std::memcpy(file.data(), text, sizeof text - 1);
    // Offset 256 holds the version, 0x1A or 26, then "II" for little-endian, then the four
    // checksum bytes, lowest first. That makes 7 bytes, so the packages begin at 263.
    const std::vector<uint8_t> rest = HexBytes("1A 4949 D5C1A54F");
    file.insert(file.end(), rest.begin(), rest.end());
    const std::vector<uint8_t> packages = HexBytes(kNewPlayerPackages);
    file.insert(file.end(), packages.begin(), packages.end());
    return file;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Holds one temporary folder, the game tables and at most one saver per test. A fatal failure in
// SetUp skips the test body, so no saver is made over tables that did not open.
class GamePackageSaverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tables_.IsOpen()); }
    // Opens a new saver on the named file and keeps it in saver_. The pointer stays good only
    // until the next call, which deletes that saver, so tests must take the new result each time.
    TBGamePackageSaver* MakeSaver(const char* name = "Anna.dat")
    {
        // The old saver lets go of its file first.
        saver_.Reset();
        // The new saver is built before this Reset lets go of an old one. Without the empty Reset
        // above, two savers would want the same file at once and the second could not open it.
        saver_.Reset(ALMake<TBGamePackageSaver>(nullptr, tables_.GameTable(), temp_.Folder(), name));
        return saver_.Get();
    }
    void WriteSave(const std::vector<uint8_t>& bytes, const char* name = "Anna.dat") const
    {
        temp_.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> ReadSave(const char* name = "Anna.dat") const { return Bytes(temp_.ReadFile(name)); }

    // Members are destroyed in reverse order: the saver goes first, then the tables it was given,
    // then the folder its file is in.
    TempFolder temp_;
    SaveGameTables tables_;
    UUOwned<TBGamePackageSaver> saver_;
};

}  // namespace

TEST_F(GamePackageSaverTest, NewPlayersFileAgainstItsBytes)
{
    // Ties the file builder to the written-out bytes, so the tests below can use BuildSaveFile for
    // what they expect.
    EXPECT_EQ(BuildSaveFile(SaveGameTables::NewPlayerModel()), NewPlayerFile());
    TBGamePackageSaver* saver = MakeSaver();
    EXPECT_FALSE(saver->Load()) << "a new player's file is empty";
    EXPECT_FALSE(saver->IsDamaged());
    ASSERT_TRUE(saver->Save());
    EXPECT_EQ(ReadSave(), NewPlayerFile());
    // A second saver has to read the file from disk, so the packages saved next come from the load
    // and not from memory left by the first save.
    saver = MakeSaver();
    EXPECT_TRUE(saver->Load());
    ASSERT_TRUE(saver->Save());
    EXPECT_EQ(ReadSave(), NewPlayerFile());
}

TEST_F(GamePackageSaverTest, EveryPackageRoundTripsAndTheBigEndianTwinSavesLittleEndian)
{
    const SaveFileModel sample = SaveGameTables::SampleModel();
    // Both byte orders load to the same values, and both are compared below with the little-endian
    // file, since BuildSaveFile without its second argument builds that one.
    for (bool big : {false, true}) {
        WriteSave(BuildSaveFile(sample, big));
        TBGamePackageSaver* saver = MakeSaver();
        ASSERT_TRUE(saver->Load()) << big;
        EXPECT_EQ(saver->GetMissionSavePackage()->location_, 17);
        EXPECT_EQ(saver->GetLockPuzzleSavePackage()->ringPositions_.GetCount(), 3);
        // Negative coordinates show that the sign survives the trip in either byte order.
        EXPECT_EQ(saver->GetConcentrationSavePackage()->positions_[3], (UUPointBase{-2, -3}));
        ASSERT_TRUE(saver->Save());
        EXPECT_EQ(ReadSave(), BuildSaveFile(sample)) << big;
    }
}

TEST_F(GamePackageSaverTest, TypedGettersGiveTheSixteenPackages)
{
    TBGamePackageSaver* s = MakeSaver();
    // The entries stand in id order, so the index in this array is the package's id. A package
    // added or moved needs the same change here.
    const TBSavePackage* typed[kTBSavePackageCount] = {s->GetMissionSavePackage(),
                                                       s->GetTilePuzzleSavePackage(),
                                                       s->GetConcentrationSavePackage(),
                                                       s->GetStonePuzzleSavePackage(),
                                                       s->GetCipherPuzzleSavePackage(),
                                                       s->GetCarouselPuzzleSavePackage(),
                                                       s->GetRuinHieroglyphPuzzleSavePackage(),
                                                       s->GetBeaconPuzzleSavePackage(),
                                                       s->GetGridCoordinatePuzzleSavePackage(),
                                                       s->GetHerbPuzzleSavePackage(),
                                                       s->GetHorseBrassPuzzleSavePackage(),
                                                       s->GetClockPuzzleSavePackage(),
                                                       s->GetJigsawPuzzleSavePackage(),
                                                       s->GetLockPuzzleSavePackage(),
                                                       s->GetContinentPuzzleSavePackage(),
                                                       s->GetMosaicPuzzleSavePackage()};
    for (int32_t id = 0; id < kTBSavePackageCount; ++id) {
        EXPECT_NE(typed[id], nullptr) << id;
        EXPECT_EQ(typed[id], s->GetPackage(id)) << id;
    }
    // One past the last id gives null rather than a read beyond the packages.
    EXPECT_EQ(s->GetPackage(kTBSavePackageCount), nullptr);
}

TEST_F(GamePackageSaverTest, FilesThatFailToLoadAreKeptAndThePlayerStartsFresh)
{
    const std::vector<uint8_t> good = BuildSaveFile(SaveGameTables::SampleModel());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each call changes one byte in a fresh copy of the good file, so no case carries the change
    // of another. The checksum covers only the bytes from 263 on, so a change before that needs no
    // new checksum to be the sole difference.
    auto changed = [&](size_t at, uint8_t value, bool fixChecksum) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        if (fixChecksum)
            FixSaveFileChecksum(bytes);
        return bytes;
    };
    cases.push_back({"other header text", changed(34, 'A', false)});
    cases.push_back({"header text in another case", changed(0, 't', false)});
    cases.push_back({"header text longer", changed(35, 'X', false)});
    cases.push_back({"version 27", changed(256, 27, false)});
    cases.push_back({"no byte-order mark", changed(258, 'M', false)});
    cases.push_back({"checksum", changed(259, static_cast<uint8_t>(good[259] ^ 1), false)});
    // Flipping a bit always gives another value, whatever the sample's last byte is; a constant
    // might happen to equal it.
    cases.push_back({"last byte changed", changed(good.size() - 1, static_cast<uint8_t>(good.back() ^ 0x80), false)});
    // The flags count of the mission package, 0xFFFFFFFF under a checksum
    // that holds.
    std::vector<uint8_t> huge = good;
    // The terms are the fields before the count: mission, location, scroll flag, scroll offset,
    // subscene flag and table id. The sum is 276. It holds only while the sample stores both the
    // scroll offset and the table id, which are left out when their flags are 0.
    std::memset(huge.data() + 263 + 1 + 4 + 1 + 2 + 1 + 4, 0xFF, 4);
    FixSaveFileChecksum(huge);
    cases.push_back({"count of 0xFFFFFFFF", huge});
    // Offset 264 is the low byte of the location. The checksum is made to match, so it is the
    // range check on the location, 0 to 61, that has to refuse the file.
    cases.push_back({"location 62", changed(264, 62, true)});
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy kept by the previous case would still have the plain name, and the
        // next one would be kept as Anna.dat.damaged.2.
        std::filesystem::remove(temp_.Path("Anna.dat.damaged"));
        WriteSave(c.bytes);
        TBGamePackageSaver* saver = MakeSaver();
        // A value other than 0 set before the load shows that a failed load clears the package,
        // and does not merely leave a fresh one alone.
        saver->GetMissionSavePackage()->location_ = 5;
        EXPECT_FALSE(saver->Load());
        EXPECT_EQ(saver->GetMissionSavePackage()->location_, 0) << "every package is reset";
        EXPECT_FALSE(saver->GetTilePuzzleSavePackage()->started_);
        EXPECT_EQ(ReadSave(), c.bytes) << "nothing is cut";
        testing::internal::CaptureStderr();
        ASSERT_TRUE(saver->Save());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Anna.dat.damaged"), std::string::npos);
        EXPECT_EQ(ReadSave("Anna.dat.damaged"), c.bytes);
        // The save after a failed load writes the reset packages, which are those of a new player.
        EXPECT_EQ(ReadSave(), NewPlayerFile());
    }
}

TEST_F(GamePackageSaverTest, AnyChangedByteAfterTheChecksumFailsTheLoad)
{
    const std::vector<uint8_t> good = BuildSaveFile(SaveGameTables::SampleModel());
    WriteSave(good);
    // This saver never saves, so the broken bytes are not moved aside and the same open file
    // serves the whole loop.
    TBGamePackageSaver* reader = MakeSaver();
    // The saver reads its open file again at each load.
    for (size_t at = 263; at < good.size(); ++at) {
        std::vector<uint8_t> bytes = good;
        // One flipped bit is enough, as a CRC-32 finds every change of a single bit.
        bytes[at] ^= 0x10;
        WriteSave(bytes);
        EXPECT_FALSE(reader->Load()) << at;
    }
    // A good file loads after all those failures, so a failed load leaves nothing behind that
    // spoils the next one.
    WriteSave(good);
    EXPECT_TRUE(reader->Load());
    // Bytes after the last package are covered by the checksum, and the
    // next save drops them.
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), {1, 2, 3});
    FixSaveFileChecksum(longer);
    WriteSave(longer);
    TBGamePackageSaver* saver = MakeSaver();
    EXPECT_TRUE(saver->Load());
    ASSERT_TRUE(saver->Save());
    EXPECT_EQ(ReadSave(), good);
}

TEST_F(GamePackageSaverTest, IsSaveFileListsWritableFilesWithTheHeaderAndVersion)
{
    const std::vector<uint8_t> good = BuildSaveFile(SaveGameTables::SampleModel());
    std::vector<uint8_t> badChecksum = good;
    // Offset 300 lies among the packages, so only the checksum is wrong. Such a file is still
    // listed, because listing does not read that far; the damage shows when it is loaded.
    badChecksum[300] ^= 1;
    std::vector<uint8_t> version27 = good;
    version27[256] = 27;
    std::vector<uint8_t> longerText = good;
    longerText[35] = 'X';
    // Only the text up to the first zero byte counts.
    std::vector<uint8_t> afterZero = good;
    afterZero[40] = 'X';
    std::vector<uint8_t> otherCase = good;
    otherCase[7] = 'b';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool listed;
    };
    // The ending counts in any mix of case, the header text only in its exact case. Kim.dat with
    // 257 bytes is just long enough to hold the header and version, while Lee.dat with 256 lacks
    // the version. The last two names hold good bytes but end in something other than .dat, which
    // keeps copies and temporary files out of the list.
    const Case cases[] = {
        {"Anna.dat", good, true},
        {"Bob.DAT", good, true},
        {"Carl.dAt", good, true},
        {"Dora.txt", good, false},
        {"Eve", good, false},
        {"Gus.dat", version27, false},
        {"Hal.dat", longerText, false},
        {"Ian.dat", afterZero, true},
        {"Ivy.dat", otherCase, false},
        {"Jo.dat", badChecksum, true},
        {"Kim.dat", std::vector<uint8_t>(good.begin(), good.begin() + 257), true},
        {"Lee.dat", std::vector<uint8_t>(good.begin(), good.begin() + 256), false},
        {"Mo.dat", {}, false},
        {"Anna.dat.damaged", good, false},
        {".Anna.dat.new", good, false},
    };
    for (const Case& c : cases) {
        WriteSave(c.bytes, c.name);
        EXPECT_EQ(TBGamePackageSaver::IsSaveFile(temp_.Folder(), c.name), c.listed) << c.name;
    }
    // Never a file that may not be written, a folder or a missing file.
    WriteSave(good, "Fay.dat");
    ::chmod(temp_.Path("Fay.dat").c_str(), 0444);
    EXPECT_FALSE(TBGamePackageSaver::IsSaveFile(temp_.Folder(), "Fay.dat"));
    ::chmod(temp_.Path("Fay.dat").c_str(), 0644);
    // A folder with a fitting name shows that the ending alone is not enough.
    temp_.MakeFolder("Nat.dat");
    EXPECT_FALSE(TBGamePackageSaver::IsSaveFile(temp_.Folder(), "Nat.dat"));
    EXPECT_FALSE(TBGamePackageSaver::IsSaveFile(temp_.Folder(), "Oz.dat"));
}

TEST_F(GamePackageSaverTest, KilledWhileSavingTheFileStillLoadsWhole)
{
    // Two states that differ in size and in every package a save touches.
    SaveFileModel first = SaveGameTables::SampleModel();
    SaveFileModel second = SaveGameTables::NewPlayerModel();
    second.mission.location = 42;
    // The 20000 flags make this file far longer than the other, so a mix of the two states could
    // not pass for either.
    second.mission.flags.assign(20000, 7);
    WriteSave(BuildSaveFile(first));
    const std::vector<uint8_t> firstBytes = BuildSaveFile(first);
    const std::vector<uint8_t> secondBytes = BuildSaveFile(second);

    // The seed is printed and recorded so that a failed run's delays can be drawn again. The
    // moment of the kill within a save still depends on the system.
    const auto seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("kill test seed %u\n", seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    // Microseconds. A delay near 0 can kill the child before its first save, in which case the
    // file still holds the state the previous round ended on.
    std::uniform_int_distribution<int> delay(0, 6000);
    constexpr int kRounds = 150;
    int seen[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        // The parent must let go of the file before the fork, or the child's own saver could not
        // open it.
        saver_.Reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two states in turn until it is killed.
            TBGamePackageSaver saver(nullptr, tables_.GameTable(), temp_.Folder(), "Anna.dat");
            for (;;) {
                // The second state comes first because the file starts out with the first one, so
                // the very first save already changes it.
                for (const std::vector<uint8_t>* state : {&secondBytes, &firstBytes}) {
                    UUMemoryStream in(state->data(), static_cast<int32_t>(state->size()));
                    // Skips header, version, mark and checksum. The packages are read straight
                    // from the bytes in id order, the order in which they are stored, and the
                    // saver never loads the file.
                    in.Seek(263, UUSeekStart);
                    for (int32_t id = 0; id < kTBSavePackageCount; ++id) {
                        // Reading leaves a field as it was when its value is absent from the
                        // bytes, so the other state has to be cleared first.
                        saver.GetPackage(id)->Reset();
                        saver.GetPackage(id)->Read(in);
                    }
                    // Exit code 3 tells the parent that a save failed. _exit leaves at once,
                    // without running the destructors or exit handlers the child inherited from
                    // the test process.
                    if (!saver.Save())
                        ::_exit(3);
                }
            }
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended by a signal was still saving when it was killed. Otherwise it left
        // through _exit, and its exit code is in the message.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status) << ", seed "
                                         << seed << " round " << round;
        // The raw bytes are compared before a new saver touches the file. They must be exactly one
        // of the two states, with neither a mix nor an empty file allowed.
        const std::vector<uint8_t> now = ReadSave();
        const bool isFirst = now == firstBytes;
        ASSERT_TRUE(isFirst || now == secondBytes) << "seed " << seed << " round " << round;
        ++seen[isFirst ? 0 : 1];
        TBGamePackageSaver* saver = MakeSaver();
        ASSERT_TRUE(saver->Load()) << "seed " << seed << " round " << round;
        // 17 is the sample's location and 42 the one set above, so the loaded values must belong
        // to the state found on disk.
        EXPECT_EQ(saver->GetMissionSavePackage()->location_, isFirst ? 17 : 42);
    }
    std::printf("kill test: %d rounds ended on the first state, %d on the second\n", seen[0], seen[1]);
    // Only the save and, at most, a temporary file that is no save file.
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
        const std::string name = entry.path().filename().string();
        // A kill can leave the temporary file of the save it cut off. That is allowed as long as
        // the list of saves does not show it.
        EXPECT_TRUE(name == "Anna.dat" || !TBGamePackageSaver::IsSaveFile(temp_.Folder(), name.c_str())) << name;
    }
}
