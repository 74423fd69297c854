/*
 * Works on regular files through plain descriptors and reports failures as system error numbers.
 * OSOpenFile yields the descriptor, and the caller passes it to the other calls until OSCloseFile;
 * no list of open files is kept. Opening, reading, writing, cutting, flushing and locking start
 * again when a signal interrupts them. The only shared state is a table of faults armed by tests,
 * which OSWriteFile and OSFlushFile ask before they touch the file.
 */
#include "platform/OSFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/OSCodePage.h"
#include "platform/OSError.h"
#include "platform/internal/OSFileInternal.h"
#include "platform/OSFolder.h"

bool OSNativePath(const char* path, char* out, int32_t capacity)
{
    return OSCodePageToUTF8(path, out, capacity) >= 0;
}

namespace {
// Returns an errno value, not a system error number, so that OSOpenFile can still recognise
// ENOENT. The descriptor is stored only on success.
int OpenNative(const char* native, OSFileMode mode, int* file)
{
    // Without blocking: opening a FIFO to read would wait for a writer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case OSFileModeRead:
        flags |= O_RDONLY;
        break;
    case OSFileModeCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case OSFileModeOpenAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    case OSFileModeOpenExisting:
        flags |= O_RDWR;
        break;
    default:
        return EINVAL;
    }
    int fd;
    do {
        fd = ::open(native, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    // Folders, FIFOs and devices open on POSIX; a file object is only ever
    // a regular file.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Both values become access denied in OSErrorFromErrno.
        return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    }
    // Reads and writes of a regular file then block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *file = fd;
    return 0;
}
} // namespace

int32_t OSOpenFile(const char* path, OSFileMode mode, int* file)
{
    *file = OSInvalidFile;
    char native[OSMaxNativePath];
    if (path == nullptr || path[0] == '\0')
        return OSErrorPathNotFound;
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    int e = OpenNative(native, mode, file);
    // Only reading falls back to a similar name. The writing modes use the name as spelled, so
    // they cannot change a file whose name merely looks alike.
    if (e == ENOENT && mode == OSFileModeRead) {
        // Look for the same name in another case in its folder.
        char folder[OSMaxNativePath];
        const char* slash = std::strrchr(path, '/');
        if (slash != nullptr && slash[1] != '\0') {
            // The length includes the slash: "data/Intro.dat" gives 5, so folder becomes "data/"
            // and the name searched for is "Intro.dat". A path without a slash is not searched.
            const size_t folderLength = static_cast<size_t>(slash - path) + 1;
            if (folderLength < sizeof folder) {
                std::memcpy(folder, path, folderLength);
                folder[folderLength] = '\0';
                if (OSFindNameIgnoringCase(folder, slash + 1, native, sizeof native))
                    e = OpenNative(native, mode, file);
            }
        }
    }
    // ENOENT stands for a missing file as well as a missing folder; looking at the parent folder
    // tells error 2 from error 3.
    if (e != 0)
        return e == ENOENT && !OSParentFolderExists(path) ? OSErrorPathNotFound : OSErrorFromErrno(e);
    return 0;
}

// Close is not repeated after EINTR: by then the same descriptor number may belong to a file that
// another thread has opened.
int32_t OSCloseFile(int file)
{
    if (file == OSInvalidFile)
        return 0;
    // The descriptor is gone after close even when it reports EINTR.
    if (::close(file) != 0 && errno != EINTR)
        return OSLastError();
    return 0;
}

int32_t OSReadFile(int file, void* buffer, int64_t n, int64_t* done)
{
    *done = 0;
    auto* p = static_cast<char*>(buffer);
    while (*done < n) {
        const int64_t left = n - *done;
        // One call asks for at most 1073741823 bytes, so reading 3000000000 bytes takes at least
        // three rounds.
        const size_t chunk = left > (INT_MAX / 2) ? static_cast<size_t>(INT_MAX / 2) : static_cast<size_t>(left);
        const ssize_t got = ::read(file, p + *done, chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return OSLastError();
        }
        // Zero bytes mean the end of the file. The result is still 0, and the caller sees the
        // short count in *done.
        if (got == 0)
            break;
        *done += got;
    }
    return 0;
}

int32_t OSWriteFile(int file, const void* buffer, int64_t n, int64_t* done)
{
    *done = 0;
    // Asked before the first byte is written, so an armed fault leaves the file unchanged and
    // *done at 0.
    if (const int32_t fault = OSTakeFileFault(OSFileCall::Write))
        return fault;
    const auto* p = static_cast<const char*>(buffer);
    while (*done < n) {
        const int64_t left = n - *done;
        const size_t chunk = left > (INT_MAX / 2) ? static_cast<size_t>(INT_MAX / 2) : static_cast<size_t>(left);
        const ssize_t put = ::write(file, p + *done, chunk);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return OSLastError();
        }
        if (put == 0)
            break;
        *done += put;
    }
    return 0;
}

int32_t OSSeekFile(int file, int64_t distance, OSSeekOrigin origin, int64_t* position)
{
    int whence;
    switch (origin) {
    case OSSeekStart:
        whence = SEEK_SET;
        break;
    case OSSeekCurrent:
        whence = SEEK_CUR;
        break;
    case OSSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return OSErrorInvalidParameter;
    }
    const off_t at = ::lseek(file, static_cast<off_t>(distance), whence);
    // The origin was checked above, so EINVAL is taken to mean a position before the start.
    // *position is left alone on failure.
    if (at < 0)
        return errno == EINVAL ? OSErrorNegativeSeek : OSLastError();
    *position = static_cast<int64_t>(at);
    return 0;
}

int32_t OSTruncateFile(int file)
{
    // Moving by 0 only asks for the position. At position 100 the file becomes 100 bytes long; a
    // position past the end lengthens it with zeros.
    const off_t at = ::lseek(file, 0, SEEK_CUR);
    if (at < 0)
        return OSLastError();
    int r;
    do {
        r = ::ftruncate(file, at);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : OSLastError();
}

int32_t OSFlushFile(int file)
{
    if (const int32_t fault = OSTakeFileFault(OSFileCall::Flush))
        return fault;
    int r;
    do {
        r = ::fsync(file);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : OSLastError();
}

int32_t OSLockFile(int file)
{
    int r;
    do {
        // The lock belongs to this opening of the file, so a second open conflicts even within the
        // same process.
        r = ::flock(file, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return 0;
    return errno == EWOULDBLOCK ? static_cast<int32_t>(OSErrorSharingViolation) : OSLastError();
}

bool OSFileIsAt(int file, const char* path)
{
    char native[OSMaxNativePath];
    struct stat open;
    struct stat named;
    // Inode numbers are unique only within one file system, so the device must match too.
    return path != nullptr && OSNativePath(path, native, sizeof native) && ::fstat(file, &open) == 0 &&
           ::stat(native, &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

namespace {
// Both arrays are indexed by OSFileCall; an error of 0 means that the kind is not armed.
struct FileFaults {
    std::mutex lock;
    int32_t skip[kOSFileCallCount] = {};
    int32_t error[kOSFileCallCount] = {};
};

FileFaults& Faults()
{
    static FileFaults faults;
    return faults;
}

// Set while any fault is armed, so that working calls need no lock.
std::atomic<int32_t> gArmedFaults{0};
} // namespace

void OSFailFileCallForTesting(OSFileCall kind, int32_t skip, int32_t error)
{
    const auto call = static_cast<int32_t>(kind);
    if (call < 0 || call >= kOSFileCallCount)
        return;
    FileFaults& faults = Faults();
    std::lock_guard<std::mutex> guard(faults.lock);
    // The counter moves only when a kind changes between armed and unarmed. Arming an armed kind
    // again just replaces its numbers; counting it twice would keep the counter above 0 for good.
    if (faults.error[call] == 0 && error != 0)
        gArmedFaults.fetch_add(1);
    else if (faults.error[call] != 0 && error == 0)
        gArmedFaults.fetch_sub(1);
    faults.skip[call] = skip < 0 ? 0 : skip;
    faults.error[call] = error;
}

void OSClearFileFaultsForTesting()
{
    for (int32_t call = 0; call < kOSFileCallCount; ++call)
        OSFailFileCallForTesting(static_cast<OSFileCall>(call), 0, 0);
}

// With skip 2 and error 112 armed for Write, two writes go ahead, the third returns 112, and later
// ones work again.
int32_t OSTakeFileFault(OSFileCall kind)
{
    const auto call = static_cast<int32_t>(kind);
    // A relaxed read is enough for this shortcut, since the fault itself is read under the lock.
    if (gArmedFaults.load(std::memory_order_relaxed) == 0)
        return 0;
    FileFaults& faults = Faults();
    std::lock_guard<std::mutex> guard(faults.lock);
    if (faults.error[call] == 0)
        return 0;
    if (faults.skip[call] > 0) {
        --faults.skip[call];
        return 0;
    }
    const int32_t error = faults.error[call];
    faults.error[call] = 0;
    gArmedFaults.fetch_sub(1);
    return error;
}
