/*
 * Checks how saves reach the disk: replacing a file without losing the old one, refusing names
 * that are unfit for a file, and finding the user's documents folder. Each test that touches files
 * works in a temporary folder, and the environment variables that steer the folder search are
 * changed only within a scope that restores them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUFile.h"
#include "support/foundation/TempFolder.h"

namespace {
// Sets an environment variable for one test and puts the old value back.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was unset, which differs from set but empty.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};
} // namespace

TEST(SaveFolders, ReplacingFileKeepsTheOldFileUntilCommitted)
{
    TempFolder temp;
    temp.WriteFile("Anna.dat", "old save");
    {
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(temp.ReadFile("Anna.dat"), "old save");
        // Not committed: the old file stays, the temporary one goes.
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "old save");
    EXPECT_FALSE(std::filesystem::exists(temp.Path(".Anna.dat.new")));
    {
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        ASSERT_TRUE(file.Write("new save", 8));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "new save");
    EXPECT_FALSE(std::filesystem::exists(temp.Path(".Anna.dat.new")));
    {
        // A failed write is never committed.
        UUReplacingFile file;
        ASSERT_TRUE(file.OpenReplacing(temp.Folder(), "Anna.dat"));
        // Setting an error by hand stands in for a failed write. Commit must then refuse, keep the
        // error number and leave the previous save in place.
        file.SetError(29);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), 29);
    }
    EXPECT_EQ(temp.ReadFile("Anna.dat"), "new save");
    UUReplacingFile refused;
    // The name would climb out of the folder, so opening fails and no temporary file may appear
    // beside the folder either.
    EXPECT_FALSE(refused.OpenReplacing(temp.Folder(), "../outside.dat"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("../.outside.dat.new")));
}

TEST(SaveFolders, FileNamesFromOutsideInput)
{
    // Spaces, inner dots and bytes above 0x7F are allowed; the last matters for accented names.
    for (const char* good : {"Anna", "Jean-Luc 2", "\xC9lise", "a.b"})
        EXPECT_TRUE(UUIsValidFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:", "*", "what?", "\"q\"", "<x>", "a|b", "tab\there",
                            "bell\x07"})
        EXPECT_FALSE(UUIsValidFileName(bad)) << bad;
}

TEST(SaveFolders, PersonalFolderFromTheUsersSettings)
{
    TempFolder temp;
    temp.MakeFolder("home/.config");
    temp.MakeFolder("config");
    // The comment and the desktop entry must be passed over, $HOME replaced by its value and the
    // space in the folder name kept.
    temp.WriteFile("config/user-dirs.dirs", "# documents\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                           "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    EnvironmentScope home("HOME", temp.Path("home").string());
    {
        EnvironmentScope config("XDG_CONFIG_HOME", temp.Path("config").string());
        UUDirectory folder;
        ASSERT_TRUE(UUGetPersonalDirectory(folder));
        EXPECT_EQ(std::string(folder.Get()), temp.Text("home/Mes documents"));
        // The test never made this folder, so its presence shows that the lookup created it.
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path("home/Mes documents")));
    }
    {
        // No settings: $HOME/Documents, created.
        EnvironmentScope config("XDG_CONFIG_HOME", temp.Path("nothing").string());
        UUDirectory folder;
        ASSERT_TRUE(UUGetPersonalDirectory(folder));
        EXPECT_EQ(std::string(folder.Get()), temp.Text("home/Documents"));
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path("home/Documents")));
    }
}
