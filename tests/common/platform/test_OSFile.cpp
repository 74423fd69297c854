#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/OSError.h"
#include "platform/OSFile.h"

TEST(OSFile, ReadsAndWritesLoopOverPartialTransfers)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::vector<char> sent(200000);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    // The other side writes in small pieces, so each read gets part.
    std::thread writer([&] {
        for (size_t at = 0; at < sent.size(); at += 333) {
            const size_t n = std::min<size_t>(333, sent.size() - at);
            int64_t done = 0;
            ASSERT_EQ(OSWriteFile(ends[1], sent.data() + at, static_cast<int64_t>(n), &done), 0);
            ASSERT_EQ(done, static_cast<int64_t>(n));
        }
        ::close(ends[1]);
    });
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
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile("/dev/full", OSFileModeOpenAlways, &file), 0);
    int64_t done = 0;
    EXPECT_EQ(OSWriteFile(file, "x", 1, &done), OSErrorDiskFull);
    EXPECT_EQ(OSCloseFile(file), 0);
    EXPECT_EQ(OSOpenFile("/nonexistent-folder/x", OSFileModeRead, &file), OSErrorPathNotFound);
    EXPECT_EQ(file, OSInvalidFile);
    EXPECT_EQ(OSOpenFile("", OSFileModeRead, &file), OSErrorPathNotFound);
    const std::string tooLong = "/" + std::string(5000, 'a');
    EXPECT_EQ(OSOpenFile(tooLong.c_str(), OSFileModeRead, &file), OSErrorFilenameExceedsRange);
}

TEST(OSFile, OffsetsBeyond32Bits)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("os_file_large_" + std::to_string(::getpid()));
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.string().c_str(), OSFileModeCreate, &file), 0);
    const int64_t far = (int64_t{3} << 30) + 5;
    int64_t at = 0;
    ASSERT_EQ(OSSeekFile(file, far, OSSeekStart, &at), 0);
    EXPECT_EQ(at, far);
    int64_t done = 0;
    ASSERT_EQ(OSWriteFile(file, "z", 1, &done), 0);
    ASSERT_EQ(OSSeekFile(file, 0, OSSeekEnd, &at), 0);
    EXPECT_EQ(at, far + 1);
    ASSERT_EQ(OSSeekFile(file, -1, OSSeekCurrent, &at), 0);
    char c = 0;
    ASSERT_EQ(OSReadFile(file, &c, 1, &done), 0);
    EXPECT_EQ(c, 'z');
    ASSERT_EQ(OSSeekFile(file, 10, OSSeekStart, &at), 0);
    ASSERT_EQ(OSTruncateFile(file), 0);
    ASSERT_EQ(OSSeekFile(file, 0, OSSeekEnd, &at), 0);
    EXPECT_EQ(at, 10);
    EXPECT_EQ(OSCloseFile(file), 0);
    std::filesystem::remove(path);
}
