#pragma once
// Folder paths and the folder and file functions. A UUDirectory is either
// empty or an absolute folder path that starts with the root "/" and ends
// with "/". Folder functions report failure by returning false and an empty
// output; they record nothing in the error record.
//
// A name argument is one plain file or folder name: names that contain "/"
// or are "." or ".." are refused, so a name never leads out of its folder.
#include <cstdint>

#include "foundation/uu/UUCopyString.h"

class UUDirectory {
public:
    UUDirectory() { path_[0] = '\0'; }
    explicit UUDirectory(const char* text) { Set(text); }

    // Copies text, adds a trailing "/" when missing; empty when the text has
    // no valid root or does not fit.
    void Set(const char* text);
    void Clear() { path_[0] = '\0'; }
    bool IsValid() const { return path_[0] != '\0'; }
    const char* Get() const { return path_; }
    int32_t Length() const;
    // The folder of the running program's file.
    bool SetToProgramDirectory();

    bool operator==(const UUDirectory& other) const;

private:
    char path_[kUUMaxPath];
};

// The length of the root at the start of path: 1 for "/", -1 when the path
// has no root.
int32_t UUGetRootLength(const char* path);
// The current folder; empty and false when it cannot be read or does not fit.
bool UUGetCurrentDirectory(UUDirectory& out);

// True when the text is not empty and names an existing folder.
bool UUDirectoryExists(const char* path);
inline bool UUDirectoryExists(const UUDirectory& folder)
{
    return UUDirectoryExists(folder.Get());
}
// The folder exists and is only a root.
bool UUIsRootDirectory(const UUDirectory& folder);
// When the folder exists: out = folder followed by name (at most 259
// characters) and true when out is not empty and the whole path fit;
// otherwise out is empty and false. out holds size bytes.
bool UUMakeFilePath(char* out, int32_t size, const UUDirectory& folder, const char* name);
// The name exists in the folder and is not a folder. A name in another case,
// or with ";1" after it, counts (as data copied from discs may have).
bool UUFileExists(const UUDirectory& folder, const char* name);
// The name is an existing file without write permission.
bool UUIsReadOnlyFile(const UUDirectory& folder, const char* name);
// The name is an existing file that has a write permission and that this
// process may write.
bool UUIsWritableFile(const UUDirectory& folder, const char* name);
// Renames the entry `from` of the folder to `to` when no entry has that name;
// 0, or the system error (183 when the name is taken).
int32_t UURenameEntryIfFree(const UUDirectory& folder, const char* from, const char* to);
// The text after the last "." of name (at most 259 characters), empty when
// there is none. out holds size bytes.
void UUGetFileExtension(char* out, int32_t size, const char* name);
// folder + name as a folder; when it exists, out = it and true.
bool UUFindSubdirectory(const UUDirectory& folder, const char* name, UUDirectory& out);
// When the folder exists and is not a root: parent = the folder without its
// last component, name = that component. For a root: name = the root text,
// parent empty. When it does not exist both are empty and the result false.
// name holds nameSize bytes.
bool UUParentDirectory(const UUDirectory& folder, char* name, int32_t nameSize, UUDirectory& parent);
// Splits the last component off path (in place): false when the path has no
// valid root or is only a root; otherwise one trailing "/" is dropped, name
// is the text after the last remaining "/" and path keeps everything up to
// and including that "/". path and name hold kUUMaxPath bytes.
bool UUSplitLastComponent(char* path, char* name);
// True when name may be used as a file name made from outside input (a
// player's name): not empty, not "." or "..", and none of / \ : * ? " < > |
// or a control character.
bool UUIsValidFileName(const char* name);
// The user's personal (documents) folder, created when missing.
bool UUGetPersonalDirectory(UUDirectory& out);
// Creates folder + name; out = the new folder.
bool UUCreateSubdirectory(const UUDirectory& folder, const char* name, UUDirectory& out);
// Deletes the file folder + name, or the empty folder of that name; true
// when there is no such entry.
bool UUDeleteEntry(const UUDirectory& folder, const char* name);
// The folder's path in the system's short form (here: the path itself).
bool UUGetShortPath(const UUDirectory& folder, char* out, int32_t size);

// What a folder walk hands out.
struct UUDirectoryEntryInfo {
    const UUDirectory* directory;
    char name[kUUMaxPath];
    // Not a folder.
    bool isFile;
    // The low 32 bits of the file size; -1 for folders.
    int32_t size;
    // DOS date (high 16 bits) and time (low 16 bits) of the last write; 0
    // for folders.
    uint32_t dosDateTime;
};

class UUDirectoryEntryProcessor {
public:
    virtual ~UUDirectoryEntryProcessor() = default;
    // True to go on with the walk.
    virtual bool Process(const UUDirectoryEntryInfo& entry) = 0;
};

template <class T>
class UUClassDirectoryEntryProcessor : public UUDirectoryEntryProcessor {
public:
    using Function = bool (T::*)(const UUDirectoryEntryInfo& entry);
    UUClassDirectoryEntryProcessor(T* object, Function function) : object_(object), function_(function) {}
    bool Process(const UUDirectoryEntryInfo& entry) override { return (object_->*function_)(entry); }

private:
    T* object_;
    Function function_;
};

// Hands every entry of the folder except "." and ".." to the processor in
// the order the file system lists them. False when the folder does not
// exist or the processor stopped the walk.
bool UUWalkDirectory(const UUDirectory& folder, UUDirectoryEntryProcessor& processor);

// Resolves a name given on the command line against a base folder into a
// folder and a name: an absolute path, a colon path (":sub:file") or a dotted path ("./sub/file", "../x").
// name holds kUUMaxPath bytes; it is one plain name (a last component that is
// not a plain name, such as "a/b" or "..", fails the resolution).
bool UUResolvePath(const char* text, const UUDirectory& base, UUDirectory& folder, char* name);
