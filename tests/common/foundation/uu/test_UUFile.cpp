/*
 * Exercises file opening, reading, writing, locking and replacement on real files in a temporary
 * folder. Most tests write a file with TempFolder, work on it through UUFile, then check the error
 * code or read the bytes back independently. An error stays with the file object until it is
 * cleared or the file is reopened, and later calls fail while it is set. UUReplacingFile writes to
 * a temporary neighbour and puts it in place of the old file only on Commit, so the save tests
 * look at both names. The fault tests make single OS calls fail on purpose and must clear those
 * faults again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/uu/UUFile.h"
#include "foundation/uu/UUVector.h"
#include "platform/OSError.h"
#include "platform/OSFile.h"
#include "support/foundation/TempFolder.h"

TEST(File, MissingFileInReadModeFailsWithFileNotFound)
{
    TempFolder temp;
    UUFile file(temp.Folder(), "missing.bin");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetError(), OSErrorFileNotFound);
    // The 7 is a marker: a read that fails on an unopened file must leave the caller's buffer
    // alone.
    uint8_t b = 7;
    EXPECT_FALSE(file.Read(&b, 1));
    EXPECT_EQ(b, 7);
}

TEST(File, MissingFolderMakesTheOpenFail)
{
    TempFolder temp;
    UUFile file(UUDirectory((temp.Text() + "nowhere/").c_str()), "a.bin", UUFileModeOpenAlways);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(file.GetError(), 0);
    // Opening with a creating mode makes the file but not the folder it should go in.
    EXPECT_FALSE(std::filesystem::exists(temp.Path("nowhere")));
}

TEST(File, ModesCreateTruncateAndKeep)
{
    TempFolder temp;
    {
        UUFile file(temp.Folder(), "a.bin", UUFileModeOpenAlways);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.WriteByteOrderMark());
        ASSERT_TRUE(file.WriteLong(int32_t{0x01020304}));
    }
    // The mark is the two bytes II, and the long follows low byte first, so 0x01020304 is stored
    // as 04 03 02 01.
    EXPECT_EQ(temp.ReadFile("a.bin"), std::string("II\x04\x03\x02\x01", 6));
    {
        // Open always keeps what is there and starts at the beginning.
        UUFile file(temp.Folder(), "a.bin", UUFileModeOpenAlways);
        ASSERT_TRUE(file.Write("MM", 2));
    }
    EXPECT_EQ(temp.ReadFile("a.bin"), std::string("MM\x04\x03\x02\x01", 6));
    {
        UUFile file(temp.Folder(), "a.bin");
        int32_t value = 0;
        // The file now starts with MM, so ReadLong takes the same four bytes high byte first: 04
        // 03 02 01 gives 0x04030201 instead of 0x01020304.
        ASSERT_TRUE(file.ReadByteOrderMark());
        ASSERT_TRUE(file.ReadLong(value));
        EXPECT_EQ(value, 0x04030201);
        // Reading mode does not write.
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_NE(file.GetError(), 0);
    }
    {
        UUFile file(temp.Folder(), "a.bin", UUFileModeCreate);
        ASSERT_TRUE(file.IsOpen());
        // Starts at an impossible size, so the 0 below must have been written by GetSize.
        int64_t size = -5;
        ASSERT_TRUE(file.GetSize(&size));
        EXPECT_EQ(size, 0);
    }
    EXPECT_EQ(temp.ReadFile("a.bin"), "");
}

TEST(File, ShortReadSetsEndOfFileAndSeekTellTruncate)
{
    TempFolder temp;
    temp.WriteFile("b.bin", "0123456789");
    UUFile file(temp.Folder(), "b.bin", UUFileModeOpenAlways);
    ASSERT_TRUE(file.IsOpen());
    int64_t size = 0;
    int64_t position = 0;
    ASSERT_TRUE(file.Seek(4, UUSeekStart, &position));
    EXPECT_EQ(position, 4);
    ASSERT_TRUE(file.GetSize(&size));
    EXPECT_EQ(size, 10);
    ASSERT_TRUE(file.Tell(&position));
    EXPECT_EQ(position, 4);
    ASSERT_TRUE(file.Skip(2));
    // Truncate cuts at the current position. Seek went to 4 and Skip added 2, so 6 of the 10 bytes
    // remain.
    ASSERT_TRUE(file.Truncate());
    ASSERT_TRUE(file.GetSize(&size));
    EXPECT_EQ(size, 6);

    // Two bytes before the end of a 6-byte file is position 4. Only 2 bytes are left there, so the
    // read of 4 fails with the end-of-file error.
    ASSERT_TRUE(file.Seek(-2, UUSeekEnd));
    char buffer[8] = {};
    EXPECT_FALSE(file.Read(buffer, 4));
    EXPECT_EQ(file.GetError(), OSErrorHandleEOF);
    // The end-of-file error is still set, so even a valid seek is refused and the position comes
    // back as -1. Tell behaves the same way until SetError(0) clears the error.
    EXPECT_FALSE(file.Seek(0, UUSeekStart, &position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(file.Tell(&position));
    EXPECT_EQ(position, -1);
    file.SetError(0);
    ASSERT_TRUE(file.Seek(0, UUSeekStart));
    ASSERT_TRUE(file.Read(buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), "012345");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

TEST(File, SeekBeforeTheStartFails)
{
    TempFolder temp;
    temp.WriteFile("c.bin", "abc");
    UUFile file(temp.Folder(), "c.bin");
    int64_t position = 0;
    EXPECT_FALSE(file.Seek(-1, UUSeekStart, &position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(file.GetError(), OSErrorNegativeSeek);
}

TEST(File, ReadFindsANameInAnotherCaseOrWithAVersion)
{
    TempFolder temp;
    temp.WriteFile("TBPIC.MMP", "pic");
    temp.WriteFile("TAMSEL.MMS;1", "mms");
    UUFile a(temp.Folder(), "Tbpic.mmp");
    // The stored name has both another case and the suffix ;1, and the read mode must see past the
    // two differences together.
    UUFile b(temp.Folder(), "Tamsel.mms");
    char buffer[3];
    ASSERT_TRUE(a.IsOpen());
    ASSERT_TRUE(a.Read(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "pic");
    ASSERT_TRUE(b.IsOpen());
    ASSERT_TRUE(b.Read(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "mms");
    // Writing modes never pick another file.
    UUFile c(temp.Folder(), "tbpic.mmp", UUFileModeOpenAlways);
    // On a case-sensitive file system the exact name does not exist yet, so this open creates a
    // second file beside TBPIC.MMP, whose content must stay.
    ASSERT_TRUE(c.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(temp.Path("tbpic.mmp")));
    EXPECT_EQ(temp.ReadFile("TBPIC.MMP"), "pic");
}

TEST(File, AFolderIsNotAFile)
{
    TempFolder temp;
    temp.MakeFolder("sub");
    UUFile file(temp.Folder(), "sub");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetError(), OSErrorAccessDenied);
}

TEST(File, ReopeningClosesTheFirstFile)
{
    TempFolder temp;
    temp.WriteFile("one", "1");
    temp.WriteFile("two", "2");
    UUFile file(temp.Folder(), "one");
    ASSERT_TRUE(file.Open(temp.Folder(), "two", UUFileModeRead));
    char c = 0;
    ASSERT_TRUE(file.Read(&c, 1));
    // Getting '2' shows that reads go to the second file and start at its beginning.
    EXPECT_EQ(c, '2');
}

TEST(File, PathsThatDoNotFitFail)
{
    UUFile file;
    // The last path component alone is 300 characters long. The path must be refused as a whole,
    // leaving GetPath empty, and not be shortened to something that fits.
    const std::string tooLong = "/tmp/" + std::string(300, 'x');
    EXPECT_FALSE(file.OpenPath(tooLong.c_str(), UUFileModeCreate));
    EXPECT_EQ(file.GetError(), OSErrorFilenameExceedsRange);
    EXPECT_STREQ(file.GetPath(), "");
    EXPECT_FALSE(std::filesystem::exists(tooLong.substr(0, 200)));
}

TEST(File, StoredCountsAreBoundedByWhatTheFileHolds)
{
    TempFolder temp;
    // The leading four bytes are a count, low byte first: E8 03 00 00 is 1000, but only three
    // bytes follow. ReadFrom must fail and leave the vector empty. The second file stores the
    // count 3 with the same three bytes and loads.
    temp.WriteFile("save.dat", std::string("\xE8\x03\x00\x00" "abc", 7));
    UUFile file(temp.Folder(), "save.dat");
    UUVector<uint8_t> bytes;
    EXPECT_FALSE(bytes.ReadFrom(file));
    EXPECT_EQ(file.GetError(), OSErrorHandleEOF);
    EXPECT_EQ(bytes.GetCount(), 0);
    temp.WriteFile("good.dat", std::string("\x03\x00\x00\x00" "abc", 7));
    UUFile good(temp.Folder(), "good.dat");
    ASSERT_TRUE(bytes.ReadFrom(good));
    EXPECT_EQ(bytes.GetCount(), 3);
    EXPECT_EQ(bytes[2], 'c');
}

TEST(SaveFolders, ReplacingFileKeepsTheOldFileUntilCommitted)
{
    TempFolder temp;
    temp.WriteFile("Anna.dat", "old save");
    {
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(temp.ReadFile("Anna.dat"), "old save");
        // Not committed: the old file stays, the temporary one goes.
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "old save");
    // The temporary file lives in the same folder, named with a leading dot and a trailing .new.
    EXPECT_FALSE(std::filesystem::exists(temp.Path(".Anna.dat.new")));
    {
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        ASSERT_TRUE(file.Write("new save", 8));
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(file.HasReplaced());
        // The file stays open under its final name.
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(std::string(file.GetPath()), temp.Path("Anna.dat").string());
        ASSERT_TRUE(file.Seek(0, UUSeekStart));
        char text[8];
        ASSERT_TRUE(file.Read(text, 8));
        EXPECT_EQ(std::string(text, 8), "new save");
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "new save");
    EXPECT_FALSE(std::filesystem::exists(temp.Path(".Anna.dat.new")));
    {
        // A failed write is never committed.
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        // Any error already set blocks Commit, and the caller still finds that first error
        // afterwards.
        file.SetError(29);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), 29);
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "new save");
    UUReplacingFile refused;
    // A name that leads out of the given folder is refused before a temporary file is made.
    EXPECT_FALSE(refused.OpenReplacing(temp.Folder(), "../outside.dat"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("../.outside.dat.new")));
}

TEST(File, LockedFileCannotBeLockedByAnotherOpen)
{
    TempFolder temp;
    UUFile holder(temp.Folder(), "Anna.dat", UUFileModeOpenAlways);
    ASSERT_TRUE(holder.Lock());
    UUFile other(temp.Folder(), "Anna.dat", UUFileModeOpenAlways);
    ASSERT_TRUE(other.IsOpen());
    // The second open acts as a file that cannot be opened.
    EXPECT_FALSE(other.Lock());
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.GetError(), OSErrorSharingViolation);
    // Even a read of zero bytes fails, because the refused lock has closed this file.
    EXPECT_FALSE(other.Read(nullptr, 0));
    // The lock ends with the holder's Close, after which the same object can be opened again and
    // take it.
    ASSERT_TRUE(holder.Close());
    ASSERT_TRUE(other.Open(temp.Folder(), "Anna.dat", UUFileModeOpenAlways));
    EXPECT_TRUE(other.Lock());
}

TEST(File, LockFollowsAFileRenamedOverThePath)
{
    TempFolder temp;
    temp.WriteFile("Anna.dat", "old");
    temp.WriteFile("new", "fresh");
    UUFile file(temp.Folder(), "Anna.dat", UUFileModeOpenAlways);
    ASSERT_TRUE(file.IsOpen());
    // Another holder puts a new file in place between the open and the lock.
    std::filesystem::rename(temp.Path("new"), temp.Path("Anna.dat"));
    // The handle was opened on the old file, while the path now names another. Lock must end up on
    // the file the path names at that moment, otherwise the read below would return the replaced
    // content.
    ASSERT_TRUE(file.Lock());
    char text[5] = {};
    ASSERT_TRUE(file.Read(text, 5));
    EXPECT_EQ(std::string(text, 5), "fresh");
}

TEST(SaveFolders, ReplacingFileKeepsTheOldFileWhenAFlushOrTheRenameFails)
{
    struct FaultScope {
        // A failed ASSERT leaves the test at once, so the destructor clears the faults and later
        // tests do not inherit them.
        ~FaultScope() { OSClearFileFaultsForTesting(); }
    } faults;
    TempFolder temp;
    temp.WriteFile("Anna.dat", "old save");
    for (OSFileCall call : {OSFileCall::Write, OSFileCall::Flush, OSFileCall::Rename}) {
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        OSFailFileCallForTesting(call, 0, OSErrorIODevice);
        // The result is not checked, because the write fails only in the first round. Commit has
        // to fail in all three: after a failed write, a failed flush and a failed rename.
        file.Write("new save", 8);
        EXPECT_FALSE(file.Commit()) << static_cast<int>(call);
        EXPECT_FALSE(file.HasReplaced());
        EXPECT_EQ(file.GetError(), OSErrorIODevice);
        EXPECT_EQ(temp.ReadFile("Anna.dat"), "old save");
        EXPECT_FALSE(std::filesystem::exists(temp.Path(".Anna.dat.new"))) << static_cast<int>(call);
        OSClearFileFaultsForTesting();
    }
    // Once the rename is done, a folder that cannot be written through is
    // reported, but the new file is in place and whole.
    UUReplacingFile file;
    ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
    ASSERT_TRUE(file.Write("new save", 8));
    OSFailFileCallForTesting(OSFileCall::FlushFolder, 0, OSErrorIODevice);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(file.HasReplaced());
    // After the rename there is no temporary file left to drop, so Discard must not touch the file
    // now in place.
    file.Discard();
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "new save");
}
