#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/uu/UURecoverableCDFile.h"
#include "foundation/uu/UUStringTable.h"
#include "platform/OSError.h"
#include "support/foundation/TempFolder.h"

namespace {
int gPrompts = 0;
bool gAnswer = true;

bool FakePrompt()
{
    ++gPrompts;
    return gAnswer;
}

// Puts the fake prompt in place for one test.
class PromptScope {
public:
    explicit PromptScope(bool answer)
    {
        gPrompts = 0;
        gAnswer = answer;
        previous_ = UUMissingCDPromptHook.exchange(FakePrompt);
    }
    ~PromptScope() { UUMissingCDPromptHook.store(previous_); }

private:
    UUMissingCDPrompt previous_;
};

// A disc file whose reads fail as told: after failures reads of a few
// bytes each, the next read hands out half the request, moves on and fails
// with the given error.
class FaultyDiscFile : public UURecoverableCDFile {
public:
    using UURecoverableCDFile::UURecoverableCDFile;
    int failures = 0;
    int32_t error = OSErrorIODevice;
    int reads = 0;

protected:
    bool ReadOnce(void* buffer, int32_t n) override
    {
        ++reads;
        if (failures == 0)
            return UUFile::Read(buffer, n);
        --failures;
        // Part of the data arrives and the position moves on.
        UUFile::Read(buffer, n / 2);
        std::memset(static_cast<char*>(buffer) + n / 2, '#', static_cast<size_t>(n - n / 2));
        SetError(error);
        return false;
    }
};
} // namespace

TEST(RecoverableCDFile, ReadThatFailsOnceIsRetriedWholeAfterOnePrompt)
{
    TempFolder temp;
    temp.WriteFile("data.mmp", "0123456789abcdef");
    PromptScope scope(true);
    FaultyDiscFile file(temp.Folder(), "data.mmp");
    ASSERT_TRUE(file.IsOpen());
    char skip[4];
    ASSERT_TRUE(file.Read(skip, 4));
    file.failures = 1;
    char buffer[8] = {};
    ASSERT_TRUE(file.Read(buffer, 8));
    EXPECT_EQ(std::string(buffer, 8), "456789ab");
    EXPECT_EQ(gPrompts, 1);
    EXPECT_EQ(file.GetError(), 0);
    int64_t position = 0;
    ASSERT_TRUE(file.Tell(&position));
    EXPECT_EQ(position, 12);
}

TEST(RecoverableCDFile, KeepsAskingWhileTheAnswerIsYes)
{
    TempFolder temp;
    temp.WriteFile("data.mmp", "0123456789");
    PromptScope scope(true);
    FaultyDiscFile file(temp.Folder(), "data.mmp");
    file.failures = 3;
    file.error = OSErrorNotReady;
    char buffer[10];
    ASSERT_TRUE(file.Read(buffer, 10));
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(gPrompts, 3);
    EXPECT_EQ(file.reads, 4);
}

TEST(RecoverableCDFile, AnswerNoKeepsTheError)
{
    TempFolder temp;
    temp.WriteFile("data.mmp", "0123456789");
    PromptScope scope(false);
    FaultyDiscFile file(temp.Folder(), "data.mmp");
    file.failures = 100;
    char buffer[4];
    EXPECT_FALSE(file.Read(buffer, 4));
    EXPECT_EQ(gPrompts, 1);
    EXPECT_EQ(file.GetError(), OSErrorIODevice);
    // The error is sticky: no further prompt and no read.
    EXPECT_FALSE(file.Read(buffer, 4));
    EXPECT_EQ(gPrompts, 1);
    EXPECT_EQ(file.reads, 1);
}

TEST(RecoverableCDFile, EndOfFileAndOtherErrorsFailWithoutAPrompt)
{
    TempFolder temp;
    temp.WriteFile("short.mmp", "abc");
    PromptScope scope(true);
    {
        UURecoverableCDFile file(temp.Folder(), "short.mmp");
        char buffer[8];
        EXPECT_FALSE(file.Read(buffer, 8));
        EXPECT_EQ(file.GetError(), OSErrorHandleEOF);
    }
    {
        FaultyDiscFile file(temp.Folder(), "short.mmp");
        file.failures = 1;
        file.error = OSErrorAccessDenied;
        char buffer[2];
        EXPECT_FALSE(file.Read(buffer, 2));
        EXPECT_EQ(file.GetError(), OSErrorAccessDenied);
    }
    EXPECT_EQ(gPrompts, 0);
}

TEST(RecoverableCDFile, DiscThatStaysAwayIsAskedForAgain)
{
    TempFolder temp;
    temp.WriteFile("gone.mmp", "0123456789");
    FaultyDiscFile file(temp.Folder(), "gone.mmp");
    ASSERT_TRUE(file.IsOpen());
    // The file disappears with the disc; it is back after the second prompt.
    std::filesystem::rename(temp.Path("gone.mmp"), temp.Path("away"));
    static TempFolder* folder = &temp;
    static int asked = 0;
    asked = 0;
    UUMissingCDPrompt previous = UUMissingCDPromptHook.exchange([] {
        if (++asked == 2)
            std::filesystem::rename(folder->Path("away"), folder->Path("gone.mmp"));
        return true;
    });
    file.failures = 1;
    char buffer[10];
    const bool read = file.Read(buffer, 10);
    UUMissingCDPromptHook.store(previous);
    ASSERT_TRUE(read);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

// A file opened for writing whose medium went away is opened again only if
// it is still there: the retry never creates (or cuts) a file.
TEST(RecoverableCDFile, ReopenNeverCreatesAVanishedFile)
{
    for (const int32_t mode : {UUFileModeCreate, UUFileModeOpenAlways}) {
        TempFolder temp;
        FaultyDiscFile file(temp.Folder(), "written.dat", mode);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write("0123456789", 10));
        ASSERT_TRUE(file.Seek(0, UUSeekStart));
        std::filesystem::remove(temp.Path("written.dat"));
        static int asked = 0;
        asked = 0;
        // Yes once, then no.
        UUMissingCDPrompt previous = UUMissingCDPromptHook.exchange([] { return ++asked == 1; });
        file.failures = 1;
        char buffer[10];
        const bool read = file.Read(buffer, 10);
        UUMissingCDPromptHook.store(previous);
        EXPECT_FALSE(read);
        EXPECT_EQ(asked, 2) << mode;
        EXPECT_TRUE(OSIsMediaError(file.GetError())) << mode;
        EXPECT_FALSE(std::filesystem::exists(temp.Path("written.dat"))) << mode;
    }
}

TEST(RecoverableCDFile, DefaultPromptShowsTheShippedTextsThroughTheBoxHook)
{
    static std::string text;
    static std::string caption;
    static uint32_t flags = 0;
    UUMessageBox previous = UUMessageBoxHook.exchange([](const char* t, const char* c, uint32_t f) {
        text = t;
        caption = c;
        flags = f;
        return kUUMessageBoxResultOK;
    });
    EXPECT_TRUE(UUPromptForMissingCD());
    EXPECT_EQ(text, "Veuillez r\xE9ins\xE9rer le CD de Tamsel Brovaldi");
    EXPECT_EQ(caption, "Pas de CD");
    EXPECT_EQ(flags, static_cast<uint32_t>(UUMessageBoxIconError | UUMessageBoxSystemModal));

    // With an empty table the code's defaults stand.
    const UUStringTable empty = {nullptr, 0};
    UUSetStringTable(&empty);
    EXPECT_TRUE(UUPromptForMissingCD());
    UUSetStringTable(nullptr);
    EXPECT_EQ(text, "Reinsert the CD.");
    EXPECT_EQ(caption, "Missing CD");

    // No box to show: no retry.
    UUMessageBoxHook.store(nullptr);
    EXPECT_FALSE(UUPromptForMissingCD());
    UUMessageBoxHook.store(previous);
}
