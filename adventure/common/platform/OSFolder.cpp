/*
 * Handles files and folders by name: looks them up, creates, deletes, renames and lists them,
 * finds the program's and the user's folders, checks names and packs times. Paths arrive as
 * code-page text and go to the system as UTF-8; names that come back are converted the other way
 * and dropped when the conversion is not exact. A lookup tries the name as spelled first and
 * searches the folder ignoring case only after ENOENT. No state is kept here, but renaming and
 * flushing a folder ask the file layer for armed test faults.
 */
#include "platform/OSFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/OSCodePage.h"
#include "platform/OSError.h"
#include "platform/OSFile.h"
#include "platform/internal/OSFileInternal.h"

namespace {
// Links are followed, so a link to a folder counts as a folder and a broken link fails. Whatever
// is not a folder counts as a file. On failure errno is left for the caller and *info is
// unchanged.
bool StatNative(const char* native, OSEntryInfo* info)
{
    struct stat st;
    if (::stat(native, &st) != 0)
        return false;
    info->kind = S_ISDIR(st.st_mode) ? OSEntryFolder : OSEntryFile;
    info->size = static_cast<int64_t>(st.st_size);
    info->modified = static_cast<int64_t>(st.st_mtime);
    // Set only when owner, group and others all lack write permission. Whether this process may
    // write is a different question, which OSCanWrite answers.
    info->readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

// Splits a code-page path into its folder (up to and including the last
// "/") and its last name; false when there is no such split.
bool SplitFolder(const char* path, char* folder, int32_t capacity, const char** name)
{
    // "saves/a.dat" splits into "saves/" and "a.dat", while "a.dat" alone gives false. The name
    // points into path and is valid only as long as path is.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return false;
    const size_t n = static_cast<size_t>(slash - path) + 1;
    if (n >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(folder, path, n);
    folder[n] = '\0';
    *name = slash + 1;
    return true;
}

// The system call has to be the argument itself, so that errno is still the one it set.
int32_t Result(int r)
{
    return r == 0 ? 0 : OSLastError();
}
} // namespace

// Gives false for a path without a slash as well; path must not be null.
bool OSParentFolderExists(const char* path)
{
    char folder[OSMaxNativePath];
    const char* name = nullptr;
    if (!SplitFolder(path, folder, sizeof folder, &name))
        return false;
    OSEntryInfo info;
    char native[OSMaxNativePath];
    return OSNativePath(folder, native, sizeof native) && StatNative(native, &info) && info.kind == OSEntryFolder;
}

// The match goes to out in UTF-8, ready for the system and not for another code-page conversion.
// The folder must be empty or end in a slash, because the name is joined to it directly.
bool OSFindNameIgnoringCase(const char* folder, const char* name, char* out, int32_t capacity)
{
    char native[OSMaxNativePath];
    if (name == nullptr || name[0] == '\0' || !OSNativePath(folder, native, sizeof native))
        return false;
    DIR* dir = ::opendir(native[0] != '\0' ? native : ".");
    if (dir == nullptr)
        return false;
    // Holds a name of OSMaxPath - 1 bytes, the two bytes of ";1" and the closing zero.
    char withVersion[OSMaxPath + 2];
    std::snprintf(withVersion, sizeof withVersion, "%s;1", name);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        char converted[OSMaxPath];
        bool exact = false;
        // A name that the code page cannot express is passed over, since its altered form might
        // match by accident.
        if (OSUTF8ToCodePage(entry->d_name, converted, sizeof converted, &exact) < 0 || !exact)
            continue;
        if (OSCompareIgnoringCase(converted, name) != 0 && OSCompareIgnoringCase(converted, withVersion) != 0)
            continue;
        // The spelling found on the disk is used, not the one asked for. The first match ends the
        // search, so when several names differ only in case, the order of the folder listing
        // decides.
        const int written = std::snprintf(out, static_cast<size_t>(capacity), "%s%s", native, entry->d_name);
        found = written > 0 && written < capacity;
        break;
    }
    ::closedir(dir);
    return found;
}

int32_t OSGetEntryInfo(const char* path, OSEntryInfo* info, bool exact)
{
    *info = OSEntryInfo{};
    char native[OSMaxNativePath];
    if (path == nullptr || path[0] == '\0')
        return OSErrorPathNotFound;
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    if (StatNative(native, info))
        return 0;
    // Kept because the search below changes errno; if it finds nothing, the error of the first
    // lookup is reported.
    const int e = errno;
    if (e == ENOENT && !exact) {
        char folder[OSMaxNativePath];
        const char* name = nullptr;
        if (SplitFolder(path, folder, sizeof folder, &name) &&
            OSFindNameIgnoringCase(folder, name, native, sizeof native) && StatNative(native, info))
            return 0;
    }
    *info = OSEntryInfo{};
    if (e == ENOENT && !OSParentFolderExists(path))
        return OSErrorPathNotFound;
    return OSErrorFromErrno(e);
}

int32_t OSCreateFolder(const char* path)
{
    char native[OSMaxNativePath];
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    // Only the last folder of the path is created. One that is already there gives
    // OSErrorAlreadyExists.
    return Result(::mkdir(native, 0777));
}

int32_t OSDeleteFile(const char* path)
{
    char native[OSMaxNativePath];
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    return Result(::unlink(native));
}

int32_t OSDeleteFolder(const char* path)
{
    char native[OSMaxNativePath];
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    // Removes empty folders only; one with entries gives OSErrorDirNotEmpty.
    return Result(::rmdir(native));
}

namespace {
// The two paths of a rename in the system's form, or the error that stops
// it.
int32_t RenamePaths(const char* from, const char* to, char (&a)[OSMaxNativePath], char (&b)[OSMaxNativePath])
{
    if (!OSNativePath(from, a, sizeof a) || !OSNativePath(to, b, sizeof b))
        return OSErrorFilenameExceedsRange;
    // Comes after the conversions, so a path that is too long does not use up an armed fault.
    return OSTakeFileFault(OSFileCall::Rename);
}
} // namespace

int32_t OSRenameEntry(const char* from, const char* to)
{
    char a[OSMaxNativePath];
    char b[OSMaxNativePath];
    if (const int32_t error = RenamePaths(from, to, a, b))
        return error;
    // An existing file at the new name is replaced in one step. A move to another file system
    // fails with OSErrorNotSameDevice.
    return Result(::rename(a, b));
}

int32_t OSRenameEntryIfFree(const char* from, const char* to)
{
    char a[OSMaxNativePath];
    char b[OSMaxNativePath];
    if (const int32_t error = RenamePaths(from, to, a, b))
        return error;
    // The system checks the new name and renames in one step, so no other process can create that
    // name in between.
    if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE) == 0)
        return 0;
    // These three values are taken to mean that the flag is not supported here. Any other error,
    // such as EEXIST for a name in use, is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return OSLastError();
    // File systems without the no-replace rename: a second name, which
    // cannot replace anything, then the first one goes.
    if (::link(a, b) != 0)
        return OSLastError();
    // If this fails, the file keeps both names and the caller gets the error. Folders cannot take
    // this way, as link refuses them.
    return Result(::unlink(a));
}

// A new or changed name is stored in the folder, not in the file, so flushing the file alone does
// not secure a rename. Call this after the rename.
int32_t OSFlushFolder(const char* path)
{
    char native[OSMaxNativePath];
    if (!OSNativePath(path, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    if (const int32_t fault = OSTakeFileFault(OSFileCall::FlushFolder))
        return fault;
    int fd;
    do {
        fd = ::open(native[0] != '\0' ? native : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return OSLastError();
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    // Worked out before close, which could change errno.
    const int32_t error = r == 0 ? 0 : OSLastError();
    ::close(fd);
    return error;
}

bool OSCanWrite(const char* path)
{
    char native[OSMaxNativePath];
    return path != nullptr && path[0] != '\0' && OSNativePath(path, native, sizeof native) &&
           ::access(native, W_OK) == 0;
}

// The visitor ends the walk by returning false; the result is then still 0 and *stopped is true.
// The entry it receives lives only for that one call, so it must copy what it wants to keep.
int32_t OSWalkFolder(const char* folder, bool (*visit)(void* context, const OSFolderEntry& entry), void* context,
                     bool* stopped)
{
    *stopped = false;
    char native[OSMaxNativePath];
    if (!OSNativePath(folder, native, sizeof native))
        return OSErrorFilenameExceedsRange;
    DIR* dir = ::opendir(native);
    if (dir == nullptr)
        return OSLastError();
    const size_t folderLength = std::strlen(native);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        OSFolderEntry out{};
        bool exact = false;
        if (OSUTF8ToCodePage(entry->d_name, out.name, sizeof out.name, &exact) < 0 || !exact)
            continue;
        char full[OSMaxNativePath];
        const size_t nameLength = std::strlen(entry->d_name);
        // The 2 covers a slash and the closing zero: "data" and "a.bin" need 4 + 5 + 2 = 11 bytes.
        if (folderLength + nameLength + 2 > sizeof full)
            continue;
        std::memcpy(full, native, folderLength);
        size_t at = folderLength;
        if (at > 0 && full[at - 1] != '/')
            full[at++] = '/';
        std::memcpy(full + at, entry->d_name, nameLength + 1);
        OSEntryInfo info;
        // Leaves out broken links and entries deleted since they were listed.
        if (!StatNative(full, &info))
            continue;
        out.isFolder = info.kind == OSEntryFolder;
        out.size = info.size;
        out.modified = info.modified;
        if (!visit(context, out)) {
            *stopped = true;
            break;
        }
    }
    ::closedir(dir);
    return 0;
}

bool OSGetProgramFile(char* out, int32_t capacity)
{
    char native[OSMaxNativePath];
    // readlink writes no closing zero, so one byte is held back for it.
    const ssize_t n = ::readlink("/proc/self/exe", native, sizeof native - 1);
    if (n <= 0)
        return false;
    native[n] = '\0';
    bool exact = false;
    return OSUTF8ToCodePage(native, out, capacity, &exact) > 0 && exact;
}

bool OSGetCurrentFolder(char* out, int32_t capacity)
{
    char native[OSMaxNativePath];
    if (::getcwd(native, sizeof native) == nullptr)
        return false;
    bool exact = false;
    return OSUTF8ToCodePage(native, out, capacity, &exact) > 0 && exact;
}

uint32_t OSToDosDateTime(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    // tm_year counts from 1900 and the packed form starts at 1980. Earlier or unconvertible times
    // become midnight on 1 January 1980.
    if (localtime_r(&t, &local) == nullptr || local.tm_year < 80)
        return (1u << 5 | 1u) << 16;
    int year = local.tm_year - 80;
    // The year has 7 bits, so 2107 is the last one that fits.
    if (year > 127)
        year = 127;
    const uint32_t date = static_cast<uint32_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are halved to fit 5 bits, so odd ones are lost. 4 March 2001, 05:06:08 local time,
    // gives the date 21 << 9 | 3 << 5 | 4 = 10852 and the time 5 << 11 | 6 << 5 | 4 = 10436.
    const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | time;
}

// Checks a single name, not a path, as both kinds of slash are refused. Bytes from 0x80 up pass,
// and the unsigned cast keeps them from looking like control characters.
bool OSIsValidFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            return false;
    }
    return true;
}

namespace {
// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file, with $HOME
// expanded; false when the file or the line is missing.
bool ReadDocumentsSetting(const char* settings, const char* home, char* out, size_t size)
{
    FILE* f = std::fopen(settings, "r");
    if (f == nullptr)
        return false;
    char line[OSMaxNativePath];
    bool found = false;
    // The first usable line wins; one with another key, no quotes or an unsuitable path is passed
    // over.
    while (!found && std::fgets(line, sizeof line, f) != nullptr) {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        static const char kKey[] = "XDG_DOCUMENTS_DIR=";
        if (std::strncmp(p, kKey, sizeof kKey - 1) != 0)
            continue;
        p += sizeof kKey - 1;
        if (*p != '"')
            continue;
        ++p;
        const char* end = std::strchr(p, '"');
        if (end == nullptr)
            continue;
        std::string_view value(p, static_cast<size_t>(end - p));
        char path[OSMaxNativePath];
        int written;
        // "$HOME/Papers" with the home folder "/home/user" becomes "/home/user/Papers": the 5
        // characters of "$HOME" are skipped and the rest is appended. Other values must be
        // absolute paths.
        if (value.substr(0, 5) == "$HOME")
            written = std::snprintf(path, sizeof path, "%s%.*s", home, static_cast<int>(value.size() - 5),
                                    value.data() + 5);
        else if (!value.empty() && value[0] == '/')
            written = std::snprintf(path, sizeof path, "%.*s", static_cast<int>(value.size()), value.data());
        else
            continue;
        if (written <= 0 || static_cast<size_t>(written) >= size || static_cast<size_t>(written) >= sizeof path)
            continue;
        std::memcpy(out, path, static_cast<size_t>(written) + 1);
        found = true;
    }
    std::fclose(f);
    return found;
}
} // namespace

// The folder named in the user's settings comes first, then "Documents" in the home folder. A
// missing folder is created, and the result ends in a slash so that names can be appended.
bool OSGetPersonalFolder(char* out, int32_t capacity)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    char settings[OSMaxNativePath];
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ".config" in the home folder.
    const int n = config != nullptr && config[0] == '/'
                      ? std::snprintf(settings, sizeof settings, "%s/user-dirs.dirs", config)
                      : std::snprintf(settings, sizeof settings, "%s/.config/user-dirs.dirs", home);
    char native[OSMaxNativePath];
    // One byte less than the buffer is offered, which leaves room for the slash added at the end.
    const bool fromSettings = n > 0 && n < static_cast<int>(sizeof settings) &&
                              ReadDocumentsSetting(settings, home, native, sizeof native - 1);
    if (!fromSettings) {
        const int m = std::snprintf(native, sizeof native - 1, "%s/Documents", home);
        if (m <= 0 || m >= static_cast<int>(sizeof native) - 1)
            return false;
    }
    struct stat st;
    if (::stat(native, &st) != 0) {
        // EEXIST is accepted because another process may have created the folder since the stat.
        if (::mkdir(native, 0777) != 0 && errno != EEXIST)
            return false;
    } else if (!S_ISDIR(st.st_mode)) {
        return false;
    }
    const size_t length = std::strlen(native);
    if (length == 0 || native[length - 1] != '/') {
        native[length] = '/';
        native[length + 1] = '\0';
    }
    bool exact = false;
    return OSUTF8ToCodePage(native, out, capacity, &exact) > 0 && exact;
}
