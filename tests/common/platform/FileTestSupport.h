/*
 * Gives a test its own folder on disk, helpers that write and read small text files through the
 * OSFile calls, and a guard that clears simulated file faults.
 */
#pragma once
// Fixtures of the file and folder tests.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/OSFile.h"

// A fresh folder for one test, removed with its contents.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const char* tag)
    {
        static int counter = 0;
        // The process id separates test runs going on side by side; the counter separates folders
        // that share a tag within one run.
        path = std::filesystem::temp_directory_path() /
               (std::string("os_file_") + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
};

// A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
inline void WriteText(const std::string& path, const std::string& text)
{
    int file = OSInvalidFile;
    ASSERT_EQ(OSOpenFile(path.c_str(), OSFileModeCreate, &file), 0);
    int64_t done = 0;
    ASSERT_EQ(OSWriteFile(file, text.data(), static_cast<int64_t>(text.size()), &done), 0);
    ASSERT_EQ(OSCloseFile(file), 0);
}

inline std::string ReadText(const std::string& path)
{
    int file = OSInvalidFile;
    if (OSOpenFile(path.c_str(), OSFileModeRead, &file) != 0)
        return "<missing>";
    // One read fills at most 256 bytes, so a longer file comes back cut.
    char buffer[256];
    int64_t done = 0;
    OSReadFile(file, buffer, sizeof buffer, &done);
    OSCloseFile(file);
    return std::string(buffer, static_cast<size_t>(done));
}

// Puts every file call back to working when a test ends.
struct FaultScope {
    ~FaultScope() { OSClearFileFaultsForTesting(); }
};
