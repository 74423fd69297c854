/*
 * Tests folder values and the file operations built on them, mostly inside a TempFolder so that
 * real entries can be made, renamed and removed. A UUDirectory holds an absolute path ending in
 * "/", or is invalid and empty, and the functions that fill one leave it invalid in the failures
 * checked here. File names are passed apart from their folder and are refused when they could lead
 * out of it. Later tests cover walking a folder through a callback object, resolving typed names
 * in two notations, and finding the user's documents folder from environment settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uu/UUDirectory.h"
#include "support/foundation/EnvironmentScope.h"
#include "support/foundation/TempFolder.h"
#include "support/platform/ScopedEnvironment.h"

TEST(Directory, SettingFromText)
{
    // Relative text is refused, not resolved against the current folder. The longest accepted case
    // is "/" with 257 letters: the added "/" makes 259 characters, which with the terminator fills
    // 260 bytes. One letter more leaves no room.
    struct Case {
        std::string text;
        std::string expected;
    } const cases[] = {
        {"/games", "/games/"},
        {"/games/", "/games/"},
        {"/", "/"},
        {"games", ""},
        {"", ""},
        {"./games", ""},
        {"/" + std::string(257, 'a'), "/" + std::string(257, 'a') + "/"},
        // No room for the trailing "/".
        {"/" + std::string(258, 'a'), ""},
        {"/" + std::string(400, 'a'), ""},
    };
    for (const Case& c : cases) {
        UUDirectory d(c.text.c_str());
        EXPECT_EQ(std::string(d.Get()), c.expected) << c.text;
        EXPECT_EQ(d.IsValid(), !c.expected.empty());
    }
    UUDirectory d("/x");
    d.Clear();
    EXPECT_FALSE(d.IsValid());
    // The root length counts the leading "/" alone, and -1 marks a path that has no root.
    EXPECT_EQ(UUGetRootLength("/a/b/"), 1);
    EXPECT_EQ(UUGetRootLength("a/b/"), -1);
}

TEST(Directory, ProgramAndCurrentFolders)
{
    UUDirectory program;
    ASSERT_TRUE(program.SetToProgramDirectory());
    EXPECT_TRUE(UUDirectoryExists(program));
    // On Linux /proc/self/exe links to the running program, which gives the expected folder
    // without using the code under test.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(std::string(program.Get()), self);
    UUDirectory current;
    ASSERT_TRUE(UUGetCurrentDirectory(current));
    EXPECT_EQ(std::string(current.Get()).back(), '/');
    EXPECT_TRUE(UUDirectoryExists(current));
}

TEST(Directory, FolderAndFileQueries)
{
    TempFolder temp;
    temp.MakeFolder("sub");
    temp.WriteFile("File.TXT", "x");
    temp.WriteFile("locked", "y");
    // Leaves only the owner's read permission, so "locked" serves both the read-only and the
    // not-writable checks below.
    std::filesystem::permissions(temp.Path("locked"), std::filesystem::perms::owner_read);

    EXPECT_TRUE(UUDirectoryExists(temp.Folder()));
    EXPECT_FALSE(UUDirectoryExists(""));
    // The path names an existing file, so existence alone is not enough: the entry must be a
    // folder.
    EXPECT_FALSE(UUDirectoryExists(UUDirectory((temp.Text() + "File.TXT").c_str())));
    EXPECT_TRUE(UUIsRootDirectory(UUDirectory("/")));
    EXPECT_FALSE(UUIsRootDirectory(temp.Folder()));

    char path[kUUMaxPath];
    ASSERT_TRUE(UUMakeFilePath(path, sizeof path, temp.Folder(), "a.dat"));
    EXPECT_EQ(std::string(path), temp.Text() + "a.dat");
    // The folder must exist for a path to be made. On failure the buffer is emptied, so the path
    // from the call before does not linger.
    EXPECT_FALSE(UUMakeFilePath(path, sizeof path, UUDirectory((temp.Text() + "none").c_str()), "a.dat"));
    EXPECT_STREQ(path, "");
    // Names never lead out of their folder.
    for (const char* bad : {"..", ".", "../x", "sub/a", ""})
        EXPECT_FALSE(UUMakeFilePath(path, sizeof path, temp.Folder(), bad)) << bad;
    // Too long for a path.
    EXPECT_FALSE(UUMakeFilePath(path, sizeof path, temp.Folder(), std::string(300, 'n').c_str()));

    EXPECT_TRUE(UUFileExists(temp.Folder(), "File.TXT"));
    // The entry on disk is "File.TXT": lookups accept a name that differs only in case.
    EXPECT_TRUE(UUFileExists(temp.Folder(), "file.txt"));
    EXPECT_FALSE(UUFileExists(temp.Folder(), "sub"));
    EXPECT_FALSE(UUFileExists(temp.Folder(), "other"));
    EXPECT_FALSE(UUFileExists(UUDirectory(), "File.TXT"));
    EXPECT_TRUE(UUIsReadOnlyFile(temp.Folder(), "locked"));
    EXPECT_FALSE(UUIsReadOnlyFile(temp.Folder(), "File.TXT"));
    // A folder is neither a read-only nor a writable file, so a false answer from one query does
    // not imply a true one from the other.
    EXPECT_FALSE(UUIsReadOnlyFile(temp.Folder(), "sub"));
    EXPECT_TRUE(UUIsWritableFile(temp.Folder(), "File.TXT"));
    // No write permission is not writable, even for a user the system lets
    // write anything.
    EXPECT_FALSE(UUIsWritableFile(temp.Folder(), "locked"));
    EXPECT_FALSE(UUIsWritableFile(temp.Folder(), "sub"));
    EXPECT_FALSE(UUIsWritableFile(temp.Folder(), "other"));
    EXPECT_FALSE(UUIsWritableFile(temp.Folder(), "../File.TXT"));
    std::filesystem::permissions(temp.Path("locked"), std::filesystem::perms::owner_all);
}

TEST(Directory, RenameIfFreeKeepsATakenName)
{
    TempFolder temp;
    temp.WriteFile("a", "first");
    temp.WriteFile("b", "second");
    // A taken target gives the fixed code 183 and leaves both entries as they were. Callers can
    // tell this from success, which is 0.
    EXPECT_EQ(UURenameEntryIfFree(temp.Folder(), "a", "b"), 183);
    EXPECT_EQ(temp.ReadFile("b"), "second");
    EXPECT_EQ(UURenameEntryIfFree(temp.Folder(), "a", "c"), 0);
    EXPECT_EQ(temp.ReadFile("c"), "first");
    EXPECT_FALSE(std::filesystem::exists(temp.Path("a")));
    // The target would lie outside the folder, so it is refused, and "c" keeps its name and
    // contents as the last check shows.
    EXPECT_NE(UURenameEntryIfFree(temp.Folder(), "c", "../c"), 0);
    EXPECT_NE(UURenameEntryIfFree(UUDirectory(), "c", "d"), 0);
    EXPECT_EQ(temp.ReadFile("c"), "first");
}

TEST(Directory, FileExtension)
{
    char out[kUUMaxPath];
    // Only the part after the last "." counts, and it is returned without the dot. No dot, or
    // nothing after it, gives an empty string.
    UUGetFileExtension(out, sizeof out, "a.b.mmp");
    EXPECT_STREQ(out, "mmp");
    UUGetFileExtension(out, sizeof out, "noextension");
    EXPECT_STREQ(out, "");
    UUGetFileExtension(out, sizeof out, "trailing.");
    EXPECT_STREQ(out, "");
}

TEST(Directory, SubfoldersParentsAndSplits)
{
    TempFolder temp;
    temp.MakeFolder("sub/deeper");
    UUDirectory sub;
    ASSERT_TRUE(UUFindSubdirectory(temp.Folder(), "sub", sub));
    EXPECT_EQ(std::string(sub.Get()), temp.Text("sub"));
    // Starts out valid, so the check after the failed search proves that the result was cleared
    // and not merely left untouched.
    UUDirectory none("/x");
    EXPECT_FALSE(UUFindSubdirectory(temp.Folder(), "missing", none));
    EXPECT_FALSE(none.IsValid());

    char name[kUUMaxPath];
    UUDirectory parent;
    // Splits "sub" off and returns the folder above it in the same form as TempFolder's own,
    // ending in "/", so the two compare equal.
    ASSERT_TRUE(UUParentDirectory(sub, name, sizeof name, parent));
    EXPECT_STREQ(name, "sub");
    EXPECT_EQ(parent, temp.Folder());
    // The root is the end of the climb: the call succeeds with "/" as the name but hands back an
    // invalid parent. A loop going upwards has to test the parent, not just the result.
    ASSERT_TRUE(UUParentDirectory(UUDirectory("/"), name, sizeof name, parent));
    EXPECT_STREQ(name, "/");
    EXPECT_FALSE(parent.IsValid());
    // A folder that does not exist has no parent here, even though its text could be split. The
    // name still held "/" and is emptied.
    EXPECT_FALSE(UUParentDirectory(UUDirectory((temp.Text() + "gone").c_str()), name, sizeof name, parent));
    EXPECT_STREQ(name, "");

    // The split works on text alone and in place, so these paths need not exist. A final "/" is
    // passed over first, so "/a/b/c/" yields "c" and not an empty name; the path keeps its own
    // trailing "/".
    char path[kUUMaxPath] = "/a/b/c/";
    ASSERT_TRUE(UUSplitLastComponent(path, name));
    EXPECT_STREQ(path, "/a/b/");
    EXPECT_STREQ(name, "c");
    char file[kUUMaxPath] = "/a/b.txt";
    ASSERT_TRUE(UUSplitLastComponent(file, name));
    EXPECT_STREQ(file, "/a/");
    EXPECT_STREQ(name, "b.txt");
    // The root has no component to take off, and the relative path below has no root to stop at,
    // so both are refused.
    char root[kUUMaxPath] = "/";
    EXPECT_FALSE(UUSplitLastComponent(root, name));
    char relative[kUUMaxPath] = "a/b";
    EXPECT_FALSE(UUSplitLastComponent(relative, name));
}

TEST(Directory, CreateAndDelete)
{
    TempFolder temp;
    UUDirectory made;
    ASSERT_TRUE(UUCreateSubdirectory(temp.Folder(), "Quorrel Interactive", made));
    EXPECT_EQ(std::string(made.Get()), temp.Text("Quorrel Interactive"));
    // Creating a folder that is already there counts as failure, and the result, valid until now,
    // is cleared. Code that accepts an existing folder has to look it up instead.
    EXPECT_FALSE(UUCreateSubdirectory(temp.Folder(), "Quorrel Interactive", made));
    EXPECT_FALSE(made.IsValid());
    EXPECT_FALSE(UUCreateSubdirectory(temp.Folder(), "../escape", made));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("../escape")));

    temp.WriteFile("a.dat", "x");
    temp.MakeFolder("full/inner");
    // Success means that the entry is gone afterwards, so a name that was never there succeeds
    // too.
    EXPECT_TRUE(UUDeleteEntry(temp.Folder(), "nothing-here"));
    EXPECT_TRUE(UUDeleteEntry(temp.Folder(), "a.dat"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("a.dat")));
    EXPECT_TRUE(UUDeleteEntry(temp.Folder(), "Quorrel Interactive"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("Quorrel Interactive")));
    // Only empty folders go.
    EXPECT_FALSE(UUDeleteEntry(temp.Folder(), "full"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path("full/inner")));
    EXPECT_FALSE(UUDeleteEntry(temp.Folder(), ".."));

    char shortPath[kUUMaxPath];
    ASSERT_TRUE(UUGetShortPath(temp.Folder(), shortPath, sizeof shortPath));
    EXPECT_EQ(std::string(shortPath), temp.Text());
}

namespace {
// Receives the entries of a walk and keeps each field in its own vector, with the same index for
// the same entry. The name is copied into a string, so the record does not depend on the entry
// after Take returns.
class Collector {
public:
    bool Take(const UUDirectoryEntryInfo& entry)
    {
        names.emplace_back(entry.name);
        files.push_back(entry.isFile);
        sizes.push_back(entry.size);
        stamps.push_back(entry.dosDateTime);
        // True asks for more entries. With stopAfter at 1 the first entry makes the size 1, 1 < 1
        // is false, and the walk ends; a negative limit lets it run to the end.
        return stopAfter < 0 || static_cast<int>(names.size()) < stopAfter;
    }
    std::vector<std::string> names;
    std::vector<bool> files;
    std::vector<int32_t> sizes;
    std::vector<uint32_t> stamps;
    int stopAfter = -1;
};
} // namespace

TEST(Directory, WalkHandsOutEveryEntry)
{
    TempFolder temp;
    temp.WriteFile("one.dat", "12345");
    temp.WriteFile("two.dat", "");
    temp.MakeFolder("folder");
    Collector collector;
    // Joins an object and its member function into the processor that the walk calls. The
    // collector must outlive it, as the entries go straight into that object.
    UUClassDirectoryEntryProcessor<Collector> processor(&collector, &Collector::Take);
    ASSERT_TRUE(UUWalkDirectory(temp.Folder(), processor));
    // Exactly the three entries made above: "." and ".." are not handed out, and neither is
    // anything inside "folder".
    ASSERT_EQ(collector.names.size(), 3u);
    // The order of entries is not fixed, so each one is recognised by its name.
    for (size_t i = 0; i < 3; ++i) {
        if (collector.names[i] == "folder") {
            EXPECT_FALSE(collector.files[i]);
            // Folders carry -1 as size and 0 as date, which keeps them apart from an empty file,
            // whose size is 0.
            EXPECT_EQ(collector.sizes[i], -1);
            EXPECT_EQ(collector.stamps[i], 0u);
        } else {
            EXPECT_TRUE(collector.files[i]);
            EXPECT_EQ(collector.sizes[i], collector.names[i] == "one.dat" ? 5 : 0);
            // A recent date: year field (since 1980) well past 40.
            EXPECT_GT(collector.stamps[i] >> 25, 40u);
        }
    }
    Collector first;
    first.stopAfter = 1;
    UUClassDirectoryEntryProcessor<Collector> stopper(&first, &Collector::Take);
    // A walk stopped by its processor returns false, just as one over a missing folder does below,
    // so the result alone does not tell the two apart.
    EXPECT_FALSE(UUWalkDirectory(temp.Folder(), stopper));
    EXPECT_EQ(first.names.size(), 1u);
    EXPECT_FALSE(UUWalkDirectory(UUDirectory((temp.Text() + "none").c_str()), processor));
}

TEST(Directory, ResolvingCommandLineNames)
{
    TempFolder temp;
    temp.MakeFolder("base/sub/deeper");
    temp.WriteFile("base/sub/file.txt", "x");
    // Built from text without a final "/"; the expected folders below have one, as UUDirectory
    // adds it.
    const UUDirectory base((temp.Text() + "base").c_str());
    const UUDirectory sub((temp.Text() + "base/sub").c_str());
    struct Case {
        std::string text;
        const UUDirectory* from;
        bool ok;
        std::string folder;
        std::string name;
    };
    const std::string b = temp.Text("base");
    // In the ":" notation each name steps down and an extra ":" steps up, so ":sub::" enters sub
    // and returns to base. The "/" notation uses "." and "..". A last part that is an existing
    // folder is entered and leaves the name empty; otherwise it becomes the name, and ":new.txt"
    // shows that it need not exist. Earlier parts must be existing folders, so ":missing:more"
    // fails.
    const Case cases[] = {
        {":sub:file.txt", &base, true, b + "sub/", "file.txt"},
        {":sub:", &base, true, b + "sub/", ""},
        {":sub:deeper:", &base, true, b + "sub/deeper/", ""},
        {":sub::", &base, true, b, ""},
        {":", &base, true, b, ""},
        {"::", &sub, true, b, ""},
        {":missing:more", &base, false, "", ""},
        {":new.txt", &base, true, b, "new.txt"},
        {"./sub/file.txt", &base, true, b + "sub/", "file.txt"},
        {"./sub", &base, true, b + "sub/", ""},
        {"../", &sub, true, b, ""},
        {"../sub/./deeper", &sub, true, b + "sub/deeper/", ""},
        {"..", &sub, true, b, ""},
        {"./.hidden", &base, false, "", ""},
        {"./sub//file.txt", &base, false, "", ""},
        {"../x", nullptr, false, "", ""},
        {b + "sub", &base, true, b + "sub/", ""},
        {b + "sub/file.txt", &base, true, b + "sub/", "file.txt"},
        {b + "nowhere/file.txt", &base, false, "", ""},
        {"relative/name", &base, false, "", ""},
        // A name handed out is one plain name inside the folder reached.
        {":sub/file.txt", &base, false, "", ""},
        {":..", &sub, false, "", ""},
        {":sub:..", &base, false, "", ""},
        {":.", &base, false, "", ""},
        {":missing/../../x", &base, false, "", ""},
    };
    // Stands in for cases without a folder of their own: "../x" from here would have to climb
    // above the root, which fails.
    const UUDirectory root("/");
    for (const Case& c : cases) {
        // Both results start with stale contents, so a successful call must overwrite them, also
        // when the name is to be empty. They are not compared after a failure.
        UUDirectory folder("/stale");
        char name[kUUMaxPath] = "stale";
        const bool ok = UUResolvePath(c.text.c_str(), c.from != nullptr ? *c.from : root, folder, name);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok) {
            EXPECT_EQ(std::string(folder.Get()), c.folder) << c.text;
            EXPECT_EQ(std::string(name), c.name) << c.text;
        }
    }
    UUDirectory folder;
    char name[kUUMaxPath];
    // The starting folder must exist as well, before any part of the name is looked at for
    // success.
    EXPECT_FALSE(UUResolvePath(":sub", UUDirectory((temp.Text() + "gone").c_str()), folder, name));
}

TEST(SaveFolders, FileNamesFromOutsideInput)
{
    // Spaces, inner dots and bytes above 0x7F are allowed. The byte 0xC9 is not ASCII, so a check
    // for control characters must not take it for a negative value.
    for (const char* good : {"Anna", "Jean-Luc 2", "\xC9lise", "a.b"})
        EXPECT_TRUE(UUIsValidFileName(good)) << good;
    // Refused are empty and dot-only names, both kinds of slash, the punctuation that Windows
    // forbids in file names, and control characters such as tab and 0x07.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:", "*", "what?", "\"q\"", "<x>", "a|b", "tab\there",
                            "bell\x07"})
        EXPECT_FALSE(UUIsValidFileName(bad)) << bad;
}

TEST(SaveFolders, PersonalFolderFromTheUsersSettings)
{
    TempFolder temp;
    temp.MakeFolder("home/.config");
    temp.MakeFolder("config");
    // A comment and another folder's entry come first, so the reader has to pick the documents
    // line by its key. It must also replace $HOME, drop the quotes and keep the space in the name.
    temp.WriteFile("config/user-dirs.dirs", "# documents\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                           "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    // Holds for both blocks below, while each block sets its own XDG_CONFIG_HOME and gives it up
    // at its end.
    ScopedEnvironment home("HOME", temp.Path("home").c_str());
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", temp.Path("config").c_str());
        UUDirectory folder;
        ASSERT_TRUE(UUGetPersonalDirectory(folder));
        EXPECT_EQ(std::string(folder.Get()), temp.Text("home/Mes documents"));
        // The setup makes only home/.config under home, so the folder exists now because the
        // lookup created it.
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path("home/Mes documents")));
    }
    {
        // No settings: $HOME/Documents, created.
        ScopedEnvironment config("XDG_CONFIG_HOME", temp.Path("nothing").c_str());
        UUDirectory folder;
        ASSERT_TRUE(UUGetPersonalDirectory(folder));
        EXPECT_EQ(std::string(folder.Get()), temp.Text("home/Documents"));
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path("home/Documents")));
    }
}
