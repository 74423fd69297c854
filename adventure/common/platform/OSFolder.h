#pragma once
// Folders and entries on POSIX. Paths are code-page text with "/" between
// components; they become UTF-8 here.
#include <cstdint>

enum OSEntryKind : int32_t {
    OSEntryNone = 0,
    OSEntryFile = 1,
    OSEntryFolder = 2,
};

struct OSEntryInfo {
    OSEntryKind kind = OSEntryNone;
    int64_t size = 0;
    // Last write, in seconds since 1970 (UTC).
    int64_t modified = 0;
    // No one may write the entry (no write permission bit is set).
    bool readOnly = false;
};

// What a folder walk hands out for one entry.
struct OSFolderEntry {
    // The entry's name in the code page.
    char name[260];
    bool isFolder;
    int64_t size;
    int64_t modified;
};

// The longest name or path that the layer hands out in the code page.
constexpr int32_t OSMaxPath = 260;

// Reads what path is. A missing entry gives OSEntryNone and the error 2 (3
// when its folder is missing too). When exact is false and the entry is not
// found, its folder is searched for the name in another case or with ";1"
// after it.
int32_t OSGetEntryInfo(const char* path, OSEntryInfo* info, bool exact = false);

// True when the folder part of path (everything up to its last "/") exists.
bool OSParentFolderExists(const char* path);

// Searches folder (code page, ending with "/") for an entry whose name equals
// name ignoring case, or equals name followed by ";1"; on success out is the
// UTF-8 path of that entry.
bool OSFindNameIgnoringCase(const char* folder, const char* name, char* out, int32_t capacity);

int32_t OSCreateFolder(const char* path);
int32_t OSDeleteFile(const char* path);
// Removes an empty folder.
int32_t OSDeleteFolder(const char* path);
// Renames an entry, replacing a file of the new name.
int32_t OSRenameEntry(const char* from, const char* to);
// Renames an entry only when the new name is free: OSErrorAlreadyExists
// when it is taken (nothing is replaced).
int32_t OSRenameEntryIfFree(const char* from, const char* to);
// Writes a folder's entries (names made, renamed or removed) through to the
// disk.
int32_t OSFlushFolder(const char* path);
// True when the calling process may write the entry.
bool OSCanWrite(const char* path);

// Calls visit for every entry of folder except "." and ".." in the order the
// file system lists them, until visit returns false (then *stopped is true).
// Entries whose names the code page cannot show are left out.
int32_t OSWalkFolder(const char* folder, bool (*visit)(void* context, const OSFolderEntry& entry), void* context,
                     bool* stopped);

// The path of the running program's file, in the code page.
bool OSGetProgramFile(char* out, int32_t capacity);
// The current folder, in the code page, without a trailing "/" (except "/").
bool OSGetCurrentFolder(char* out, int32_t capacity);

// The user's personal (documents) folder, in the code page with a trailing
// "/": the documents folder of the user's folder settings
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else
// $HOME/Documents; created when missing.
bool OSGetPersonalFolder(char* out, int32_t capacity);

// The packed date and time of the old disk system for a moment: date in the
// high 16 bits (years since 1980, month, day), time in the low 16 bits
// (hours, minutes, seconds / 2), in local time. Moments before 1980 give the
// first day of 1980.
uint32_t OSToDosDateTime(int64_t seconds);

// True when name may be used as a file name made from outside input: not
// empty, not "." or "..", and none of / \ : * ? " < > | or a control
// character.
bool OSIsValidFileName(const char* name);
