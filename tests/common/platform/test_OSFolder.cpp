/*
 * Checks the calls that work on folder entries: packing a time into the DOS format, renaming
 * without replacing, flushing a folder, and asking whether a file may be written. The file tests
 * work in scratch folders and compare contents afterwards, so a refused call must also have left
 * the files alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "platform/OSError.h"
#include "platform/OSFolder.h"

TEST(OSFolder, DosDateTime)
{
    // 2001-02-03 04:05:06 local time.
    struct tm when = {};
    // struct tm counts years from 1900 and months from 0, so 101 and 1 stand for February 2001.
    when.tm_year = 101;
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 6;
    // A negative value lets mktime work out whether daylight saving time applies.
    when.tm_isdst = -1;
    const int64_t seconds = static_cast<int64_t>(::mktime(&when));
    const uint32_t packed = OSToDosDateTime(seconds);
    // The date half holds years since 1980 from bit 9, the month from bit 5 and the day below:
    // 2001 - 1980 = 21.
    EXPECT_EQ(packed >> 16, (21u << 9) | (2u << 5) | 3u);
    // Seconds are stored in steps of two, so 6 becomes 3 and an odd second would be lost.
    EXPECT_EQ(packed & 0xFFFF, (4u << 11) | (5u << 5) | 3u);
    // Time 0 lies around 1970, before the format begins, and comes out as its first day, 1 January
    // 1980.
    EXPECT_EQ(OSToDosDateTime(0) >> 16, (1u << 5) | 1u);
}

TEST(OSFolder, RenameIfFreeNeverReplaces)
{
    ScratchFolder folder("rename");
    WriteText(folder / "a", "first");
    WriteText(folder / "b", "second");
    EXPECT_EQ(OSRenameEntryIfFree((folder / "a").c_str(), (folder / "b").c_str()), OSErrorAlreadyExists);
    EXPECT_EQ(ReadText(folder / "a"), "first");
    EXPECT_EQ(ReadText(folder / "b"), "second");
    EXPECT_EQ(OSRenameEntryIfFree((folder / "a").c_str(), (folder / "c").c_str()), 0);
    EXPECT_EQ(ReadText(folder / "a"), "<missing>");
    EXPECT_EQ(ReadText(folder / "c"), "first");
    // The rename above moved "a" away, so here it is the source that is missing.
    EXPECT_EQ(OSRenameEntryIfFree((folder / "a").c_str(), (folder / "d").c_str()), OSErrorFileNotFound);
}

TEST(OSFolder, FlushFolder)
{
    ScratchFolder folder("flush");
    EXPECT_EQ(OSFlushFolder((folder.path.string() + "/").c_str()), 0);
    EXPECT_EQ(OSFlushFolder((folder / "missing/").c_str()), OSErrorFileNotFound);
    WriteText(folder / "file", "x");
    EXPECT_EQ(OSFlushFolder((folder / "file").c_str()), OSErrorPathNotFound) << "a file is no folder";
}

TEST(OSFolder, CanWriteAsksTheSystem)
{
    ScratchFolder folder("access");
    const std::string path = folder / "Anna.dat";
    WriteText(path, "x");
    EXPECT_TRUE(OSCanWrite(path.c_str()));
    EXPECT_FALSE(OSCanWrite((folder / "missing").c_str()));
    EXPECT_FALSE(OSCanWrite(""));
    if (::geteuid() != 0) {
        ::chmod(path.c_str(), 0444);
        EXPECT_FALSE(OSCanWrite(path.c_str()));
        return;
    }
    // The system lets its administrator write anything: ask as another user
    // whether a file that only its owner may write is writable.
    ::chmod(folder.path.c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    // The user is changed in a child process, since a process that has given up its administrator
    // rights this way cannot take them back.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid the process may no longer change it. Exit status 2
        // means the switch failed, 1 that the file was reported writable, and 0 the expected
        // refusal.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(OSCanWrite(path.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user may not write the file";
}
