/*
 * Points HOME at a temporary folder and takes the save folder through its whole life: made, found
 * again, blocked by a plain file, and refused for want of a usable home. The order matters, since
 * the later failures must also clear the folder that the earlier successes left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/TBSaveFolder.h"
#include "support/foundation/EnvironmentScope.h"
#include "support/foundation/TempFolder.h"

TEST(SaveFolder, FoundOrMadeInThePersonalFolderAndRefusedWhenNeitherCanBe)
{
    TempFolder temp;
    temp.MakeFolder("home");
    EnvironmentScope home("HOME", temp.Path("home").string());
    // Nothing makes this folder, so a settings folder of the user who runs the test plays no part.
    EnvironmentScope config("XDG_CONFIG_HOME", temp.Path("no settings").string());
    char buffer[kUUMaxPath];
    EXPECT_STREQ(TBGetSaveFileExtension(buffer), ".dat");

    // Made level by level, then found again.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass starts without even a Documents folder; the second meets the finished
        // path and must give the same answer.
        ASSERT_TRUE(TBInitializeSaveFolder()) << pass;
        const std::string expected = temp.Text("home/Documents/Quorrel Interactive/Tamsel Brovaldi");
        EXPECT_EQ(std::string(TBGetSaveFolder(buffer)), expected);
        EXPECT_EQ(std::string(TBGetSaveDirectory().Get()), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
    }
    UUDirectory found;
    ASSERT_TRUE(TBFindOrCreateSubfolder(TBGetSaveDirectory(), "sub", found));
    EXPECT_EQ(std::string(found.Get()), std::string(TBGetSaveDirectory().Get()) + "sub/");
    // A name that climbs out of the parent is refused, and the output, still holding "sub" from
    // the call before, must come back invalid.
    EXPECT_FALSE(TBFindOrCreateSubfolder(TBGetSaveDirectory(), "../up", found));
    EXPECT_FALSE(found.IsValid());

    // A level that is a file can be neither found nor made: the error box
    // (on the error stream without a window layer) and no folder.
    std::filesystem::remove_all(temp.Path("home/Documents/Quorrel Interactive"));
    temp.WriteFile("home/Documents/Quorrel Interactive", "in the way");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TBInitializeSaveFolder());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Tamsel Brovaldi Error: Could not get or create a the personal share folder"),
              std::string::npos)
        << said;
    EXPECT_STREQ(TBGetSaveFolder(buffer), "");
    EXPECT_FALSE(TBGetSaveDirectory().IsValid());

    // No personal folder at all.
    EnvironmentScope noHome("HOME", "relative/home");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TBInitializeSaveFolder());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kTBNoSaveFolderText), std::string::npos);
}
