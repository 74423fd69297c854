/*
 * Checks the general saver with two small packages of its own, apart from the real game packages.
 * A test puts bytes in a temporary folder, opens a TestSaver on them, changes its packages and
 * compares the files left behind with what FileOf builds. File calls can be made to fail at a
 * chosen point to show that the old save survives, and the copies kept of damaged files and the
 * lock on an open file are covered too. A saver holds its file until it is destroyed, which is why
 * some tests close one in an inner block before opening the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uu/UUCRC32.h"
#include "game/TBPackageSaver.h"
#include "platform/OSError.h"
#include "platform/OSFile.h"
#include "support/foundation/TempFolder.h"
#include "support/game/SaveFileWriter.h"

namespace {

// A package of one byte list; counts the packages alive.
class BytesPackage : public TBSavePackage {
public:
    // Takes first contents so that a replacement package can differ from the one it replaces.
    explicit BytesPackage(std::vector<uint8_t> initial = {}) : TBSavePackage(nullptr)
    {
        for (uint8_t b : initial)
            bytes_.PushBack(b);
        ++alive;
    }
    ~BytesPackage() override { --alive; }
    bool Read(UUReader& reader) override { return bytes_.ReadFrom(reader); }
    // With failWrite_ set nothing reaches the writer, so the failure comes from the package and
    // not from the file.
    bool Write(UUWriter& writer) const override { return !failWrite_ && bytes_.WriteTo(writer); }
    void Reset() override { bytes_.Clear(); }

    UUVector<uint8_t> bytes_;
    bool failWrite_ = false;
    // Shared by all tests in the process, so a test compares it with the value it had at the start
    // instead of with a plain number.
    static inline int alive = 0;
};

// The literal has 14 letters; the rest of the array is filled with zeros. The full kHeaderSize
// bytes matter, because FileOf copies that many.
struct TestHeader {
    char text[TBPackageSaver::kHeaderSize] = "Test Save Data";
};
const TestHeader kHeader;
constexpr uint8_t kVersion = 7;

// A saver with packages 3 and 0, added in that order.
class TestSaver : public TBPackageSaver {
public:
    // The saver takes over both packages and deletes them. Adding 3 before 0 lets a test tell the
    // order of ids from the order of adding.
    TestSaver(const UUDirectory& folder, const char* name) : TBPackageSaver(folder, name, kHeader.text, kVersion)
    {
        AddPackage(ALMake<BytesPackage>(), 3);
        AddPackage(ALMake<BytesPackage>(), 0);
    }
    // Only for ids that hold a package: GetPackage gives null for an id such as 1, and the result
    // is used here without a check.
    BytesPackage& Package(int32_t id) const { return *static_cast<BytesPackage*>(GetPackage(id)); }
};

// Builds the file a TestSaver is expected to write, with the list of package 0 first and that of
// package 3 after it. FileOf({0xA0}, {0xB3}) ends in 01 00 00 00 A0 01 00 00 00 B3.
std::vector<uint8_t> FileOf(const std::vector<uint8_t>& zero, const std::vector<uint8_t>& three)
{
    std::vector<uint8_t> file(kHeader.text, kHeader.text + TBPackageSaver::kHeaderSize);
    file.push_back(kVersion);
    file.push_back('I');
    file.push_back('I');
    // Room for the checksum, so that the packages start at 263.
    file.insert(file.end(), 4, 0);
    for (const auto* list : {&zero, &three}) {
        const uint32_t n = static_cast<uint32_t>(list->size());
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<uint8_t>(n >> (8 * i)));
        file.insert(file.end(), list->begin(), list->end());
    }
    // Has to come last, since the checksum is taken over the packages added above.
    FixSaveFileChecksum(file);
    return file;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Lists the whole folder, hidden names included, so a temporary file left behind would show. The
// names are sorted because a directory iterator gives them in no set order.
std::vector<std::string> EntriesOf(const TempFolder& temp)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Puts every file call back to working when a test ends.
struct FaultScope {
    // A destructor also runs when a failed ASSERT leaves the test early, so a fault that was set
    // cannot reach the tests after it.
    ~FaultScope() { OSClearFileFaultsForTesting(); }
};

class PackageSaverTest : public ::testing::Test {
protected:
    void WriteSave(const std::vector<uint8_t>& bytes, const char* name = "Anna.dat") const
    {
        temp_.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> ReadSave(const char* name = "Anna.dat") const { return Bytes(temp_.ReadFile(name)); }

    TempFolder temp_;
};

}  // namespace

TEST_F(PackageSaverTest, PackagesGoBackToBackInAscendingIdOrder)
{
    {
        // The inner block ends this saver, and with it the hold on the file, before the second
        // saver below opens it.
        TestSaver saver(temp_.Folder(), "Anna.dat");
        saver.Package(0).bytes_.PushBack(uint8_t{0xA0});
        saver.Package(3).bytes_.PushBack(uint8_t{0xB3});
        ASSERT_TRUE(saver.Save());
    }
    const std::vector<uint8_t> file = ReadSave();
    EXPECT_EQ(file, FileOf({0xA0}, {0xB3}));
    // The checksum covers every byte from 263 on.
    const UUCRC32 crc;
    // The top byte is cast before the shift, as a byte of 0x80 or more moved up by 24 bits does
    // not fit a signed int.
    EXPECT_EQ(file[259] | file[260] << 8 | file[261] << 16 | static_cast<uint32_t>(file[262]) << 24,
              crc.Update(file.data() + 263, static_cast<int64_t>(file.size() - 263), 0));
    TestSaver again(temp_.Folder(), "Anna.dat");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Package(3).bytes_[0], 0xB3);
    EXPECT_FALSE(again.IsDamaged());
}

TEST_F(PackageSaverTest, AddingUnderAnIdDeletesThePackageThere)
{
    const int before = BytesPackage::alive;
    {
        TestSaver saver(temp_.Folder(), "Anna.dat");
        EXPECT_EQ(BytesPackage::alive, before + 2);
        // For a moment three packages are alive. AddPackage takes this one and deletes the old one
        // under id 3, so the count is back at two.
        auto* replacement = ALMake<BytesPackage>(std::vector<uint8_t>{1});
        saver.AddPackage(replacement, 3);
        EXPECT_EQ(BytesPackage::alive, before + 2);
        EXPECT_EQ(saver.GetPackage(3), replacement);
        EXPECT_EQ(saver.GetPackage(1), nullptr);
    }
    EXPECT_EQ(BytesPackage::alive, before) << "the saver deletes its packages";
    // Deleting a saver does not save.
    EXPECT_EQ(ReadSave().size(), 0u);
}

TEST_F(PackageSaverTest, NewPlayersEmptyFileFailsToLoadAndIsNotKept)
{
    TestSaver saver(temp_.Folder(), "Anna.dat");
    EXPECT_TRUE(std::filesystem::exists(temp_.Path("Anna.dat"))) << "made empty when missing";
    // Something to lose: the failed load must clear this byte, or the save below would store it.
    saver.Package(0).bytes_.PushBack(uint8_t{1});
    EXPECT_FALSE(saver.Load());
    EXPECT_EQ(saver.GetFile().GetError(), 0) << "the error is cleared";
    EXPECT_EQ(saver.Package(0).bytes_.GetCount(), 0) << "packages are reset";
    // An empty file holds nothing worth keeping, so it does not count as damaged. The save then
    // prints nothing and leaves no copy.
    EXPECT_FALSE(saver.IsDamaged());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saver.Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadSave(), FileOf({}, {}));
    EXPECT_EQ(EntriesOf(temp_), std::vector<std::string>{"Anna.dat"});
}

TEST_F(PackageSaverTest, FailedLoadCutsNothingAndTheFirstSaveKeepsTheBytes)
{
    // 22 bytes, too short even for the header.
    const std::vector<uint8_t> damaged = Bytes("not a save file at all");
    WriteSave(damaged);
    TestSaver saver(temp_.Folder(), "Anna.dat");
    EXPECT_FALSE(saver.Load());
    EXPECT_TRUE(saver.IsDamaged());
    EXPECT_EQ(ReadSave(), damaged) << "nothing is cut";
    // The player goes on after the failed load. The save must hold this byte, while the old bytes
    // go to the copy.
    saver.Package(3).bytes_.PushBack(uint8_t{9});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saver.Save());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(temp_.Text() + "Anna.dat.damaged"), std::string::npos) << said;
    EXPECT_EQ(ReadSave("Anna.dat.damaged"), damaged);
    EXPECT_EQ(ReadSave(), FileOf({}, {9}));
    // Saving ends the damaged state, so the next save does not keep a second copy.
    EXPECT_FALSE(saver.IsDamaged());
    // Later saves replace the save only.
    ASSERT_TRUE(saver.Save());
    EXPECT_EQ(EntriesOf(temp_), (std::vector<std::string>{"Anna.dat", "Anna.dat.damaged"}));
}

TEST_F(PackageSaverTest, KeptCopiesTakeAFreeName)
{
    // The plain name and number 2 are taken, so the copy must get number 3 and both older copies
    // must keep their bytes.
    WriteSave(Bytes("older"), "Anna.dat.damaged");
    WriteSave(Bytes("old"), "Anna.dat.damaged.2");
    WriteSave(Bytes("broken"));
    TestSaver saver(temp_.Folder(), "Anna.dat");
    EXPECT_FALSE(saver.Load());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saver.Save());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Anna.dat.damaged.3"), std::string::npos);
    EXPECT_EQ(ReadSave("Anna.dat.damaged"), Bytes("older"));
    EXPECT_EQ(ReadSave("Anna.dat.damaged.2"), Bytes("old"));
    EXPECT_EQ(ReadSave("Anna.dat.damaged.3"), Bytes("broken"));
}

TEST_F(PackageSaverTest, LockedFileActsAsOneThatCannotBeOpened)
{
    const std::vector<uint8_t> good = FileOf({1, 2}, {3});
    WriteSave(good);
    TestSaver holder(temp_.Folder(), "Anna.dat");
    ASSERT_TRUE(holder.Load());
    {
        TestSaver other(temp_.Folder(), "Anna.dat");
        EXPECT_FALSE(other.GetFile().IsOpen());
        EXPECT_FALSE(other.Load());
        // Not being able to open a file says nothing about its contents, so it is not marked as
        // damaged.
        EXPECT_FALSE(other.IsDamaged());
        // A save here would replace the file that the holder still works with.
        EXPECT_FALSE(other.Save());
    }
    EXPECT_EQ(ReadSave(), good);
    // The holder keeps its lock across its saves.
    holder.Package(0).bytes_.PushBack(uint8_t{4});
    // A save renames a new file into place, so the lock has to hold for that new file as well. The
    // late saver below finds it locked.
    ASSERT_TRUE(holder.Save());
    TestSaver late(temp_.Folder(), "Anna.dat");
    EXPECT_FALSE(late.Load());
    EXPECT_FALSE(late.Save());
    EXPECT_EQ(ReadSave(), FileOf({1, 2, 4}, {3}));
}

TEST_F(PackageSaverTest, MissingFolderLoadsAndSavesNothing)
{
    // The folder is never made. The saver must report failure and not create the folder by itself.
    const UUDirectory missing((temp_.Text() + "none").c_str());
    TestSaver saver(missing, "Anna.dat");
    EXPECT_FALSE(saver.Load());
    EXPECT_FALSE(saver.Save());
    EXPECT_FALSE(std::filesystem::exists(temp_.Path("none")));
}

TEST_F(PackageSaverTest, EachFailingFileCallKeepsTheOldSaveWhole)
{
    FaultScope faults;
    const std::vector<uint8_t> old = FileOf({1}, {2});
    WriteSave(old);
    TestSaver saver(temp_.Folder(), "Anna.dat");
    ASSERT_TRUE(saver.Load());
    saver.Package(0).bytes_.PushBack(uint8_t{5});
    // The calls in the order of a save: write the temporary file, flush it, then rename it over
    // the old one. A failure up to and including the rename leaves the old file in place.
    for (OSFileCall call : {OSFileCall::Write, OSFileCall::Flush, OSFileCall::Rename}) {
        // The 0 picks the next call of that kind; a 1 would let one through and fail the one after
        // it.
        OSFailFileCallForTesting(call, 0, OSErrorDiskFull);
        EXPECT_FALSE(saver.Save()) << static_cast<int>(call);
        OSClearFileFaultsForTesting();
        EXPECT_EQ(ReadSave(), old) << static_cast<int>(call);
        EXPECT_EQ(EntriesOf(temp_), std::vector<std::string>{"Anna.dat"}) << "the temporary file goes";
        // The loaded byte 1 and the added 5 are still in memory, so a later save can store them.
        EXPECT_EQ(saver.Package(0).bytes_.GetCount(), 2) << "the packages are kept";
    }
    // A package that cannot be written fails the save before the file layer.
    saver.Package(3).failWrite_ = true;
    EXPECT_FALSE(saver.Save());
    EXPECT_EQ(ReadSave(), old);
    saver.Package(3).failWrite_ = false;
    // A folder that cannot be written through after the rename: the new
    // save is in place and whole, but the save reports it.
    OSFailFileCallForTesting(OSFileCall::FlushFolder, 0, OSErrorIODevice);
    EXPECT_FALSE(saver.Save());
    EXPECT_EQ(ReadSave(), FileOf({1, 5}, {2}));
    // The fault struck once and is used up, so a second try succeeds and writes the same bytes.
    ASSERT_TRUE(saver.Save());
    EXPECT_EQ(ReadSave(), FileOf({1, 5}, {2}));
}

TEST_F(PackageSaverTest, DamagedFileStaysWhenTheSaveFails)
{
    FaultScope faults;
    const std::vector<uint8_t> damaged = Bytes("broken");
    WriteSave(damaged);
    TestSaver saver(temp_.Folder(), "Anna.dat");
    EXPECT_FALSE(saver.Load());
    // The first rename keeps the damaged file aside, the second one fails:
    // the damaged file goes back to its name.
    OSFailFileCallForTesting(OSFileCall::Rename, 1, OSErrorAccessDenied);
    // Three renames take part: the damaged file moves aside, the new one fails to take its name,
    // and the damaged one moves back. The last works because the fault strikes a single call.
    EXPECT_FALSE(saver.Save());
    EXPECT_EQ(ReadSave(), damaged);
    EXPECT_EQ(EntriesOf(temp_), std::vector<std::string>{"Anna.dat"});
    // Still marked as damaged, so the next save tries again to keep the bytes before it replaces
    // them.
    EXPECT_TRUE(saver.IsDamaged());
    // The damaged file cannot be kept: nothing is replaced.
    OSFailFileCallForTesting(OSFileCall::Rename, 0, OSErrorAccessDenied);
    // Here the very first rename fails, so the damaged file never left its name.
    EXPECT_FALSE(saver.Save());
    EXPECT_EQ(ReadSave(), damaged);
    testing::internal::CaptureStderr();
    // With no fault left, the same saver keeps the damaged bytes and saves. The two failed tries
    // left no copies behind, so the plain name is still free.
    ASSERT_TRUE(saver.Save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadSave("Anna.dat.damaged"), damaged);
}
