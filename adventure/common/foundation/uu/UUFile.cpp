/*
 * Reads and writes files through a system handle, with an error that sticks: once one is recorded,
 * reading, writing, seeking and the like return false until it is cleared, as OpenPath does.
 * UUReplacingFile uses this to replace a file as a whole. OpenReplacing directs the writes to a
 * temporary file in the same folder, Commit renames it over the final name, and Discard deletes
 * it. A non-empty finalPath_ marks a replacement in progress.
 */
#include "foundation/uu/UUFile.h"

#include "platform/OSError.h"
#include "platform/OSFile.h"
#include "platform/OSFolder.h"

UUFile::UUFile(const UUDirectory& folder, const char* name)
{
    Open(folder, name, UUFileModeRead);
}

UUFile::UUFile(const UUDirectory& folder, const char* name, int32_t mode)
{
    Open(folder, name, mode);
}

UUFile::~UUFile()
{
    // An error while closing is lost here, so a writer that must know about it calls Close itself.
    if (isOpen_)
        Close();
}

bool UUFile::Open(const UUDirectory& folder, const char* name, int32_t mode)
{
    char path[kUUMaxPath];
    // An empty path (the folder does not exist, or the name does not fit)
    // makes the open fail.
    if (!UUMakeFilePath(path, sizeof path, folder, name))
        path[0] = '\0';
    return OpenPath(path, mode);
}

bool UUFile::OpenPath(const char* path, int32_t mode)
{
    // The object can be reused: the old handle is released, and the old error is cleared so that
    // it does not block the new file.
    if (isOpen_)
        Close();
    SetError(0);
    mode_ = mode;
    if (!UUCopyString(path, path_, sizeof path_)) {
        path_[0] = '\0';
        return Fail(OSErrorFilenameExceedsRange);
    }
    int handle = OSInvalidFile;
    // The range is tested before the cast, so OSOpenFile never sees a mode outside the
    // enumeration.
    const int32_t error = mode < UUFileModeRead || mode > UUFileModeOpenAlways
                              ? static_cast<int32_t>(OSErrorInvalidParameter)
                              : OSOpenFile(path_, static_cast<OSFileMode>(mode), &handle);
    if (error != 0)
        Fail(error);
    fileHandle_ = handle;
    isOpen_ = GetError() == 0;
    return isOpen_;
}

// Opens path_ again for Lock. A failure is only returned, not recorded, and leaves the file
// closed.
bool UUFile::Reopen()
{
    if (isOpen_) {
        OSCloseFile(fileHandle_);
        fileHandle_ = OSInvalidFile;
        isOpen_ = false;
    }
    // Reopening never creates or cuts anything: a file that went away stays
    // away.
    const OSFileMode mode = mode_ == UUFileModeRead ? OSFileModeRead : OSFileModeOpenExisting;
    int handle = OSInvalidFile;
    if (path_[0] == '\0' || OSOpenFile(path_, mode, &handle) != 0)
        return false;
    fileHandle_ = handle;
    isOpen_ = true;
    return true;
}

bool UUFile::Close()
{
    if (isOpen_) {
        const int32_t error = OSCloseFile(fileHandle_);
        if (error != 0)
            Fail(error);
    }
    fileHandle_ = OSInvalidFile;
    isOpen_ = false;
    // Reports any error still recorded, not only one from closing, so a caller may write many
    // blocks and test just this result.
    return GetError() == 0;
}

bool UUFile::Read(void* buffer, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0)
        return Fail(UUStreamErrorBadParameter);
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    int64_t done = 0;
    const int32_t error = OSReadFile(fileHandle_, buffer, n, &done);
    if (error != 0)
        return Fail(error);
    // Getting less than asked is an error, even though the buffer may be partly filled: asking for
    // 10 bytes with 4 left fails.
    if (done < n)
        return Fail(UUStreamErrorShortRead);
    return true;
}

bool UUFile::Write(const void* buffer, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0)
        return Fail(UUStreamErrorBadParameter);
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    int64_t done = 0;
    const int32_t error = OSWriteFile(fileHandle_, buffer, n, &done);
    if (error != 0)
        return Fail(error);
    if (done < n)
        return Fail(UUStreamErrorShortWrite);
    return true;
}

bool UUFile::Seek(int64_t distance, int32_t origin, int64_t* position)
{
    // Set first, so position holds -1 after each kind of failure.
    if (position != nullptr)
        *position = -1;
    if (GetError() != 0)
        return false;
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    int64_t at = -1;
    const int32_t error = OSSeekFile(fileHandle_, distance, static_cast<OSSeekOrigin>(origin), &at);
    if (error != 0)
        return Fail(error);
    if (position != nullptr)
        *position = at;
    return true;
}

bool UUFile::Truncate()
{
    if (GetError() != 0)
        return false;
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    const int32_t error = OSTruncateFile(fileHandle_);
    return error == 0 ? true : Fail(error);
}

bool UUFile::Flush()
{
    if (GetError() != 0)
        return false;
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    const int32_t error = OSFlushFile(fileHandle_);
    return error == 0 ? true : Fail(error);
}

bool UUFile::Lock()
{
    if (GetError() != 0)
        return false;
    if (!isOpen_)
        return Fail(OSErrorInvalidHandle);
    // Another holder may rename a new file over the path between its open
    // and the lock; then the lock is on a file that no longer has the name.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int32_t error = OSLockFile(fileHandle_);
        if (error != 0) {
            Close();
            return Fail(error);
        }
        // Tested after locking, when the wait for another holder is over. If the path now leads
        // elsewhere, Reopen takes the file found there and the next round locks and tests that
        // one. Failure in any form leaves the file closed.
        if (OSFileIsAt(fileHandle_, path_))
            return true;
        if (!Reopen())
            break;
    }
    Close();
    return Fail(OSErrorSharingViolation);
}

bool UUFile::RenameTo(const char* path)
{
    if (GetError() != 0)
        return false;
    char renamed[kUUMaxPath];
    if (!UUCopyString(path, renamed, sizeof renamed))
        return Fail(OSErrorFilenameExceedsRange);
    const int32_t error = OSRenameEntry(path_, renamed);
    if (error != 0)
        return Fail(error);
    // Reopen, Lock and GetPath work from path_, so it must follow the rename; the open handle is
    // kept.
    UUCopyString(renamed, path_, sizeof path_);
    return true;
}

UUReplacingFile::~UUReplacingFile()
{
    Discard();
}

bool UUReplacingFile::OpenReplacing(const UUDirectory& folder, const char* name)
{
    // An unfinished replacement must go first, while its temporary path is still known.
    Discard();
    replaced_ = false;
    folder_ = folder;
    char temporary[kUUMaxPath];
    char path[kUUMaxPath];
    // The name "save" is written as ".save.new". The final path is built now as well, so a name
    // that does not fit fails before anything is written.
    const bool named = UUCopyString(".", temporary, sizeof temporary) &&
                       UUAppendString(name, temporary, sizeof temporary) &&
                       UUAppendString(".new", temporary, sizeof temporary) &&
                       UUMakeFilePath(path, sizeof path, folder, name) &&
                       UUCopyString(path, finalPath_, sizeof finalPath_);
    if (!named) {
        finalPath_[0] = '\0';
        SetError(0);
        Fail(OSErrorFilenameExceedsRange);
        return false;
    }
    if (!Open(folder, temporary, UUFileModeCreate)) {
        // Without this, a later Discard would take the failed open for a replacement in progress
        // and delete the file at GetPath.
        finalPath_[0] = '\0';
        return false;
    }
    return true;
}

bool UUReplacingFile::Commit()
{
    if (finalPath_[0] == '\0' || !IsOpen())
        return false;
    // The contents must reach the disk before the final name leads to them, or a crash could leave
    // an incomplete file under that name. Flush also refuses after an earlier failed write, so
    // such a file never replaces the old one.
    if (!Flush() || !RenameTo(finalPath_)) {
        Discard();
        return false;
    }
    // path_ is now the final path; with finalPath_ still set, Discard would delete the file just
    // put in place. A second Commit returns false for the same reason.
    finalPath_[0] = '\0';
    replaced_ = true;
    // The rename is on the disk only once the folder is.
    const int32_t error = OSFlushFolder(folder_.Get());
    return error == 0 ? true : Fail(error);
}

void UUReplacingFile::Discard()
{
    if (finalPath_[0] == '\0')
        return;
    // Close may record an error of its own, so the one that led here is kept and put back for the
    // caller.
    const int32_t error = GetError();
    Close();
    SetError(error);
    OSDeleteFile(GetPath());
    finalPath_[0] = '\0';
}
