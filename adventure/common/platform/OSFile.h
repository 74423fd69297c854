#pragma once
// Files on POSIX descriptors. Paths are code-page text; they become UTF-8
// here. Every call returns 0 or the system error number (OSError.h).
#include <cstdint>

// How a file is opened.
enum OSFileMode : int32_t {
    // Read only; the file must exist.
    OSFileModeRead = 0,
    // Read and write; created, or cut to 0 bytes when it exists.
    OSFileModeCreate = 1,
    // Read and write; created when missing, kept when it exists.
    OSFileModeOpenAlways = 2,
    // Read and write; the file must exist (nothing is created or cut).
    OSFileModeOpenExisting = 3,
};

// Origins of a seek.
enum OSSeekOrigin : int32_t {
    OSSeekStart = 0,
    OSSeekCurrent = 1,
    OSSeekEnd = 2,
};

constexpr int OSInvalidFile = -1;

// The longest UTF-8 path the layer hands to the system.
constexpr int32_t OSMaxNativePath = 4096;

// Opens path in mode into *file. When a file to read is not found, its
// folder is searched for a name that matches ignoring case, or the name with
// ";1" after it (as discs copied from other systems may have). Only regular
// files open: a folder, FIFO, device or socket is refused (access denied),
// without waiting for the other end of a FIFO.
int32_t OSOpenFile(const char* path, OSFileMode mode, int* file);
// Closes a file; OSInvalidFile does nothing.
int32_t OSCloseFile(int file);
// Reads up to n bytes, looping over partial reads and interruptions; *done is
// the number read (less than n only at the end of the file or on an error).
int32_t OSReadFile(int file, void* buffer, int64_t n, int64_t* done);
// Writes n bytes, looping over partial writes and interruptions.
int32_t OSWriteFile(int file, const void* buffer, int64_t n, int64_t* done);
// Moves the file position; *position is the new one.
int32_t OSSeekFile(int file, int64_t distance, OSSeekOrigin origin, int64_t* position);
// Cuts the file at its current position.
int32_t OSTruncateFile(int file);
// Writes the file's data through to the disk.
int32_t OSFlushFile(int file);
// Takes an exclusive lock on the open file, without waiting: one per open
// file, released when it is closed. A file that another open holds locked
// gives OSErrorSharingViolation.
int32_t OSLockFile(int file);
// True when path names the open file (the same file, not another one that
// was given the name after it was opened).
bool OSFileIsAt(int file, const char* path);

// Calls of the file layer that tests can make fail.
enum class OSFileCall : int32_t {
    Write = 0,
    Flush = 1,
    Rename = 2,
    FlushFolder = 3,
};
inline constexpr int32_t kOSFileCallCount = 4;
// For tests: after `skip` more calls of that kind succeed, the next one fails
// with error (once, without doing anything).
void OSFailFileCallForTesting(OSFileCall call, int32_t skip, int32_t error);
// Puts every call back to working.
void OSClearFileFaultsForTesting();

// Converts a code-page path to UTF-8 for the system; false when it does not
// fit in OSMaxNativePath bytes.
bool OSNativePath(const char* path, char* out, int32_t capacity);
