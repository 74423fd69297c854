/*
 * Builds, tests and takes apart folder paths, and carries out the operations on the entries below
 * them. Paths are put together by JoinPath, which admits only plain names, and the existence tests
 * go through KindOf. Outputs are emptied before the work starts and filled only on success, so a
 * caller that ignores the result finds an empty path and not a partial one. UUResolvePath is the
 * largest user: it turns outside text into a folder and a name by stepping through the folders one
 * component at a time.
 */
#include "foundation/uu/UUDirectory.h"

#include <cstring>

#include "foundation/uu/UUString.h"
#include "platform/OSCodePage.h"
#include "platform/OSError.h"
#include "platform/OSFolder.h"

namespace {
// A plain name: not empty, not "." or "..", no "/".
bool IsPlainName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           std::strchr(name, '/') == nullptr;
}

// folder + name into out (kUUMaxPath bytes); false when it does not fit or
// the name is not plain.
bool JoinPath(char* out, const UUDirectory& folder, const char* name)
{
    out[0] = '\0';
    if (!folder.IsValid() || !IsPlainName(name))
        return false;
    // A valid folder ends with "/", so the name follows directly: "/data/" and "x" give "/data/x".
    // The folder need not exist at this point.
    if (!UUCopyString(folder.Get(), out, kUUMaxPath) || !UUAppendString(name, out, kUUMaxPath)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Every error of the query counts as no entry, so callers cannot tell a missing entry from one
// that could not be examined. info may be null when only the kind matters; its contents may be
// read only after a kind other than OSEntryNone came back.
OSEntryKind KindOf(const char* path, bool exact, OSEntryInfo* info)
{
    OSEntryInfo local;
    OSEntryInfo* target = info != nullptr ? info : &local;
    if (OSGetEntryInfo(path, target, exact) != 0)
        return OSEntryNone;
    return target->kind;
}
} // namespace

int32_t UUGetRootLength(const char* path)
{
    return path != nullptr && path[0] == '/' ? 1 : -1;
}

void UUDirectory::Set(const char* text)
{
    // The path is emptied before text is read, so text must not be this object's own path_.
    path_[0] = '\0';
    if (text == nullptr || UUGetRootLength(text) < 0)
        return;
    if (!UUCopyString(text, path_, kUUMaxPath)) {
        path_[0] = '\0';
        return;
    }
    // The root test guarantees at least one character, so n - 1 is a valid index. A path of 258
    // characters still gets its "/" and ends at 259; one of 259 without "/" has no room and leaves
    // the object empty.
    const size_t n = std::strlen(path_);
    if (path_[n - 1] != '/') {
        if (n + 1 >= kUUMaxPath) {
            path_[0] = '\0';
            return;
        }
        path_[n] = '/';
        path_[n + 1] = '\0';
    }
}

int32_t UUDirectory::Length() const
{
    return static_cast<int32_t>(std::strlen(path_));
}

bool UUDirectory::operator==(const UUDirectory& other) const
{
    // Compares bytes, so two spellings of the same folder are different here.
    return std::strcmp(path_, other.path_) == 0;
}

bool UUDirectory::SetToProgramDirectory()
{
    char file[kUUMaxPath];
    Clear();
    if (!OSGetProgramFile(file, sizeof file))
        return false;
    char* slash = std::strrchr(file, '/');
    if (slash == nullptr)
        return false;
    // Cuts behind the slash and not at it: "/bin/game" becomes "/bin/", and a program directly in
    // the root still gives "/".
    slash[1] = '\0';
    Set(file);
    return IsValid();
}

bool UUGetCurrentDirectory(UUDirectory& out)
{
    char path[kUUMaxPath];
    out.Clear();
    if (!OSGetCurrentFolder(path, sizeof path) || path[0] == '\0')
        return false;
    out.Set(path);
    return out.IsValid();
}

bool UUDirectoryExists(const char* path)
{
    return path != nullptr && path[0] != '\0' && KindOf(path, true, nullptr) == OSEntryFolder;
}

bool UUIsRootDirectory(const UUDirectory& folder)
{
    // The root length is 1 and a valid path has at least that length, so only "/" itself matches.
    return UUDirectoryExists(folder) && UUGetRootLength(folder.Get()) == folder.Length();
}

bool UUMakeFilePath(char* out, int32_t size, const UUDirectory& folder, const char* name)
{
    if (size <= 0)
        return false;
    out[0] = '\0';
    // The path is built at full size first, so a small out ends up empty and never holds a
    // shortened path that could name another file.
    char path[kUUMaxPath];
    if (!UUDirectoryExists(folder) || !JoinPath(path, folder, name))
        return false;
    if (!UUCopyString(path, out, size)) {
        out[0] = '\0';
        return false;
    }
    return out[0] != '\0';
}

bool UUFileExists(const UUDirectory& folder, const char* name)
{
    char path[kUUMaxPath];
    return JoinPath(path, folder, name) && KindOf(path, false, nullptr) == OSEntryFile;
}

bool UUIsReadOnlyFile(const UUDirectory& folder, const char* name)
{
    char path[kUUMaxPath];
    OSEntryInfo info;
    return UUMakeFilePath(path, sizeof path, folder, name) && KindOf(path, false, &info) == OSEntryFile &&
           info.readOnly;
}

bool UUIsWritableFile(const UUDirectory& folder, const char* name)
{
    char path[kUUMaxPath];
    OSEntryInfo info;
    // Unlike the read-only test, this one asks for the exact name. Both the entry's own permission
    // and this process's right to write must hold.
    return UUMakeFilePath(path, sizeof path, folder, name) && KindOf(path, true, &info) == OSEntryFile &&
           !info.readOnly && OSCanWrite(path);
}

int32_t UURenameEntryIfFree(const UUDirectory& folder, const char* from, const char* to)
{
    char a[kUUMaxPath];
    char b[kUUMaxPath];
    if (!UUMakeFilePath(a, sizeof a, folder, from) || !UUMakeFilePath(b, sizeof b, folder, to))
        return OSErrorInvalidName;
    // Whether the new name is free is left to the one system call; testing it here first would
    // leave a gap in which another process could take the name.
    return OSRenameEntryIfFree(a, b);
}

void UUGetFileExtension(char* out, int32_t size, const char* name)
{
    if (size <= 0)
        return;
    out[0] = '\0';
    if (name == nullptr)
        return;
    // Walk forwards so that a trail byte equal to "." is never taken.
    const char* dot = nullptr;
    // The last dot wins: "a.tar.gz" gives "gz", ".profile" gives "profile" and "name." gives an
    // empty text.
    for (const char* p = name; *p != '\0';) {
        if (*p == '.')
            dot = p;
        p += OSIsLeadByte(static_cast<uint8_t>(*p)) && p[1] != '\0' ? 2 : 1;
    }
    if (dot != nullptr)
        UUCopyString(dot + 1, out, size < kUUMaxPath ? size : kUUMaxPath);
}

bool UUFindSubdirectory(const UUDirectory& folder, const char* name, UUDirectory& out)
{
    char path[kUUMaxPath];
    // out is cleared before folder is read, so the two must be different objects. The same holds
    // for the outputs of UUParentDirectory and UUCreateSubdirectory.
    out.Clear();
    if (!JoinPath(path, folder, name))
        return false;
    // A joined path of 259 characters has no room for the trailing "/"; candidate is then empty
    // and the existence test fails.
    UUDirectory candidate(path);
    if (!UUDirectoryExists(candidate))
        return false;
    out = candidate;
    return true;
}

bool UUSplitLastComponent(char* path, char* name)
{
    name[0] = '\0';
    const int32_t root = UUGetRootLength(path);
    auto n = static_cast<int32_t>(std::strlen(path));
    if (root < 0 || n <= root)
        return false;
    // With "/a/b/" the trailing slash goes first, leaving "/a/b"; the search then stops at index
    // 2, so name is "b" and path is "/a/". For "/a" the result is "a" and "/". The text "//" gives
    // an empty name and still returns true, so callers that need a name must test it.
    if (path[n - 1] == '/')
        path[--n] = '\0';
    int32_t slash = n - 1;
    while (slash >= 0 && path[slash] != '/')
        --slash;
    if (slash < 0)
        return false;
    UUCopyString(path + slash + 1, name, kUUMaxPath);
    path[slash + 1] = '\0';
    return true;
}

bool UUParentDirectory(const UUDirectory& folder, char* name, int32_t nameSize, UUDirectory& parent)
{
    parent.Clear();
    if (nameSize > 0)
        name[0] = '\0';
    if (!UUDirectoryExists(folder))
        return false;
    // A root is a success with an empty parent. Code that climbs upwards must therefore test for
    // the root or for an empty parent, not only for false.
    if (UUIsRootDirectory(folder)) {
        UUCopyString(folder.Get(), name, nameSize);
        return true;
    }
    char path[kUUMaxPath];
    char last[kUUMaxPath];
    // The split works in place, so it gets a copy and the caller's folder stays whole.
    UUCopyString(folder.Get(), path, sizeof path);
    if (!UUSplitLastComponent(path, last))
        return false;
    parent.Set(path);
    UUCopyString(last, name, nameSize);
    return true;
}

bool UUCreateSubdirectory(const UUDirectory& folder, const char* name, UUDirectory& out)
{
    char path[kUUMaxPath];
    out.Clear();
    // The new folder must fit with its trailing "/".
    if (!JoinPath(path, folder, name) || std::strlen(path) + 1 >= kUUMaxPath)
        return false;
    if (OSCreateFolder(path) != 0)
        return false;
    out.Set(path);
    return out.IsValid();
}

bool UUDeleteEntry(const UUDirectory& folder, const char* name)
{
    char path[kUUMaxPath];
    if (!JoinPath(path, folder, name))
        return false;
    // The exact match keeps a name that differs only in case from deleting another entry.
    switch (KindOf(path, true, nullptr)) {
    case OSEntryFile:
        return OSDeleteFile(path) == 0;
    case OSEntryFolder:
        return OSDeleteFolder(path) == 0;
    default:
        return true;
    }
}

bool UUGetShortPath(const UUDirectory& folder, char* out, int32_t size)
{
    if (size > 0)
        out[0] = '\0';
    // A cut path is thrown away. A size of 0 fails here as well, since the text of an existing
    // folder is never empty.
    if (!UUDirectoryExists(folder) || !UUCopyString(folder.Get(), out, size)) {
        if (size > 0)
            out[0] = '\0';
        return false;
    }
    return true;
}

namespace {
// Carries both pointers through the single context argument of OSWalkFolder. It lives on the stack
// of UUWalkDirectory, which is enough because it is used only during the walk.
struct WalkContext {
    const UUDirectory* folder;
    UUDirectoryEntryProcessor* processor;
};

bool VisitEntry(void* context, const OSFolderEntry& entry)
{
    auto* walk = static_cast<WalkContext*>(context);
    // The entry exists only for this call, and directory points at the folder the walk was given.
    // A processor must copy whatever it wants to keep.
    UUDirectoryEntryInfo info{};
    info.directory = walk->folder;
    UUCopyString(entry.name, info.name, sizeof info.name);
    info.isFile = !entry.isFolder;
    // Files of 2 GB and more come out negative, for example 3 GB as -1073741824, so isFile and not
    // the sign tells a folder from a file.
    info.size = entry.isFolder ? -1 : static_cast<int32_t>(static_cast<uint32_t>(entry.size & 0xFFFFFFFF));
    info.dosDateTime = entry.isFolder ? 0 : OSToDosDateTime(entry.modified);
    return walk->processor->Process(info);
}
} // namespace

bool UUWalkDirectory(const UUDirectory& folder, UUDirectoryEntryProcessor& processor)
{
    if (!UUDirectoryExists(folder))
        return false;
    WalkContext context{&folder, &processor};
    bool stopped = false;
    // A failed walk and a walk stopped by the processor both end in false; a processor that stops
    // on purpose has to remember that itself.
    if (OSWalkFolder(folder.Get(), VisitEntry, &context, &stopped) != 0)
        return false;
    return !stopped;
}

namespace {
// Turns a dotted name ("./a/../b") into a colon path (":a::b:"); false on a
// component that starts with "." otherwise, or an empty component.
bool DottedToColonPath(const char* text, char* out)
{
    // The result has no leading colon: for "./a/../b" the "." adds nothing, "a" adds "a:", ".."
    // adds ":" and "b" adds "b:", giving "a::b:". UUResolvePath brings a colon text into the same
    // form by skipping its first character.
    out[0] = '\0';
    const char* p = text;
    while (*p != '\0') {
        const char* end = std::strchr(p, '/');
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 0)
            return false;
        if (n == 1 && p[0] == '.') {
            // dropped
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (!UUAppendString(":", out, kUUMaxPath))
                return false;
        } else {
            if (p[0] == '.')
                return false;
            char component[kUUMaxPath];
            if (n >= sizeof component)
                return false;
            std::memcpy(component, p, n);
            component[n] = '\0';
            if (!UUAppendString(component, out, kUUMaxPath) || !UUAppendString(":", out, kUUMaxPath))
                return false;
        }
        if (end == nullptr)
            break;
        p = end + 1;
    }
    return true;
}
} // namespace

bool UUResolvePath(const char* text, const UUDirectory& base, UUDirectory& folder, char* name)
{
    // folder is cleared before base is read, so they must not be the same object. Both outputs
    // stay empty on each failure, because they are set only once the whole text has been resolved.
    folder.Clear();
    name[0] = '\0';
    if (text == nullptr || text[0] == '\0')
        return false;
    if (text[0] != ':' && text[0] != '.') {
        // The text is tried as a folder first, which leaves name empty. Otherwise "/saves/one"
        // gives "/saves/" and "one", where "one" need not exist. A bare "file" has no root and is
        // refused by UUSplitLastComponent.
        UUDirectory whole(text);
        if (UUDirectoryExists(whole)) {
            folder = whole;
            return true;
        }
        char path[kUUMaxPath];
        char last[kUUMaxPath];
        if (!UUCopyString(text, path, sizeof path) || !UUSplitLastComponent(path, last) || last[0] == '\0')
            return false;
        UUDirectory rest(path);
        if (!UUDirectoryExists(rest))
            return false;
        folder = rest;
        UUCopyString(last, name, kUUMaxPath);
        return true;
    }
    if (!UUDirectoryExists(base))
        return false;
    char colonPath[kUUMaxPath];
    if (text[0] == ':') {
        if (!UUCopyString(text + 1, colonPath, sizeof colonPath))
            return false;
    } else if (!DottedToColonPath(text, colonPath)) {
        return false;
    }
    // Each component moves this folder. From base "/a/b/" the text "::c:f" leaves ":c:f": the
    // empty component climbs to "/a/", "c" enters "/a/c/" if that exists, and "f", when it is no
    // folder, becomes the name.
    UUDirectory at = base;
    char accepted[kUUMaxPath] = "";
    const char* p = colonPath;
    while (*p != '\0') {
        if (accepted[0] != '\0')
            return false; // a name that is not a folder must come last
        const char* end = std::strchr(p, ':');
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 0) {
            char parentName[kUUMaxPath];
            UUDirectory parent;
            // UUParentDirectory reports success for a root, so the root is tested first; climbing
            // above it must fail and not continue with an empty folder.
            if (UUIsRootDirectory(at) || !UUParentDirectory(at, parentName, sizeof parentName, parent))
                return false;
            at = parent;
        } else {
            char component[kUUMaxPath];
            if (n >= sizeof component)
                return false;
            std::memcpy(component, p, n);
            component[n] = '\0';
            UUDirectory sub;
            // An existing folder is entered even when it comes last, and name then stays empty.
            // Another plain name is accepted without asking whether such a file exists, so a file
            // yet to be created can be resolved too.
            if (UUFindSubdirectory(at, component, sub))
                at = sub;
            else if (IsPlainName(component))
                UUCopyString(component, accepted, sizeof accepted);
            else
                return false; // "a/b", "." or "..": the name would leave its folder
        }
        if (end == nullptr)
            break;
        p = end + 1;
    }
    folder = at;
    UUCopyString(accepted, name, kUUMaxPath);
    return true;
}

bool UUIsValidFileName(const char* name)
{
    return OSIsValidFileName(name);
}

bool UUGetPersonalDirectory(UUDirectory& out)
{
    char path[kUUMaxPath];
    out.Clear();
    if (!OSGetPersonalFolder(path, sizeof path))
        return false;
    out.Set(path);
    return out.IsValid();
}
