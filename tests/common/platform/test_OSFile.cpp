/*
 * Runs the file calls against real pipes, devices and scratch files, and checks both the returned
 * error and what is left on disk. Calls return 0 or an OSError number and hand back handles,
 * positions and byte counts through pointers. The later tests cover locks, file identity and
 * injected faults, where a chosen call is armed to fail once and the calls around it must behave
 * as usual. The last two fix which kinds of file may be opened and what opening does to existing
 * content.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FileTestSupport.h"
#include "platform/OSError.h"
#include "platform/OSFile.h"
#include "platform/OSFolder.h"

TEST(OSFile, ReadsAndWritesLoopOverPartialTransfers)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // More than a Linux pipe holds by default (64 KiB), so writer and reader have to run at the
    // same time; writing it all first would block for good.
    std::vector<char> sent(200000);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    // The other side writes in small pieces, so each read gets part.
    std::thread writer([&] {
        for (size_t at = 0; at < sent.size(); at += 333) {
            // The last piece is shorter: 600 pieces of 333 make 199800 bytes, which leaves 200.
            const size_t n = std::min<size_t>(333, sent.size() - at);
            int64_t done = 0;
            ASSERT_EQ(OSWriteFile(ends[1], sent.data() + at, static_cast<int64_t>(n), &done), 0);
            ASSERT_EQ(done, static_cast<int64_t>(n));
        }
        ::close(ends[1]);
    });
    // Ten bytes more than are sent, so the read cannot end by filling the buffer. It has to go on
    // until the writer closes its end, and then report success with the shorter count.
    std::vector<char> received(sent.size() + 10);
    int64_t done = 0;
    EXPECT_EQ(OSReadFile(ends[0], received.data(), static_cast<int64_t>(received.size()), &done), 0);
    writer.join();
    ::close(ends[0]);
    ASSERT_EQ(done, static_cast<int64_t>(sent.size()));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), received.begin()));
}

TEST(OSFile, ErrnoReachesTheCaller)
{
    // Opened with the system call because OSOpenFile refuses devices. Every write to /dev/full
    // fails with ENOSPC.
    int file = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int64_t done = 0;
    EXPECT_EQ(OSWriteFile(file, "x", 1, &done), OSErrorDiskFull);
    EXPECT_EQ(OSCloseFile(file), 0);
    // A missing folder on the way is told apart from a missing file in an existing folder, which
    // gives OSErrorFileNotFound, although the system reports ENOENT for both.
    EXPECT_EQ(OSOpenFile("/nonexistent-folder/x", OSFileModeRead, &file), OSErrorPathNotFound);
    // A failed open leaves the invalid handle in the caller's variable, not an old descriptor
    // number.
    EXPECT_EQ(file, OSInvalidFile);
    EXPECT_EQ(OSOpenFile("", OSFileModeRead, &file), OSErrorPathNotFound);
    // 5001 characters are more than the 4096 that Linux accepts for a path.
    const std::string tooLong = "/" + std::string(5000, 'a');
    EXPECT_EQ(OSOpenFile(tooLong.c_str(), OSFileModeRead, &file), OSErrorFilenameExceedsRange);
}

TEST(OSFile, OffsetsBeyond32Bits)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("os_file_large_" + std::to_string(::getpid()));
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.string().c_str(), OSFileModeCreate, &file), 0);
    // 3221225477, above the largest signed 32-bit value of 2147483647, so an offset narrowed to
    // int32_t anywhere on the way would turn negative.
    const int64_t far = (int64_t{3} << 30) + 5;
    int64_t at = 0;
    ASSERT_EQ(OSSeekFile(file, far, OSSeekStart, &at), 0);
    EXPECT_EQ(at, far);
    int64_t done = 0;
    // Seeking past the end does not lengthen the file; this one byte does, to far + 1. The gap
    // before it reads as zeros.
    ASSERT_EQ(OSWriteFile(file, "z", 1, &done), 0);
    ASSERT_EQ(OSSeekFile(file, 0, OSSeekEnd, &at), 0);
    EXPECT_EQ(at, far + 1);
    // One back from the end is the position of the byte just written. Reading it also shows that
    // the create mode allows reading.
    ASSERT_EQ(OSSeekFile(file, -1, OSSeekCurrent, &at), 0);
    char c = 0;
    ASSERT_EQ(OSReadFile(file, &c, 1, &done), 0);
    EXPECT_EQ(c, 'z');
    // Truncation takes no length: it cuts at the current position, so the seek decides that 10
    // bytes remain.
    ASSERT_EQ(OSSeekFile(file, 10, OSSeekStart, &at), 0);
    ASSERT_EQ(OSTruncateFile(file), 0);
    ASSERT_EQ(OSSeekFile(file, 0, OSSeekEnd, &at), 0);
    EXPECT_EQ(at, 10);
    EXPECT_EQ(OSCloseFile(file), 0);
    std::filesystem::remove(path);
}


TEST(OSFile, ExclusiveLockIsHeldByOneOpenAtATime)
{
    ScratchFolder folder("lock");
    const std::string path = folder / "Anna.dat";
    int first = OSInvalidFile;
    int second = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeOpenAlways, &first), 0);
    // Two opens of one path in the same process count as two holders. The lock belongs to the open
    // file, not to the process.
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeOpenAlways, &second), 0);
    EXPECT_EQ(OSLockFile(first), 0);
    EXPECT_EQ(OSLockFile(first), 0) << "the holder may lock again";
    // A lock held elsewhere is reported at once; the call does not wait for it.
    EXPECT_EQ(OSLockFile(second), OSErrorSharingViolation);
    EXPECT_EQ(OSCloseFile(first), 0);
    EXPECT_EQ(OSLockFile(second), 0) << "closing the holder releases the lock";
    EXPECT_EQ(OSCloseFile(second), 0);
}

TEST(OSFile, FileIsAtItsPathUntilAnotherFileTakesTheName)
{
    ScratchFolder folder("identity");
    const std::string path = folder / "Anna.dat";
    const std::string other = folder / "other";
    WriteText(path, "old");
    WriteText(other, "new");
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeRead, &file), 0);
    EXPECT_TRUE(OSFileIsAt(file, path.c_str()));
    EXPECT_FALSE(OSFileIsAt(file, other.c_str()));
    // The rename puts the new file under the path while the handle still refers to the old one,
    // which no longer has a name. The comparison is therefore about the file itself, not the path
    // it was opened with.
    ASSERT_EQ(OSRenameEntry(other.c_str(), path.c_str()), 0);
    EXPECT_FALSE(OSFileIsAt(file, path.c_str()));
    EXPECT_FALSE(OSFileIsAt(file, (folder / "missing").c_str()));
    EXPECT_EQ(OSCloseFile(file), 0);
}

TEST(OSFile, TestsMakeChosenCallsFail)
{
    FaultScope faults;
    ScratchFolder folder("faults");
    const std::string path = folder / "file";
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeCreate, &file), 0);
    int64_t done = 0;
    // The third write fails, once, and writes nothing.
    OSFailFileCallForTesting(OSFileCall::Write, 2, OSErrorDiskFull);
    EXPECT_EQ(OSWriteFile(file, "a", 1, &done), 0);
    EXPECT_EQ(OSWriteFile(file, "b", 1, &done), 0);
    EXPECT_EQ(OSWriteFile(file, "c", 1, &done), OSErrorDiskFull);
    // The failed write sets the count back to 0; the write of "b" had left 1 there.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(OSWriteFile(file, "d", 1, &done), 0);
    OSFailFileCallForTesting(OSFileCall::Flush, 0, OSErrorIODevice);
    EXPECT_EQ(OSFlushFile(file), OSErrorIODevice);
    EXPECT_EQ(OSFlushFile(file), 0);
    EXPECT_EQ(OSCloseFile(file), 0);
    // The missing "c" leaves no gap, so the failed write did not move the file position either.
    EXPECT_EQ(ReadText(path), "abd");

    OSFailFileCallForTesting(OSFileCall::Rename, 0, OSErrorAccessDenied);
    EXPECT_EQ(OSRenameEntry(path.c_str(), (folder / "moved").c_str()), OSErrorAccessDenied);
    EXPECT_EQ(ReadText(path), "abd");
    // Both rename calls answer to the same kind of fault. It has to be armed again because the
    // first rename used it up.
    OSFailFileCallForTesting(OSFileCall::Rename, 0, OSErrorAccessDenied);
    EXPECT_EQ(OSRenameEntryIfFree(path.c_str(), (folder / "moved").c_str()), OSErrorAccessDenied);
    EXPECT_EQ(ReadText(path), "abd");
    OSFailFileCallForTesting(OSFileCall::FlushFolder, 0, OSErrorIODevice);
    EXPECT_EQ(OSFlushFolder(folder.path.c_str()), OSErrorIODevice);
    EXPECT_EQ(OSFlushFolder(folder.path.c_str()), 0);

    // A fault that is cleared before its turn never comes.
    OSFailFileCallForTesting(OSFileCall::Rename, 0, OSErrorAccessDenied);
    OSClearFileFaultsForTesting();
    EXPECT_EQ(OSRenameEntry(path.c_str(), (folder / "moved").c_str()), 0);
}

// Only regular files open: a FIFO, a device or a folder where a file is
// expected is refused at once, in every mode, and nothing is created in
// its place.
TEST(OSFile, SpecialFilesAreRefusedWithoutBlocking)
{
    ScratchFolder folder("fifo");
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (OSFileMode mode : {OSFileModeRead, OSFileModeCreate, OSFileModeOpenAlways, OSFileModeOpenExisting}) {
        std::atomic<bool> done{false};
        int32_t result = -1;
        int file = OSInvalidFile;
        // Opening a FIFO for reading normally waits for a writer, so the open runs on its own
        // thread and the test can report a hang instead of hanging itself.
        std::thread opener([&] {
            result = OSOpenFile(fifo.c_str(), mode, &file);
            done = true;
        });
        // The limit only matters on failure; a refused open ends the loop within a few
        // milliseconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!done) {
            // Blocked on the FIFO: a writer that comes and goes lets it go.
            const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            opener.join();
            ::close(writer);
            ADD_FAILURE() << "opening a FIFO blocked, mode " << mode;
        } else {
            // The join must come before result and file are read below: they are plain variables
            // written by the other thread.
            opener.join();
        }
        EXPECT_EQ(result, OSErrorAccessDenied) << mode;
        EXPECT_EQ(file, OSInvalidFile) << mode;
        OSCloseFile(file);
    }
    int file = OSInvalidFile;
    for (const char* special : {"/dev/null", "/dev/zero", "/tmp"})
        EXPECT_EQ(OSOpenFile(special, OSFileModeRead, &file), OSErrorAccessDenied) << special;
    EXPECT_EQ(file, OSInvalidFile);
}

TEST(OSFile, OpenExistingNeitherCreatesNorCuts)
{
    ScratchFolder folder("existing");
    const std::string path = folder / "file";
    int file = OSInvalidFile;
    EXPECT_EQ(OSOpenFile(path.c_str(), OSFileModeOpenExisting, &file), OSErrorFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(path));
    WriteText(path, "abc");
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeOpenExisting, &file), 0);
    int64_t done = 0;
    // One byte written right after opening replaces the "a" and keeps "bc", so the mode starts at
    // offset 0, allows writing and does not cut the file.
    ASSERT_EQ(OSWriteFile(file, "x", 1, &done), 0);
    EXPECT_EQ(OSCloseFile(file), 0);
    EXPECT_EQ(ReadText(path), "xbc");
}
