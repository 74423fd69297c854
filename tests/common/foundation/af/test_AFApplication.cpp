/*
 * Drives an AFApplication subclass through Run on a headless platform and compares the calls it
 * logs with the expected order. The overridden steps push their names into one vector and windows
 * push "~name" from their destructors, so a single list shows how application steps and window
 * lifetimes interleave. Windows come from Initialize, OpenFile or a callback that OpenDefault
 * runs; messages posted to them then act once the loop pumps. Error tests also read the message
 * boxes the headless backend recorded. Error state and command line are process-wide, so the
 * fixture resets both around a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/af/AFApplication.h"
#include "foundation/af/AFError.h"
#include "foundation/af/AFPulseTask.h"
#include "foundation/af/AFWindow.h"
#include "foundation/uu/UUMMX.h"
#include "foundation/uu/UUStringTable.h"
#include "platform/OSCpu.h"
#include "platform/OSError.h"
#include "support/platform/HeadlessHarness.h"

namespace {

// A helper thread of a test, joined once Run has returned.
std::thread gHelper;

void JoinHelper()
{
    // Calling join on a thread that was not started throws, hence the test. A helper left unjoined
    // would end the process through std::terminate when gHelper is assigned again or destroyed.
    if (gHelper.joinable())
        gHelper.join();
}

// A window whose destructor writes to the log. The tests create it with a bare new and do not
// delete it: destroying the window deletes the object, which is what the "~name" entries in the
// expected lists prove.
class ClosingWindow : public AFWindow {
public:
    explicit ClosingWindow(std::vector<std::string>* log, const char* name)
        : AFWindow(Descriptor()), log_(log), name_(name)
    {
    }
    ~ClosingWindow() override { log_->push_back(std::string("~") + name_); }
    bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                       int64_t* result) override
    {
        // OpenTwo posts this message behind the close of the first window, so it arrives when that
        // window is already gone. The answer goes into the log, then the window posts its own
        // close so that the loop can end.
        if (message == 0x9003) {
            // Is the loop being told to quit already?
            OSMessage m;
            // First and last are equal, so the filter matches the quit message alone. Keep leaves
            // a pending quit in the queue, so looking does not change how the loop ends.
            OSMessageFilter quitOnly;
            quitOnly.first = OSMessageQuit;
            quitOnly.last = OSMessageQuit;
            log_->push_back(OSPeekMessage(m, OSPeekMode::Keep, quitOnly) ? "quit pending" : "running");
            OSPostMessage(window, OSM_CLOSE, 0, 0);
            return true;
        }
        return AFWindow::HandleMessage(window, message, wparam, lparam, result);
    }
    // Static because it supplies the argument of the base constructor, at a time when no member of
    // this object exists yet.
    static AFWindowDescriptor Descriptor()
    {
        AFWindowDescriptor d;
        d.windowClass = &AFDefaultWindowClass;
        d.box = UUBoxBase(0, 0, 640, 480);
        d.style = OS_WS_POPUP | OS_WS_VISIBLE;
        return d;
    }

private:
    // Borrowed from the application, so the window must be destroyed before the application is
    // deleted.
    std::vector<std::string>* log_;
    // The pointer is kept, not the text; callers pass string literals.
    const char* name_;
};

// An application that records its calls.
class RecordingApplication : public AFApplication {
public:
    explicit RecordingApplication(ALAllocator* a) : AFApplication(a) {}

    bool Initialize() override
    {
        // The state of the pulse manager becomes part of the entry, so an expected list also
        // checks that pulses were started before Initialize.
        log.push_back(pulseTaskManager_->IsRunning() ? "Initialize (pulse running)" : "Initialize");
        if (windowInInitialize)
            new ClosingWindow(&log, "init");
        // Records an error for Run to report. Without it, a false result alone ends the run with
        // no message box.
        if (recordInInitialize)
            AFFailWithoutError();
        return initializeResult;
    }
    void Terminate() override { log.push_back("Terminate"); }
    bool OpenDefault() override
    {
        log.push_back("OpenDefault");
        if (openDefault)
            openDefault(this);
        return true;
    }
    bool OpenFile(const UUDirectory& /*folder*/, const char* name) override
    {
        log.push_back(std::string("OpenFile ") + name);
        if (!openFileResult)
            return false;
        auto* w = new ClosingWindow(&log, "file");
        // Posted rather than handled here, so the close waits in the queue until MessageLoop runs
        // and "~file" lands behind "MessageLoop" in the log.
        OSPostMessage(w->GetWindow(), OSM_CLOSE, 0, 0);
        return true;
    }
    bool OpenCommandLine() override
    {
        // Logged before the base is called, because the base calls OpenFile, whose entry has to
        // follow this one. The other forwarding overrides keep the same order.
        log.push_back("OpenCommandLine");
        return AFApplication::OpenCommandLine();
    }
    void DestroyAllWindows() override
    {
        log.push_back("DestroyAllWindows");
        AFApplication::DestroyAllWindows();
    }
    void MessageLoop() override
    {
        log.push_back("MessageLoop");
        AFApplication::MessageLoop();
    }
    bool ReportError() override
    {
        log.push_back("ReportError");
        return AFApplication::ReportError();
    }

    std::vector<std::string> log;
    // The defaults describe a run that initializes, opens no file from the command line and falls
    // through to OpenDefault. Tests change them before calling Run.
    bool initializeResult = true;
    bool recordInInitialize = false;
    bool windowInInitialize = false;
    bool openFileResult = false;
    // A plain function pointer, so a lambda assigned to it cannot capture; what the callback needs
    // comes through its argument.
    void (*openDefault)(RecordingApplication*) = nullptr;
};

class ApplicationRun : public testing::Test {
protected:
    void SetUp() override
    {
        AFResetErrorStateForTesting();
        // The line holds the program name alone, so by default there is no file for
        // OpenCommandLine to open.
        AFSetCommandLine("\"/usr/games/tamsel\"");
        application = new (&allocator, true) RecordingApplication(&allocator);
    }
    void TearDown() override
    {
        // Deleted before the checks, since it is the destructor that has to clear both global
        // pointers.
        delete application;
        EXPECT_EQ(AFTheApplication.load(), nullptr);
        EXPECT_EQ(ALApplicationAllocator.load(), nullptr);
        AFResetErrorStateForTesting();
        AFSetCommandLine("");
    }
    std::vector<OSHeadlessBackend::MessageBoxRecord> Boxes() { return harness.Backend().GetMessageBoxes(); }

    // Declared first, so the harness is built before the allocator and destroyed after it. The
    // application is already gone by then, deleted in TearDown.
    HeadlessHarness harness;
    ALAllocator allocator;
    RecordingApplication* application = nullptr;
};

// A window that closes itself as soon as the loop runs.
void OpenAndClose(RecordingApplication* app)
{
    auto* w = new ClosingWindow(&app->log, "main");
    OSPostMessage(w->GetWindow(), OSM_CLOSE, 0, 0);
}

TEST_F(ApplicationRun, RunsEachStepInOrderAndClosingTheLastWindowQuits)
{
    EXPECT_EQ(AFTheApplication.load(), application);
    EXPECT_EQ(ALApplicationAllocator.load(), &allocator);
    application->openDefault = &OpenAndClose;
    EXPECT_TRUE(application->Run());
    // "~main" stands before "DestroyAllWindows": the loop closed the window, and the final sweep
    // found nothing left to destroy.
    const std::vector<std::string> expected = {"Initialize (pulse running)", "OpenCommandLine", "OpenDefault",
                                               "MessageLoop", "~main", "DestroyAllWindows", "Terminate"};
    EXPECT_EQ(application->log, expected);
    EXPECT_FALSE(application->GetPulseTaskManager()->IsRunning());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationRun, AFailedInitializeStillDestroysWindowsTerminatesAndReportsOnce)
{
    application->initializeResult = false;
    application->recordInInitialize = true;
    application->windowInInitialize = true;
    EXPECT_FALSE(application->Run());
    // The command line, OpenDefault and the loop are all skipped. The window made in Initialize
    // survives until DestroyAllWindows, so "~init" comes after that entry.
    const std::vector<std::string> expected = {"Initialize (pulse running)", "DestroyAllWindows", "~init",
                                               "Terminate", "ReportError"};
    EXPECT_EQ(application->log, expected);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed without error.");
    // The low four bits hold the choice of buttons; the mask drops the icon and other flags.
    EXPECT_EQ(boxes[0].flags & 0xF, OS_MB_OK);
}

TEST_F(ApplicationRun, AFailureThatRecordsNothingEndsWithoutAReport)
{
    application->initializeResult = false;
    // The result follows the error record and not the result of Initialize: nothing was recorded,
    // so Run returns true.
    EXPECT_TRUE(application->Run());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationRun, ANameOnTheCommandLineThatOpensSkipsOpenDefault)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The quotes keep the blank inside one token. The path is then split, and OpenFile gets "saved
    // game.dat" without its folder. The file need not exist, as the override does not touch the
    // disk.
    const std::string line = "tamsel \"" + (folder / "saved game.dat").string() + "\"";
    AFSetCommandLine(line.c_str());
    application->openFileResult = true;
    EXPECT_TRUE(application->Run());
    const std::vector<std::string> expected = {"Initialize (pulse running)", "OpenCommandLine", "OpenFile saved game.dat",
                                               "MessageLoop", "~file", "DestroyAllWindows", "Terminate"};
    EXPECT_EQ(application->log, expected);
}

TEST_F(ApplicationRun, ANameTheBaseDoesNotOpenLeavesOpenDefaultToRun)
{
    const std::string line = "tamsel " + (std::filesystem::temp_directory_path() / "x.dat").string();
    AFSetCommandLine(line.c_str());
    application->openDefault = &OpenAndClose;
    EXPECT_TRUE(application->Run());
    // Guards the two indexed reads below. Entries 0 and 1 are Initialize and OpenCommandLine, so 2
    // and 3 show what the refused name led to.
    ASSERT_GE(application->log.size(), 4u);
    EXPECT_EQ(application->log[2], "OpenFile x.dat");
    EXPECT_EQ(application->log[3], "OpenDefault");
}

void OpenAndFailElsewhere(RecordingApplication* app)
{
    new ClosingWindow(&app->log, "main");
    // Recorded on another thread while the loop waits for input that never
    // comes: the record itself must wake the loop.
    gHelper = std::thread([] { AFSetError(MME_SOUND_RESOURCE_FILE_NOT_FOUND, UUDirectory(), "Tbsnd.mma", 2); });
}

TEST_F(ApplicationRun, AnErrorOnAnotherThreadEndsTheLoopWithOneMessageBox)
{
    application->openDefault = &OpenAndFailElsewhere;
    EXPECT_FALSE(application->Run());
    JoinHelper();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const char* caption = UUFindString(425);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(boxes[0].caption, caption);
    // The directory was empty, so the bare file name is shown. A blank line separates it from the
    // platform's text for system error 2.
    EXPECT_EQ(boxes[0].text,
              std::string("Cannot find sound resource file 'Tbsnd.mma'.\n\n") + OSGetSystemErrorText(2));
    // Here "~main" follows "DestroyAllWindows": nobody closed the window, so the sweep had to
    // destroy it. The report comes last, when no window is left.
    const std::vector<std::string> tail(application->log.end() - 4, application->log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"DestroyAllWindows", "~main", "Terminate", "ReportError"}));
}

TEST_F(ApplicationRun, RecordingAnErrorOnAnyThreadWakesTheWindowThread)
{
    OSMessage m;
    // Empties the queue first, so a message found later can come from nothing but the recorded
    // error.
    while (OSPeekMessage(m, OSPeekMode::Remove)) {
    }
    std::thread([] { AFSetErrorCode(AFE_BAD_CURSOR, 0); }).join();
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Remove));
    // A null message with no window belongs to the thread itself: it ends a blocking wait but
    // gives no window anything to handle.
    EXPECT_EQ(m.window, nullptr);
    EXPECT_EQ(m.id, OSMessageNull);
    // Only the first error wakes it.
    std::thread([] { AFSetErrorCode(AFE_USER_ERROR, 0); }).join();
    EXPECT_FALSE(OSPeekMessage(m, OSPeekMode::Remove));
}

void OpenTwo(RecordingApplication* app)
{
    auto* first = new ClosingWindow(&app->log, "first");
    auto* second = new ClosingWindow(&app->log, "second");
    // The order of the two posts matters. The first window must be destroyed before the second
    // looks for a pending quit, which gives "~first", "running", "~second".
    OSPostMessage(first->GetWindow(), OSM_CLOSE, 0, 0);
    OSPostMessage(second->GetWindow(), 0x9003, 0, 0);
}

TEST_F(ApplicationRun, ClosingOneOfTwoWindowsDoesNotQuit)
{
    application->openDefault = &OpenTwo;
    EXPECT_TRUE(application->Run());
    const std::vector<std::string> expected = {"Initialize (pulse running)", "OpenCommandLine", "OpenDefault",
                                               "MessageLoop", "~first", "running", "~second", "DestroyAllWindows",
                                               "Terminate"};
    EXPECT_EQ(application->log, expected);
}

TEST_F(ApplicationRun, QuitFromAnotherThreadEndsTheLoop)
{
    // No close is posted to the window, so Quit is the one thing that can end the loop. The helper
    // uses the application, so it is joined before TearDown deletes it.
    application->openDefault = [](RecordingApplication* app) {
        new ClosingWindow(&app->log, "main");
        gHelper = std::thread([app] { app->Quit(); });
    };
    EXPECT_TRUE(application->Run());
    JoinHelper();
    EXPECT_EQ(application->log.back(), "Terminate");
}

// More top-level windows than any fixed list would hold.
constexpr int kManyWindows = 300;

TEST_F(ApplicationRun, DestroyAllWindowsDestroysEveryWindowOfTheThread)
{
    // Handles are kept instead of object pointers, because the objects are deleted along with
    // their windows.
    std::vector<OSWindowHandle> windows;
    for (int i = 0; i < kManyWindows; ++i)
        windows.push_back((new ClosingWindow(&application->log, "w"))->GetWindow());
    application->DestroyAllWindows();
    int alive = 0;
    for (OSWindowHandle window : windows)
        alive += OSIsWindow(window) ? 1 : 0;
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(std::count(application->log.begin(), application->log.end(), "~w"), kManyWindows);
    EXPECT_EQ(application->FindAnyWindow(), nullptr);
}

TEST_F(ApplicationRun, FindAnyWindowLooksPastWindowsWithoutAnObject)
{
    // No ClosingWindow exists yet that could have registered the class, and OSCreateWindow needs
    // it by name.
    ASSERT_TRUE(AFDefaultWindowClass.Register());
    std::vector<OSWindowHandle> plain;
    for (int i = 0; i < kManyWindows; ++i) {
        plain.push_back(OSCreateWindow("AFDefaultWindowClass", OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr));
        ASSERT_NE(plain.back(), nullptr);
    }
    auto* bound = new ClosingWindow(&application->log, "bound");
    // The 300 windows created before this one have no AFWindow behind them, so the search must
    // pass over them instead of stopping at the first handle.
    EXPECT_EQ(application->FindAnyWindow(), bound);
    application->DestroyAllWindows();
    EXPECT_EQ(application->log.back(), "~bound");
    // These windows have no object, so the test destroys them by handle.
    for (OSWindowHandle window : plain)
        OSDestroyWindow(window);
}

TEST_F(ApplicationRun, TheConstructorDetectsTheProcessorsFeatures)
{
    // The constructor already ran in SetUp. Leaf 0 returns the highest standard function in eax,
    // and leaf 1 the feature bits in edx, so leaf 1 is read when eax is at least 1. Without the
    // instruction the expected highest function is 0.
    OSCpuIdResult leaf0;
    const bool hasCpuId = OSCpuId(0, leaf0);
    EXPECT_EQ(UUGetCPUFeatures().highestFunction, hasCpuId ? leaf0.eax : 0u);
    if (hasCpuId && leaf0.eax >= 1) {
        OSCpuIdResult leaf1;
        ASSERT_TRUE(OSCpuId(1, leaf1));
        EXPECT_EQ(UUGetCPUFeatures().features, leaf1.edx);
    }
}

} // namespace
