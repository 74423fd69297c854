/*
 * Records errors in the process-wide AFTheErrorState and checks which one stays, how its code is
 * numbered and what text is shown for it. The first error recorded is kept until a reset, also
 * when two threads fail together. Codes pass through a selected table, with or without the film
 * entries, before they are stored or looked up. The formatting tests then combine a code, a folder
 * and a file name into a message, and add the system's text for the full report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/af/AFError.h"
#include "foundation/uu/UUStringTable.h"
#include "platform/OSError.h"
#include "support/foundation/TempFolder.h"

namespace {

// Resets the record on both sides of a test, since an error left behind would make later ones be
// ignored. The table selection goes back to WithFilms for the same reason: it outlives the test
// that changed it.
class ErrorRecord : public testing::Test {
protected:
    void SetUp() override
    {
        AFResetErrorStateForTesting();
        AFSelectErrorCodeTable(AFErrorCodeTable::WithFilms);
    }
    void TearDown() override
    {
        AFResetErrorStateForTesting();
        AFSelectErrorCodeTable(AFErrorCodeTable::WithFilms);
        // Cleared so that errors recorded by later tests do not call a hook installed here.
        AFErrorRecordedHook.store(nullptr);
    }
};

TEST_F(ErrorRecord, FirstErrorWinsAndEveryRecorderReturnsFalse)
{
    EXPECT_EQ(AFGetErrorCode(), AFE_NO_ERROR);
    EXPECT_FALSE(AFSetError(MME_SOUND_RESOURCE_FILE_BAD_HEADER, UUDirectory(), "first.mma", 11));
    EXPECT_FALSE(AFSetError(MME_PICTURE_RESOURCE_FILE_BAD_READ, UUDirectory(), "second.mmp", 38));
    EXPECT_FALSE(AFFailWithoutError());
    EXPECT_FALSE(AFSetErrorCode(AFE_BAD_CURSOR, 5));
    // The three later calls changed neither the code, the file name nor the system error. Each
    // still returned false, so a failing function can return the recorder's result directly.
    EXPECT_EQ(AFGetErrorCode(), 19);
    EXPECT_STREQ(AFTheErrorState.fileName, "first.mma");
    EXPECT_EQ(AFTheErrorState.systemError, 11);
    EXPECT_STREQ(AFFormatErrorMessage(AFGetErrorCode(), AFTheErrorState.folder, AFTheErrorState.fileName),
                 "Bad header in sound resource file 'first.mma'.");
}

TEST_F(ErrorRecord, FailWithoutErrorAloneShowsItsText)
{
    AFFailWithoutError();
    // With nothing recorded before it, this call leaves a code of its own; after a real error, as
    // in the test above, it changes nothing.
    EXPECT_EQ(AFGetErrorCode(), AFE_FAILURE_WITHOUT_ERROR);
    EXPECT_STREQ(AFFormatErrorMessage(AFGetErrorCode(), AFTheErrorState.folder, AFTheErrorState.fileName),
                 "Failed without error.");
}

TEST_F(ErrorRecord, LongFileNameIsCutToThePathSize)
{
    const std::string name(400, 'n');
    AFSetError(MME_SCRIPT_FILE_BAD_READ, UUDirectory(), name.c_str(), 0);
    // Of the 400 characters 259 are kept, followed by the terminator.
    EXPECT_EQ(std::string(AFTheErrorState.fileName), std::string(259, 'n'));
}

TEST_F(ErrorRecord, RecordingCallsTheHookOnceForTheFirstError)
{
    // Static, so the lambda can use it without a capture and still convert to the plain function
    // pointer the hook holds. It is set to 0 again below in case the test is repeated in one
    // process.
    static std::atomic<int> calls{0};
    calls = 0;
    AFErrorRecordedHook.store([] { ++calls; });
    AFSetErrorCode(AFE_BAD_CURSOR, 0);
    AFSetErrorCode(AFE_USER_ERROR, 0);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(ErrorRecord, TwoThreadsFailingAtOnceLeaveOneWholeRecord)
{
    // The outcome depends on timing, so the race is run many times. Each round starts with a
    // reset, or the first winner would stay for all of them.
    for (int round = 0; round < 50; ++round) {
        AFResetErrorStateForTesting();
        // Both threads spin on this flag, so they reach AFSetError as close together as possible.
        // It is captured by reference and outlives them because both are joined within the round.
        std::atomic<bool> go{false};
        auto fail = [&go](AFErrorCode code, const char* name, int32_t system) {
            while (!go.load()) {
            }
            AFSetError(code, UUDirectory(), name, system);
        };
        std::thread a(fail, MME_PICTURE_RESOURCE_FILE_BAD_READ, "a.mmp", 30);
        std::thread b(fail, MME_SOUND_RESOURCE_FILE_BAD_SEEK, "b.mma", 25);
        go = true;
        a.join();
        b.join();
        // Either thread may win. What counts is that the name and system error belong to the
        // winning code: "a.mmp" with 30 or "b.mma" with 25, and no mixture.
        const int32_t code = AFGetErrorCode();
        if (code == MME_PICTURE_RESOURCE_FILE_BAD_READ) {
            EXPECT_STREQ(AFTheErrorState.fileName, "a.mmp");
            EXPECT_EQ(AFTheErrorState.systemError, 30);
        } else {
            ASSERT_EQ(code, MME_SOUND_RESOURCE_FILE_BAD_SEEK);
            EXPECT_STREQ(AFTheErrorState.fileName, "b.mma");
            EXPECT_EQ(AFTheErrorState.systemError, 25);
        }
    }
}

TEST_F(ErrorRecord, ExploreTableHasNoFilmBlock)
{
    AFSelectErrorCodeTable(AFErrorCodeTable::WithoutFilms);
    // Leaving out the films removes 11 codes, 49 down to 38, and closes the gap. Codes up to 25
    // keep their number, while later ones move down by 11: the wrong language error is 48 with
    // films and 37 without.
    EXPECT_EQ(AFGetErrorCodeCount(), 38);
    EXPECT_EQ(AFProgramErrorCode(MME_SCRIPT_FILE_NOT_FOUND), 26);
    EXPECT_EQ(AFProgramErrorCode(MME_SCRIPT_FILE_WRONG_LANGUAGE), 37);
    EXPECT_EQ(AFProgramErrorCode(MME_SOUND_RESOURCE_FILE_BAD_SEEK), 25);
    EXPECT_STREQ(AFGetErrorCodeMessage(26), "Cannot find script file '%s'.");
    EXPECT_EQ(AFGetErrorCodeMessage(38), nullptr);
    AFSetError(MME_SCRIPT_FILE_NOT_FOUND, UUDirectory(), "Explore.mms", 2);
    // The stored code is already the number in the selected table, so it can be passed straight to
    // the formatter.
    EXPECT_EQ(AFGetErrorCode(), 26);
    EXPECT_STREQ(AFFormatErrorMessage(AFGetErrorCode(), AFTheErrorState.folder, AFTheErrorState.fileName),
                 "Cannot find script file 'Explore.mms'.");
}

TEST_F(ErrorRecord, AdventureTableRunsToWrongLanguage)
{
    EXPECT_EQ(AFGetErrorCodeCount(), 49);
    EXPECT_STREQ(AFGetErrorCodeMessage(26), "Cannot find film resource file '%s'.");
    EXPECT_STREQ(AFGetErrorCodeMessage(47), "Seek error on script resource file '%s'.");
    EXPECT_STREQ(AFGetErrorCodeMessage(48), "Incorrect language in script file '%s'.");
    EXPECT_EQ(AFGetErrorCodeMessage(49), nullptr);
    EXPECT_EQ(AFGetErrorCodeMessage(-1), nullptr);
    // Every file code has exactly one placeholder, for the file.
    for (int32_t code = 4; code < 49; ++code) {
        const std::string text = AFGetErrorCodeMessage(code);
        // The two searches agree if the placeholder occurs once or not at all; the next check
        // rules out the second case. The last one shows that no other percent sign stands before
        // it.
        EXPECT_EQ(text.find("%s"), text.rfind("%s")) << code;
        EXPECT_NE(text.find("'%s'"), std::string::npos) << code;
        EXPECT_EQ(text.find('%'), text.find("%s")) << code;
    }
}

// Folder present, missing or empty against a file name set or empty.
class ErrorMessageFormatting : public ErrorRecord {
protected:
    // A folder of its own for each test, so that tests running at the same
    // time never remove each other's folder.
    void SetUp() override
    {
        // This override replaces the base version, so the reset has to be called explicitly.
        ErrorRecord::SetUp();
        present.Set(temp.Path().string().c_str());
        // The path is valid as text although no such folder is there; the two conditions are
        // separate, and the cases below rely on that.
        missing.Set(temp.Path("missing").string().c_str());
        ASSERT_TRUE(present.IsValid());
        ASSERT_TRUE(missing.IsValid());
    }
    TempFolder temp;
    UUDirectory present;
    UUDirectory missing;
};

// The name decides first: an empty one gives the unknown file text whatever the folder is. With a
// name, the folder is put in front if it exists, and left out if it is missing or empty.
TEST_F(ErrorMessageFormatting, PathNameOrUnknownFile)
{
    const char* unknown = UUFindString(426);
    ASSERT_NE(unknown, nullptr);
    // The expected path is this text followed directly by the name, so Get has to end with a
    // separator.
    const std::string folderText = present.Get();
    struct Case {
        const UUDirectory* folder;
        const char* name;
        std::string expected;
    };
    const UUDirectory empty;
    const std::vector<Case> cases = {
        {&present, "Tbpic.mmp", "Cannot open picture resource file '" + folderText + "Tbpic.mmp'."},
        // A folder with no name joins to nothing, so the unknown file stands.
        {&present, "", std::string("Cannot open picture resource file '") + unknown + "'."},
        {&missing, "Tbpic.mmp", "Cannot open picture resource file 'Tbpic.mmp'."},
        {&missing, "", std::string("Cannot open picture resource file '") + unknown + "'."},
        {&empty, "Tbpic.mmp", "Cannot open picture resource file 'Tbpic.mmp'."},
        {&empty, "", std::string("Cannot open picture resource file '") + unknown + "'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AFFormatErrorMessage(MME_PICTURE_RESOURCE_FILE_BAD_OPEN_FOR_READ, *c.folder, c.name), c.expected)
            << "folder [" << c.folder->Get() << "] name [" << c.name << "]";
}

TEST_F(ErrorMessageFormatting, OutsideTextIsNeverAFormat)
{
    // The file name is inserted as an argument, so its own percent signs come out unchanged.
    EXPECT_STREQ(AFFormatErrorMessage(MME_SCRIPT_FILE_BAD_HEADER, UUDirectory(), "%s%n%x.mms"),
                 "Bad header in script file '%s%n%x.mms'.");
    std::snprintf(AFTheErrorState.userText, sizeof AFTheErrorState.userText, "%s", "100%s sure %n");
    // The user text is returned as it stands, and the file name is ignored. The cursor message has
    // no placeholder either, so "x" does not appear there.
    EXPECT_STREQ(AFFormatErrorMessage(AFE_USER_ERROR, UUDirectory(), "x"), "100%s sure %n");
    EXPECT_STREQ(AFFormatErrorMessage(AFE_BAD_CURSOR, UUDirectory(), "x"), "Could not load cursor.");
}

TEST_F(ErrorMessageFormatting, ReportAddsTheSystemTextAfterABlankLine)
{
    const char* caption425 = UUFindString(425);
    ASSERT_NE(caption425, nullptr);
    const char* system2 = OSGetSystemErrorText(2);
    ASSERT_NE(system2, nullptr);

    char caption[256];
    char text[2100];
    // System error 0 means there is no second paragraph, and the missing folder leaves the bare
    // file name.
    AFSetError(MME_SOUND_RESOURCE_FILE_NOT_FOUND, missing, "Tbsnd.mma", 0);
    AFFormatErrorReport(caption, 256, text, static_cast<int32_t>(sizeof text));
    EXPECT_STREQ(caption, caption425);
    EXPECT_STREQ(text, "Cannot find sound resource file 'Tbsnd.mma'.");

    // Without this reset the second error would be ignored and the report would repeat the first.
    AFResetErrorStateForTesting();
    AFSetError(MME_SOUND_RESOURCE_FILE_NOT_FOUND, present, "Tbsnd.mma", 2);
    AFFormatErrorReport(caption, 256, text, static_cast<int32_t>(sizeof text));
    EXPECT_EQ(std::string(text), "Cannot find sound resource file '" + std::string(present.Get()) + "Tbsnd.mma'.\n\n" +
                                     system2);
}

TEST_F(ErrorMessageFormatting, SystemErrorTexts)
{
    EXPECT_STREQ(AFFormatSystemError(0), "");
    EXPECT_STREQ(AFFormatSystemError(2), OSGetSystemErrorText(2));
    const char* unknown = UUFindString(428);
    ASSERT_NE(unknown, nullptr);
    // Makes sure the platform has no text for this number, so the next check really reaches the
    // fallback string.
    ASSERT_EQ(OSGetSystemErrorText(987654), nullptr);
    EXPECT_STREQ(AFFormatSystemError(987654), unknown);
}

} // namespace
