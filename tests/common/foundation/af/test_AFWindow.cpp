/*
 * Exercises AFWindow and its child controls on a headless backend, mostly by sending window
 * messages and reading back counters, rectangles, focus and recorded position calls. The fixture
 * makes a new window for each test and deletes it afterwards. Controls are allocated with new and
 * handed their owner window; those a test does not destroy itself are deleted by the window's
 * destructor. A test that deletes the window early must set the fixture's pointer to null.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/af/AFWindow.h"
#include "foundation/af/win/WinAFSystemControl.h"
#include "foundation/uu/UUDelete.h"
#include "support/platform/HeadlessHarness.h"

namespace {

AFWindowClass gControlClass = {.className = "TestControlClass", .windowProc = &AFControl::WindowProc};

class TestControl : public WinAFSystemControl {
public:
    TestControl(AFWindow* ownerWindow, const UUBoxBase& box, bool focusable = false)
        : WinAFSystemControl(ownerWindow, box), focusable_(focusable)
    {
        gControlClass.Register();
        // The returned handle is not kept here: the object travels as the creation argument, and
        // tests read the handle later through GetWindow.
        OSCreateWindow("TestControlClass", OS_WS_CHILD | OS_WS_VISIBLE, 0,
                       OSRect{box.left, box.top, box.right, box.bottom}, ownerWindow->GetWindow(), this);
    }
    bool AcceptsFocus() override { return focusable_; }
    void OnWindowMoved() override { ++moved; }
    void OnWindowActivate() override { ++activated; }
    void OnPaletteChanged() override
    {
        // Counts first, then forwards, so the base class still does its own palette work.
        ++paletteChanged;
        WinAFSystemControl::OnPaletteChanged();
    }
    int moved = 0;
    int activated = 0;
    int paletteChanged = 0;

private:
    bool focusable_;
};

class TestWindow : public AFWindow {
public:
    explicit TestWindow(const AFWindowDescriptor& d) : AFWindow(d) {}
    bool CanClose() override { return allowClose; }
    bool OnCommand(int32_t id) override
    {
        // Records ids in order of arrival and claims each one as handled, so a refused command can
        // only have been turned down before it got here.
        commands.push_back(id);
        return true;
    }
    void GetClientSizeLimits(AFClientSizeLimits* limits) override
    {
        limits->minimum = UUDeltaBase(320, 240);
        limits->maximum = UUDeltaBase(1280, 960);
    }
    bool allowClose = false;
    std::vector<int32_t> commands;
};

AFWindowDescriptor Descriptor()
{
    AFWindowDescriptor d;
    d.windowClass = &AFDefaultWindowClass;
    d.box = UUBoxBase(0, 0, 640, 480);
    d.style = OS_WS_POPUP | OS_WS_VISIBLE;
    return d;
}

struct PosCall {
    int32_t x, y, w, h;
    uint32_t flags;
};

void RecordPos(OSWindowHandle, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, void* context)
{
    static_cast<std::vector<PosCall>*>(context)->push_back({x, y, w, h, flags});
}

class WindowObjects : public testing::Test {
protected:
    void SetUp() override
    {
        window = new TestWindow(Descriptor());
        ASSERT_NE(window->GetWindow(), nullptr);
    }
    void TearDown() override
    {
        // The recorder's vector is a local of the test body and is already gone by now, so the
        // observer has to be removed before deleting the window can cause another position call.
        OSSetWindowPosObserver(nullptr, nullptr);
        // Null when the test deleted the window itself, which makes this delete a no-op.
        delete window;
        harness.PumpMessages();
    }
    // As a member, the harness exists before SetUp creates the window and is still there when
    // TearDown pumps the last messages.
    HeadlessHarness harness;
    TestWindow* window = nullptr;
};

TEST_F(WindowObjects, TheWindowIsBoundToItsObject)
{
    EXPECT_EQ(AFWindow::FromWindow(window->GetWindow()), window);
    EXPECT_EQ(window->GetScreenRect(), UUBoxBase(0, 0, 640, 480));
    window->SetTitle("Tamsel");
    EXPECT_EQ(harness.Backend().GetFrameTitle(), "Tamsel");
    EXPECT_FALSE(window->HasMenu());
}

TEST_F(WindowObjects, ApplyRectCallsSetWindowPosOnlyForWhatChanged)
{
    auto* control = new TestControl(window, UUBoxBase(10, 20, 110, 220));
    EXPECT_EQ(control->GetRect(), UUBoxBase(10, 20, 110, 220));
    std::vector<PosCall> calls;
    OSSetWindowPosObserver(&RecordPos, &calls);
    struct Case {
        UUBoxBase box;
        bool call;
        uint32_t flags;
    };
    // The rows depend on their order, since each box is compared with the one the row before left
    // behind. Row two keeps the 100 by 200 size and only moves; row three keeps the corner (30,
    // 40) and shrinks to 50 by 50. Against 0x114, where both change, bit 0 is added when the size
    // stays and bit 1 when the position stays.
    const Case cases[] = {
        {UUBoxBase(10, 20, 110, 220), false, 0},  // unchanged
        {UUBoxBase(30, 40, 130, 240), true, 0x115}, // position only
        {UUBoxBase(30, 40, 80, 90), true, 0x116},   // size only
        {UUBoxBase(0, 0, 10, 10), true, 0x114},     // both
    };
    for (const Case& c : cases) {
        calls.clear();
        control->ApplyRect(c.box);
        ASSERT_EQ(calls.size(), c.call ? 1u : 0u);
        if (c.call) {
            EXPECT_EQ(calls[0].flags, c.flags);
            EXPECT_EQ(control->GetRect(), c.box);
        }
    }
    calls.clear();
    // The last row already left the control at this box, so SetRect must make no position call
    // either.
    control->SetRect(UUBoxBase(0, 0, 10, 10));
    EXPECT_TRUE(calls.empty());
    UUDestroy(static_cast<AFControl*>(control));
}

TEST_F(WindowObjects, SetScreenRectAddsNoSizeAndNoMoveFlags)
{
    std::vector<PosCall> calls;
    OSSetWindowPosObserver(&RecordPos, &calls);
    // From the fixture's 640 by 480 at the origin, this moves the window by 100 and keeps its
    // size; the next call keeps the corner and changes only the size.
    window->SetScreenRect(UUBoxBase(100, 0, 740, 480));
    window->SetScreenRect(UUBoxBase(100, 0, 200, 100));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, 0x115u);
    EXPECT_EQ(calls[1].flags, 0x116u);
}

TEST_F(WindowObjects, MovesAndRestoresReachTheControlsButMinimisingDoesNot)
{
    auto* control = new TestControl(window, UUBoxBase(0, 0, 640, 480));
    OSSendMessage(window->GetWindow(), OSM_SIZE, OS_SIZE_MINIMIZED, 0);
    EXPECT_EQ(control->moved, 0);
    OSSendMessage(window->GetWindow(), OSM_SIZE, OS_SIZE_RESTORED, 0);
    EXPECT_EQ(control->moved, 1);
    OSSendMessage(window->GetWindow(), OSM_MOVE, 0, 0);
    EXPECT_EQ(control->moved, 2);
    // The window's own destructor deletes the control with it.
}

TEST_F(WindowObjects, PaletteChangedByTheWindowItselfIsNotHandled)
{
    auto* control = new TestControl(window, UUBoxBase(0, 0, 640, 480));
    // The message's first parameter names the window that changed the palette. The window's own
    // handle there must be refused, otherwise it would react to its own change; 12345 merely
    // stands for some other window.
    const auto self = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window->GetWindow()));
    int64_t result = 0;
    // HandleMessage is called directly because the test needs both its return value, handled or
    // not, and the result it stores.
    EXPECT_FALSE(window->HandleMessage(window->GetWindow(), OSM_PALETTECHANGED, self, 0, &result));
    EXPECT_EQ(control->paletteChanged, 0);
    EXPECT_TRUE(window->HandleMessage(window->GetWindow(), OSM_PALETTECHANGED, 12345, 0, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(control->paletteChanged, 1);
    EXPECT_TRUE(window->HandleMessage(window->GetWindow(), OSM_QUERYNEWPALETTE, 0, 0, &result));
    EXPECT_EQ(control->paletteChanged, 2);
}

TEST_F(WindowObjects, CommandsFromMenusAndAcceleratorsReachOnCommand)
{
    OSSendMessage(window->GetWindow(), OSM_COMMAND, 17, 0);               // menu
    // The low word carries the id and the high word the source, so this arrives as 18. The later
    // message with 5 in the high word is a control's notification: it is left unhandled and 19
    // never reaches the list.
    OSSendMessage(window->GetWindow(), OSM_COMMAND, (1u << 16) | 18, 0);  // accelerator
    int64_t result = 0;
    EXPECT_FALSE(window->HandleMessage(window->GetWindow(), OSM_COMMAND, (5u << 16) | 19, 0, &result));
    EXPECT_EQ(window->commands, (std::vector<int32_t>{17, 18}));
}

TEST_F(WindowObjects, SizeLimitsClampTheMinMaxInfo)
{
    AFMinMaxInfo info;
    info.maxSize = {5000, 5000};
    // Maximums are only lowered and minimums only raised. Width 4000 drops to 1280 while height
    // 100 stays, although it is below the 240 minimum; in the next line width 0 rises to 320 while
    // 300 stays.
    info.maxTrackSize = {4000, 100};
    info.minTrackSize = {0, 300};
    OSSendMessage(window->GetWindow(), OSM_GETMINMAXINFO, 0, reinterpret_cast<int64_t>(&info));
    EXPECT_EQ(info.maxSize, (OSPoint{1280, 960}));
    EXPECT_EQ(info.maxTrackSize, (OSPoint{1280, 100}));
    EXPECT_EQ(info.minTrackSize, (OSPoint{320, 300}));
}

TEST_F(WindowObjects, ClosingAWindowThatRefusesKeepsIt)
{
    window->allowClose = false;
    OSSendMessage(window->GetWindow(), OSM_CLOSE, 0, 0);
    EXPECT_TRUE(OSIsWindow(window->GetWindow()));
    EXPECT_EQ(AFWindow::FromWindow(window->GetWindow()), window);
}

TEST_F(WindowObjects, ActivationGivesTheFocusBackToTheSavedControl)
{
    auto* first = new TestControl(window, UUBoxBase(0, 0, 10, 10), true);
    auto* second = new TestControl(window, UUBoxBase(10, 0, 20, 10), true);
    window->SetFocusedControl(second);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(window->GetFocusedControl(), second);
    window->SetFocusedControl(first);
    EXPECT_FALSE(second->HasFocus());
    EXPECT_TRUE(first->HasFocus());
    // Deactivation is the moment the window remembers its focused control, here first. Clearing
    // the focus afterwards does not erase that memory, so activation can restore it.
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_INACTIVE, 0);
    window->SetFocusedControl(nullptr);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_ACTIVE, 0);
    EXPECT_EQ(window->GetFocusedControl(), first);
    EXPECT_EQ(first->activated, 1);
    // The walk wraps round: after second comes first again, and going backwards from no control
    // starts at the last one.
    EXPECT_EQ(window->GetNextFocusControl(first, true), second);
    EXPECT_EQ(window->GetNextFocusControl(second, true), first);
    EXPECT_EQ(window->GetNextFocusControl(nullptr, false), second);
    // Minimised activation does nothing.
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_ACTIVE | (1u << 16), 0);
    // The high word of the activation parameter marks a minimised window, so the count stays at
    // the 1 reached by the earlier activation.
    EXPECT_EQ(first->activated, 1);
}

TEST_F(WindowObjects, ASavedFocusControlDestroyedWhileInactiveIsNotUsed)
{
    auto* control = new TestControl(window, UUBoxBase(0, 0, 10, 10), true);
    window->SetFocusedControl(control);
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_INACTIVE, 0);
    // Destroyed while the window is inactive and remembers it.
    UUDestroy(static_cast<AFControl*>(control));
    // Made after the remembered control is gone, and possibly at the same address, so a stale
    // pointer could be mistaken for this one. It must not receive the focus as a substitute
    // either.
    auto* other = new TestControl(window, UUBoxBase(10, 0, 20, 10), true);
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_ACTIVE, 0);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    EXPECT_FALSE(other->HasFocus());
    // Deactivating and activating again still works with a live control.
    window->SetFocusedControl(other);
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_INACTIVE, 0);
    window->SetFocusedControl(nullptr);
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_ACTIVE, 0);
    EXPECT_EQ(window->GetFocusedControl(), other);

    // Deleted without Detach while remembered: not used either.
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_INACTIVE, 0);
    window->SetFocusedControl(nullptr);
    // Only the destructor runs here, so that alone has to make the window forget the control.
    delete other;
    OSSendMessage(window->GetWindow(), OSM_ACTIVATE, OS_WA_ACTIVE, 0);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
}

TEST_F(WindowObjects, DetachHidesTheControlAndGivesUpTheFocus)
{
    auto* control = new TestControl(window, UUBoxBase(0, 0, 10, 10), true);
    window->SetFocusedControl(control);
    // Read beforehand, because the control can no longer be asked for its handle once it is
    // destroyed.
    const OSWindowHandle child = control->GetWindow();
    UUDestroy(static_cast<AFControl*>(control));
    EXPECT_FALSE(OSIsWindow(child));
    EXPECT_EQ(OSGetFocus(), nullptr);
}

TEST_F(WindowObjects, SetPaletteCopiesTheEntriesAndBuildsTheLogicalPalette)
{
    AFPaletteQuad entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0};
    window->SetPalette(entries);
    ASSERT_NE(window->GetLogicalPalette(), nullptr);
    EXPECT_EQ(window->GetPaletteEntries()[77], entries[77]);
    EXPECT_EQ(window->GetLogicalPalette()->entries[3].red, entries[3].red);
    // The flag is what tells the two palette forms apart. Entry 3 has red 3 in both, as a colour
    // and as an index, but the index form would carry kAFPaletteExplicit.
    EXPECT_EQ(window->GetLogicalPalette()->entries[3].flags, kAFPaletteNoCollapse);
    // The same buffer again changes nothing.
    window->SetPalette(window->GetPaletteEntries());
    EXPECT_EQ(window->GetPaletteEntries()[77], entries[77]);
}

// A control made on a thread of its own, as the stage makes its control.
class ThreadControl : public TestControl {
public:
    ThreadControl(AFWindow* ownerWindow, std::atomic<OSThreadId>* deletedOn)
        : TestControl(ownerWindow, UUBoxBase(0, 0, 640, 480)), deletedOn_(deletedOn)
    {
    }
    // Stores the id of whichever thread runs the destructor; the pointed-to atomic must therefore
    // outlive the control.
    ~ThreadControl() override { deletedOn_->store(OSGetCurrentThreadId()); }

private:
    std::atomic<OSThreadId>* deletedOn_;
};

TEST_F(WindowObjects, AControlOfAnotherThreadIsDestroyedOnItsOwnThread)
{
    std::atomic<OSThreadId> deletedOn{0};
    std::atomic<OSThreadId> stageId{0};
    std::atomic<OSWindowHandle> controlWindow{nullptr};
    std::mutex lock;
    std::condition_variable ready;
    std::thread stage([&] {
        auto* control = new ThreadControl(window, &deletedOn);
        controlWindow = control->GetWindow();
        {
            std::lock_guard<std::mutex> guard(lock);
            // Set last and under the lock: the main thread waits for a nonzero id, and by then the
            // control and its handle exist.
            stageId = OSGetCurrentThreadId();
        }
        ready.notify_all();
        OSMessage m;
        // The stage thread has to keep dispatching while the main thread deletes the window, since
        // the control is destroyed on this thread. The loop ends with the quit message posted at
        // the end of the test.
        while (OSGetWindowMessage(m))
            OSDispatchMessage(m);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        ready.wait(guard, [&] { return stageId.load() != 0; });
    }
    ASSERT_TRUE(OSIsWindow(controlWindow));
    delete window;
    window = nullptr;
    // Read straight after the delete, so the window's destructor must have waited for the other
    // thread. Had the control not been deleted, deletedOn would still be 0 and differ from the
    // nonzero stage id.
    EXPECT_EQ(deletedOn.load(), stageId.load());
    EXPECT_FALSE(OSIsWindow(controlWindow));
    // Quit comes only after the window is deleted, and the join keeps the locals captured by
    // reference alive until the thread has finished.
    OSPostThreadMessage(stageId, OSMessageQuit, 0);
    stage.join();
}

// A control that counts the controls alive.
class CountedControl : public TestControl {
public:
    CountedControl(AFWindow* ownerWindow, const UUBoxBase& box, bool focusable, int* alive)
        : TestControl(ownerWindow, box, focusable), alive_(alive)
    {
        ++*alive_;
    }
    ~CountedControl() override { --*alive_; }

private:
    int* alive_;
};

// More controls than any fixed list of child windows would hold: every one
// hears the window move, the focus walk reaches the last one, and every one
// is deleted with the window.
TEST_F(WindowObjects, EveryControlOfAWindowWithManyIsReached)
{
    constexpr int kControls = 300;
    int alive = 0;
    std::vector<CountedControl*> controls;
    for (int i = 0; i < kControls; ++i)
        controls.push_back(new CountedControl(window, UUBoxBase(i, 0, i + 1, 1), i == kControls - 1, &alive));
    ASSERT_EQ(alive, kControls);
    OSSendMessage(window->GetWindow(), OSM_MOVE, 0, 0);
    int moved = 0;
    for (const CountedControl* control : controls)
        moved += control->moved;
    EXPECT_EQ(moved, kControls);
    // Only control 299 accepts the focus, so the walk must pass over the 299 before it.
    EXPECT_EQ(window->GetNextFocusControl(nullptr, true), controls.back());
    // Deleted inside the test because each control's destructor writes to alive, a local that is
    // gone by TearDown.
    delete window;
    window = nullptr;
    EXPECT_EQ(alive, 0);
}

} // namespace
