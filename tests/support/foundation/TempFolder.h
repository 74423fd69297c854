/*
 * Makes a folder whose name joins the process ID and a per-process counter, so that parallel test
 * runs and several objects in one test don't share a folder. The constructor creates it and sets
 * the UUDirectory from its path; the helpers resolve relative names against that same path.
 * Neither reading nor writing a file reports a failure: a missing file reads as empty.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/uu/UUDirectory.h"

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("uu_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process ID can come round again, so a folder left by a run that never reached the
        // destructor is cleared first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        folder_.Set(path_.string().c_str());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const UUDirectory& Folder() const { return folder_; }
    std::filesystem::path Path(const std::string& relative = "") const { return path_ / relative; }
    // path + "/", as the folder functions hand it out.
    std::string Text(const std::string& relative = "") const
    {
        std::string text = (path_ / relative).string();
        // An empty relative already leaves a trailing slash after the join, hence the test.
        if (text.back() != '/')
            text += '/';
        return text;
    }
    void WriteFile(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream out(path_ / relative, std::ios::binary);
        out << bytes;
    }
    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(path_ / relative); }

private:
    std::filesystem::path path_;
    UUDirectory folder_;
};
