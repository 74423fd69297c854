#pragma once
// A file as a random-access stream over a system file.
#include <cstdint>

#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUStream.h"

enum UUFileMode : int32_t {
    // Read; the file must exist.
    UUFileModeRead = 0,
    // Read and write; created, or cut to 0 bytes when it exists.
    UUFileModeCreate = 1,
    // Read and write; created when missing.
    UUFileModeOpenAlways = 2,
};

class UUFile : public UUStandardRandomAccessStream {
public:
    UUFile() = default;
    // Opens the file for reading.
    UUFile(const UUDirectory& folder, const char* name);
    UUFile(const UUDirectory& folder, const char* name, int32_t mode);
    ~UUFile() override;
    UUFile(const UUFile&) = delete;
    UUFile& operator=(const UUFile&) = delete;

    // Clears the error and opens folder + name in mode (a folder that does
    // not exist fails the open). A file that is already open is closed
    // first. Returns whether the file is open.
    bool Open(const UUDirectory& folder, const char* name, int32_t mode);
    // Opens a whole path.
    bool OpenPath(const char* path, int32_t mode);
    // Closes the file; returns whether the stream has no error.
    bool Close();
    bool IsOpen() const { return isOpen_; }
    // The path the file was opened with (empty when it never was).
    const char* GetPath() const { return path_; }
    int32_t GetMode() const { return mode_; }

    bool Read(void* buffer, int32_t n) override;
    bool Write(const void* buffer, int32_t n) override;
    bool Seek(int64_t distance, int32_t origin, int64_t* position = nullptr) override;
    // Cuts the file at the current position.
    bool Truncate();
    // Writes the file's data through to the disk.
    bool Flush();
    // Takes an exclusive lock on the file for as long as this object keeps
    // it open, so that no other program's open file can lock it. When the
    // path was given to another file meanwhile, that file is opened and
    // locked instead. A file that another holder has locked is closed with
    // error 32, as a file that cannot be opened.
    bool Lock();

protected:
    // Closes the file and opens the same path again for the same access,
    // keeping the error as it is; false when that fails. It never creates
    // or cuts the file.
    bool Reopen();
    // Renames the file's entry to path and keeps it open under that name.
    bool RenameTo(const char* path);

private:
    int fileHandle_ = -1;
    bool isOpen_ = false;
    int32_t mode_ = UUFileModeRead;
    char path_[kUUMaxPath] = "";
};

// A file that replaces folder + name only when it is complete: it is written
// to a temporary file beside it ("." + name + ".new"); Commit writes it
// through to the disk, renames it over the old file and writes the folder
// through. A file that is not committed (or fails before its rename) is
// deleted and the old one stays whole.
class UUReplacingFile : public UUFile {
public:
    UUReplacingFile() = default;
    ~UUReplacingFile() override;

    // Opens the temporary file for reading and writing, emptied.
    bool OpenReplacing(const UUDirectory& folder, const char* name);
    // Flushes and renames; the file stays open under its final name. False
    // on any error: before the rename the temporary file goes and the old
    // file is kept; when only writing the folder through fails, the new
    // file is in place (HasReplaced) but the rename may not be on the disk.
    bool Commit();
    // Closes and deletes the temporary file (nothing once it has replaced
    // the old one).
    void Discard();
    // The temporary file has been renamed over the old one.
    bool HasReplaced() const { return replaced_; }

private:
    UUDirectory folder_;
    char finalPath_[kUUMaxPath] = "";
    bool replaced_ = false;
};
