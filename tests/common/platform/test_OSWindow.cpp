#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/OSClock.h"
#include "platform/OSCursor.h"
#include "platform/OSInput.h"
#include "platform/OSPictureMapping.h"
#include "platform/OSWindow.h"
#include "platform/sdl/OSSdlKeys.h"
#include "support/headless/HeadlessHarness.h"

namespace {

// What the test procedure saw.
struct Seen {
    OSWindowHandle window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    OSThreadId thread;
};

std::mutex gSeenLock;
std::condition_variable gSeenChanged;
std::vector<Seen> gSeen;

int64_t RecordingProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    {
        std::lock_guard<std::mutex> lock(gSeenLock);
        gSeen.push_back({window, message, wparam, lparam, OSGetCurrentThreadId()});
    }
    gSeenChanged.notify_all();
    if (message == 0x9001) // a send answered with a known value
        return 4242;
    return OSDefWindowProc(window, message, wparam, lparam);
}

std::vector<Seen> SeenFor(OSWindowHandle window, uint32_t message)
{
    std::lock_guard<std::mutex> lock(gSeenLock);
    std::vector<Seen> out;
    for (const Seen& s : gSeen)
        if (s.window == window && s.message == message)
            out.push_back(s);
    return out;
}

// Waits (bounded) until the window's procedure has seen the message count
// times on its own thread.
bool WaitSeen(OSWindowHandle window, uint32_t message, size_t count = 1)
{
    std::unique_lock<std::mutex> lock(gSeenLock);
    return gSeenChanged.wait_for(lock, std::chrono::seconds(10), [&] {
        size_t n = 0;
        for (const Seen& s : gSeen)
            if (s.window == window && s.message == message)
                ++n;
        return n >= count;
    });
}

constexpr const char* kClass = "TestRecordingClass";
constexpr const char* kDoubleClickClass = "TestDoubleClickClass";

// A child window owned by a thread of its own, which runs a message loop.
class ChildThread {
public:
    ChildThread(OSWindowHandle parent, OSRect rect, const char* className = kClass)
    {
        thread_ = std::thread([this, parent, rect, className] {
            child_ = OSCreateWindow(className, OS_WS_CHILD | OS_WS_VISIBLE, 0, rect, parent, nullptr);
            id_ = OSGetCurrentThreadId();
            {
                std::lock_guard<std::mutex> lock(lock_);
                ready_ = true;
            }
            cv_.notify_all();
            OSMessage m;
            while (OSGetWindowMessage(m))
                OSDispatchMessage(m);
            OSDestroyWindow(child_);
        });
        std::unique_lock<std::mutex> lock(lock_);
        cv_.wait(lock, [this] { return ready_; });
    }
    ~ChildThread()
    {
        OSPostThreadMessage(id_, OSMessageQuit, 0);
        thread_.join();
    }
    OSWindowHandle Child() const { return child_; }
    OSThreadId Id() const { return id_; }

private:
    std::thread thread_;
    std::atomic<OSWindowHandle> child_{nullptr};
    std::atomic<OSThreadId> id_{0};
    std::mutex lock_;
    std::condition_variable cv_;
    bool ready_ = false;
};

class WindowLayer : public testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(gSeenLock);
            gSeen.clear();
        }
        OSWindowClassInfo info;
        info.name = kClass;
        info.windowProc = &RecordingProc;
        OSRegisterWindowClass(info);
        info.name = kDoubleClickClass;
        info.style = 0x0008;
        OSRegisterWindowClass(info);
        frame = OSCreateWindow(kClass, OS_WS_POPUP | OS_WS_VISIBLE, 0, OSRect{0, 0, 640, 480}, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (OSIsWindow(frame))
            OSDestroyWindow(frame);
        harness.PumpMessages();
        OSSetClockSource(nullptr);
    }

    HeadlessHarness harness;
    OSWindowHandle frame = nullptr;
};

TEST_F(WindowLayer, CreationSendsNcCreateThenCreateAndShowsTheFrame)
{
    EXPECT_EQ(SeenFor(frame, OSM_NCCREATE).size(), 1u);
    EXPECT_EQ(SeenFor(frame, OSM_CREATE).size(), 1u);
    EXPECT_TRUE(OSIsWindowVisible(frame));
    EXPECT_TRUE(harness.Backend().IsFrameVisible());
    EXPECT_EQ(OSGetActiveWindow(), frame);
    EXPECT_EQ(OSCreateWindow("NoSuchClass", 0, 0, OSRect{}, nullptr, nullptr), nullptr);
    OSDestroyWindow(frame);
    EXPECT_FALSE(OSIsWindow(frame));
    EXPECT_FALSE(harness.Backend().IsFrameVisible());
    EXPECT_EQ(SeenFor(frame, OSM_DESTROY).size(), 1u);
    EXPECT_EQ(SeenFor(frame, OSM_NCDESTROY).size(), 1u);
    // A gone window takes no more calls.
    EXPECT_EQ(OSSendMessage(frame, 0x9001, 0, 0), 0);
    EXPECT_FALSE(OSPostMessage(frame, 0x9001, 0, 0));
}

int64_t RefusingProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == OSM_NCCREATE)
        return 0;
    return OSDefWindowProc(window, message, wparam, lparam);
}

TEST_F(WindowLayer, ARefusedWindowIsNotMade)
{
    OSWindowClassInfo info;
    info.name = "TestRefusingClass";
    info.windowProc = &RefusingProc;
    OSRegisterWindowClass(info);
    EXPECT_EQ(OSCreateWindow("TestRefusingClass", 0, 0, OSRect{}, nullptr, nullptr), nullptr);
    EXPECT_EQ(OSGetThreadWindows(OSGetCurrentThreadId(), nullptr, 0), 1);
}

TEST_F(WindowLayer, CloseDestroysTheWindowInsideItsOwnProcedure)
{
    OSWindowHandle other = OSCreateWindow(kClass, OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr);
    ASSERT_TRUE(OSPostMessage(other, OSM_CLOSE, 0, 0));
    harness.PumpMessages();
    EXPECT_FALSE(OSIsWindow(other));
    EXPECT_EQ(SeenFor(other, OSM_DESTROY).size(), 1u);
    EXPECT_TRUE(OSIsWindow(frame));
}

TEST_F(WindowLayer, ChildGeometryAndThreadWindows)
{
    OSWindowHandle child =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{100, 50, 300, 250}, frame, nullptr);
    OSWindowHandle grandchild =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{10, 10, 20, 20}, child, nullptr);
    OSRect r;
    ASSERT_TRUE(OSGetWindowRect(grandchild, &r));
    EXPECT_EQ(r, (OSRect{110, 60, 120, 70}));
    OSPoint p{115, 65};
    OSScreenToClient(grandchild, &p);
    EXPECT_EQ(p, (OSPoint{5, 5}));
    // Direct children only; the deepest window is OSWindowFromPoint's.
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{115, 65}), child);
    EXPECT_EQ(OSWindowFromPoint(OSPoint{115, 65}), grandchild);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{150, 100}), child);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{5, 5}), frame);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{700, 5}), nullptr);
    EXPECT_TRUE(OSIsChild(frame, grandchild));
    OSWindowHandle all[4];
    ASSERT_EQ(OSGetDescendantWindows(frame, all, 4), 2);
    EXPECT_EQ(all[0], child);
    EXPECT_EQ(all[1], grandchild);
    EXPECT_EQ(OSGetThreadWindows(OSGetCurrentThreadId(), nullptr, 0), 1);
    OSEnableWindow(child, false);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{115, 65}), frame);
    OSEnableWindow(child, true);
    OSShowWindow(child, false);
    EXPECT_FALSE(OSIsWindowVisible(grandchild));
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{115, 65}), frame);
    EXPECT_EQ(OSWindowFromPoint(OSPoint{115, 65}), frame);
    // Destroying the frame destroys the children of its own thread.
    OSDestroyWindow(frame);
    EXPECT_FALSE(OSIsWindow(child));
    EXPECT_FALSE(OSIsWindow(grandchild));
}

TEST_F(WindowLayer, SetWindowPosSendsMoveAndSizeOnlyForWhatChanged)
{
    OSWindowHandle child = OSCreateWindow(kClass, OS_WS_CHILD, 0, OSRect{0, 0, 100, 100}, frame, nullptr);
    OSSetWindowPos(child, 0, 0, 100, 100, 0);
    EXPECT_TRUE(SeenFor(child, OSM_MOVE).empty());
    EXPECT_TRUE(SeenFor(child, OSM_SIZE).empty());
    OSSetWindowPos(child, 5, 6, 0, 0, OS_SWP_NOSIZE);
    EXPECT_EQ(SeenFor(child, OSM_MOVE).size(), 1u);
    EXPECT_TRUE(SeenFor(child, OSM_SIZE).empty());
    OSSetWindowPos(child, 0, 0, 30, 40, OS_SWP_NOMOVE);
    ASSERT_EQ(SeenFor(child, OSM_SIZE).size(), 1u);
    EXPECT_EQ(SeenFor(child, OSM_SIZE)[0].lparam, OSMakePointParam(30, 40));
    OSRect r;
    OSGetWindowRect(child, &r);
    EXPECT_EQ(r, (OSRect{5, 6, 35, 46}));
}

TEST_F(WindowLayer, MouseGoesToTheOwnerThreadOfTheChildUnderThePointerInClientCoordinates)
{
    ChildThread stage(frame, OSRect{100, 100, 300, 200});
    OSInputMouseMove(150, 120, 5000);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_MOUSEMOVE));
    const Seen s = SeenFor(stage.Child(), OSM_MOUSEMOVE)[0];
    EXPECT_EQ(s.thread, stage.Id());
    EXPECT_EQ(OSPointParamX(s.lparam), 50);
    EXPECT_EQ(OSPointParamY(s.lparam), 20);

    OSInputMouseMove(10, 10, 5001);
    harness.PumpMessages();
    ASSERT_EQ(SeenFor(frame, OSM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(SeenFor(frame, OSM_MOUSEMOVE)[0].thread, OSGetCurrentThreadId());
    EXPECT_EQ(SeenFor(stage.Child(), OSM_MOUSEMOVE).size(), 1u);
}

TEST_F(WindowLayer, CaptureTakesMouseInputOutsideTheWindow)
{
    ChildThread stage(frame, OSRect{100, 100, 300, 200});
    OSSetCapture(stage.Child());
    OSInputMouseButton(OSMouseButton::Left, true, 1, 20, 30, 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_LBUTTONDOWN));
    const Seen s = SeenFor(stage.Child(), OSM_LBUTTONDOWN)[0];
    EXPECT_EQ(OSPointParamX(s.lparam), -80);
    EXPECT_EQ(OSPointParamY(s.lparam), -70);
    EXPECT_EQ(s.wparam & OS_MK_LBUTTON, OS_MK_LBUTTON);
    OSReleaseCapture();
    EXPECT_EQ(OSGetCapture(), nullptr);
    OSInputMouseButton(OSMouseButton::Left, false, 1, 20, 30, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_LBUTTONUP).size(), 1u);
}

TEST_F(WindowLayer, MouseLeaveComesOnceWhenThePointerLeaves)
{
    OSWindowHandle child =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{100, 100, 200, 200}, frame, nullptr);
    OSInputMouseMove(150, 150, 0);
    OSTrackMouseLeave(child);
    OSInputMouseMove(160, 160, 0);
    harness.PumpMessages();
    EXPECT_TRUE(SeenFor(child, OSM_MOUSELEAVE).empty());
    OSInputMouseMove(10, 10, 0);
    OSInputMouseMove(20, 20, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(child, OSM_MOUSELEAVE).size(), 1u);
    // Tracking a window the pointer is not over leaves at once.
    OSTrackMouseLeave(child);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(child, OSM_MOUSELEAVE).size(), 2u);
}

TEST_F(WindowLayer, TheWindowUnderThePointerSetsItsClassCursor)
{
    std::vector<uint32_t> pixels(8 * 8, 0xFFFFFFFFu);
    OSCursor* hand = OSCreateCursor(pixels.data(), 8, 8, 0, 0);
    ASSERT_NE(hand, nullptr);
    OSWindowClassInfo info;
    info.name = "TestCursorClass";
    info.windowProc = &RecordingProc;
    info.cursor = hand;
    OSRegisterWindowClass(info);
    OSWindowHandle child =
        OSCreateWindow("TestCursorClass", OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{100, 100, 200, 200}, frame, nullptr);
    OSInputMouseMove(150, 150, 0);
    harness.PumpMessages();
    ASSERT_EQ(SeenFor(child, OSM_SETCURSOR).size(), 1u);
    EXPECT_EQ(OSGetCursor(), hand);
    // Under capture the capturing window keeps the cursor it has.
    OSSetCapture(child);
    OSInputMouseMove(10, 10, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(child, OSM_SETCURSOR).size(), 1u);
    OSReleaseCapture();
    OSDestroyWindow(child);
    OSUnregisterWindowClass("TestCursorClass");
    OSDestroyCursor(hand);
    EXPECT_EQ(OSGetCursor(), OSGetArrowCursor());
}

TEST_F(WindowLayer, DoubleClicksOnlyForClassesThatAskForThem)
{
    OSWindowHandle plain =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{0, 0, 100, 100}, frame, nullptr);
    OSWindowHandle clicks = OSCreateWindow(kDoubleClickClass, OS_WS_CHILD | OS_WS_VISIBLE, 0,
                                           OSRect{200, 0, 300, 100}, frame, nullptr);
    OSInputMouseButton(OSMouseButton::Left, true, 2, 50, 50, 0);
    OSInputMouseButton(OSMouseButton::Left, false, 2, 50, 50, 0);
    OSInputMouseButton(OSMouseButton::Right, true, 2, 250, 50, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(plain, OSM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(SeenFor(plain, OSM_LBUTTONDBLCLK).empty());
    EXPECT_EQ(SeenFor(clicks, OSM_RBUTTONDBLCLK).size(), 1u);
    OSInputMouseButton(OSMouseButton::Right, false, 2, 250, 50, 0);
}

TEST_F(WindowLayer, KeysGoToTheFocusThenTheActiveWindow)
{
    ChildThread stage(frame, OSRect{0, 0, 640, 480});
    OSInputKey('A', true, false, 30, 0);
    OSInputKey('A', false, false, 30, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_KEYDOWN).size(), 1u);

    OSSetFocus(stage.Child());
    EXPECT_EQ(SeenFor(stage.Child(), OSM_SETFOCUS).size(), 1u);
    EXPECT_EQ(OSGetFocus(), stage.Child());
    OSInputKey(OS_VK_RETURN, true, false, 28, 0);
    OSInputText("\r", 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_CHAR));
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_KEYDOWN));
    const Seen key = SeenFor(stage.Child(), OSM_KEYDOWN)[0];
    EXPECT_EQ(key.wparam, OS_VK_RETURN);
    EXPECT_EQ((key.lparam >> 16) & 0xFF, 28);
    EXPECT_EQ(SeenFor(stage.Child(), OSM_CHAR)[0].wparam, static_cast<uint64_t>('\r'));
    EXPECT_LT(OSGetKeyState(OS_VK_RETURN), 0);
    OSInputKey(OS_VK_RETURN, false, false, 28, 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_KEYUP));
    EXPECT_GE(OSGetKeyState(OS_VK_RETURN), 0);
    EXPECT_FALSE(OSInputIsKeyDown(OS_VK_RETURN));
    OSSetFocus(nullptr);
    EXPECT_EQ(SeenFor(stage.Child(), OSM_KILLFOCUS).size(), 1u);
}

TEST_F(WindowLayer, SendToAnotherThreadRunsThereAndReturnsItsResult)
{
    ChildThread stage(frame, OSRect{0, 0, 10, 10});
    EXPECT_EQ(OSSendMessage(stage.Child(), 0x9001, 1, 2), 4242);
    const std::vector<Seen> s = SeenFor(stage.Child(), 0x9001);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].thread, stage.Id());
    // Sent to the calling thread's own window, it runs at once.
    EXPECT_EQ(OSSendMessage(frame, 0x9001, 0, 0), 4242);
}

TEST_F(WindowLayer, DestroyingAParentLeavesAnotherThreadsChildToItsOwner)
{
    auto* stage = new ChildThread(frame, OSRect{0, 0, 10, 10});
    const OSWindowHandle child = stage->Child();
    OSDestroyWindow(frame);
    // Not destroyed from the wrong thread: it lost its parent and is hidden.
    EXPECT_TRUE(OSIsWindow(child));
    EXPECT_EQ(OSGetParent(child), nullptr);
    EXPECT_FALSE(OSIsWindowVisible(child));
    EXPECT_TRUE(SeenFor(child, OSM_DESTROY).empty());
    delete stage; // its thread destroys it
    EXPECT_FALSE(OSIsWindow(child));
    EXPECT_EQ(SeenFor(child, OSM_DESTROY).size(), 1u);
    EXPECT_EQ(SeenFor(child, OSM_DESTROY)[0].thread != OSGetCurrentThreadId(), true);
}

TEST_F(WindowLayer, TimersComeWhenDueOnTheManualClock)
{
    OSManualClock clock(10000);
    OSSetClockSource(&clock);
    ASSERT_TRUE(OSSetTimer(frame, 7, 100));
    harness.PumpMessages();
    EXPECT_TRUE(SeenFor(frame, OSM_TIMER).empty());
    clock.Advance(99);
    harness.PumpMessages();
    EXPECT_TRUE(SeenFor(frame, OSM_TIMER).empty());
    clock.Advance(1);
    harness.PumpMessages();
    ASSERT_EQ(SeenFor(frame, OSM_TIMER).size(), 1u);
    EXPECT_EQ(OSGetWindowMessageTime(), 10100u);
    EXPECT_EQ(SeenFor(frame, OSM_TIMER)[0].wparam, 7u);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 1u);
    clock.Advance(100);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 2u);
    EXPECT_TRUE(OSKillTimer(frame, 7));
    clock.Advance(500);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 2u);
    // A timer due far ahead lets a wait return when the clock reaches it.
    OSSetTimer(frame, 8, 50);
    std::thread mover([&clock] { clock.Advance(50); });
    EXPECT_TRUE(OSWaitWindowMessage(-1));
    mover.join();
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_TIMER).size(), 3u);
    OSKillTimer(frame, 8);
    OSSetClockSource(nullptr);
}

TEST_F(WindowLayer, ATimerRestartedFromAnotherThreadWakesItsOwner)
{
    OSManualClock clock(10000);
    OSSetClockSource(&clock);
    std::atomic<OSWindowHandle> window{nullptr};
    std::atomic<OSThreadId> owner{0};
    std::thread thread([&] {
        OSWindowHandle w = OSCreateWindow(kClass, OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr);
        OSSetTimer(w, 3, 100000);
        window = w;
        owner = OSGetCurrentThreadId();
        OSMessage m;
        while (OSGetWindowMessage(m))
            OSDispatchMessage(m);
        OSDestroyWindow(w);
    });
    while (owner.load() == 0)
        std::this_thread::yield();
    // Let the owner settle into its wait for the far timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(OSSetTimer(window.load(), 3, 5));
    clock.Advance(5);
    EXPECT_TRUE(WaitSeen(window.load(), OSM_TIMER));
    OSPostThreadMessage(owner.load(), OSMessageQuit, 0);
    thread.join();
    OSSetClockSource(nullptr);
}

TEST_F(WindowLayer, PaintComesAfterPostedMessagesUntilValidated)
{
    // Shown at creation, the frame is invalid as a whole.
    OSRect all;
    ASSERT_TRUE(OSGetUpdateRect(frame, &all));
    EXPECT_EQ(all, (OSRect{0, 0, 640, 480}));
    OSBeginPaint(frame, nullptr);
    EXPECT_FALSE(OSGetUpdateRect(frame, nullptr));
    OSRect first{10, 10, 20, 20};
    OSInvalidateRect(frame, &first, false);
    OSRect extra{30, 5, 40, 15};
    OSInvalidateRect(frame, &extra, false);
    OSPostMessage(frame, 0x9002, 0, 0);
    OSMessage m;
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, 0x9002u);
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, OSM_PAINT);
    OSRect paint;
    ASSERT_TRUE(OSBeginPaint(frame, &paint));
    EXPECT_EQ(paint, (OSRect{10, 5, 40, 20}));
    OSEndPaint(frame);
    EXPECT_FALSE(OSPeekWindowMessage(m, true));
}

TEST(PictureMapping, WindowPixelsToThePictureWithLetterboxing)
{
    struct Case {
        int32_t w, h, x, y, px, py;
    };
    const Case cases[] = {
        {640, 480, 0, 0, 0, 0},       {640, 480, 639, 479, 639, 479}, {1280, 960, 640, 480, 320, 240},
        {1280, 960, 1279, 959, 639, 479},
        // Wide window: bars left and right (1920 x 1080 shows 1440 x 1080 at x 240).
        {1920, 1080, 240, 0, 0, 0},   {1920, 1080, 960, 540, 320, 240}, {1920, 1080, 100, 500, 0, 222},
        {1920, 1080, 1800, 1079, 639, 479},
        // Tall window: bars above and below (640 x 1000 shows 640 x 480 at y 260).
        {640, 1000, 320, 260, 320, 0}, {640, 1000, 320, 100, 320, 0},  {640, 1000, 320, 739, 320, 479},
    };
    for (const Case& c : cases) {
        int32_t px = -1;
        int32_t py = -1;
        ASSERT_TRUE(OSMapWindowToPicture(c.w, c.h, c.x, c.y, &px, &py));
        EXPECT_EQ(px, c.px) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
    int32_t px;
    int32_t py;
    EXPECT_FALSE(OSMapWindowToPicture(0, 480, 1, 1, &px, &py));
    const OSPictureViewport v = OSGetPictureViewport(1920, 1080);
    EXPECT_EQ(v.x, 240);
    EXPECT_EQ(v.width, 1440);
    EXPECT_EQ(v.height, 1080);
}

} // namespace


namespace {

TEST(SdlKeys, KeysOfTheKeyTableBecomeTheirVirtualKeys)
{
    // SDL's codes of printable keys and of a few control keys are their
    // characters.
    EXPECT_EQ(OSSdlKeyToVirtualKey('a'), static_cast<uint32_t>('A'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('z'), static_cast<uint32_t>('Z'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('7'), static_cast<uint32_t>('7'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('\r'), OS_VK_RETURN);
    EXPECT_EQ(OSSdlKeyToVirtualKey('\t'), OS_VK_TAB);
    EXPECT_EQ(OSSdlKeyToVirtualKey('\b'), OS_VK_BACK);
    EXPECT_EQ(OSSdlKeyToVirtualKey(27), OS_VK_ESCAPE);
    EXPECT_EQ(OSSdlKeyToVirtualKey(' '), OS_VK_SPACE);
    EXPECT_EQ(OSSdlKeyToVirtualKey(127), OS_VK_DELETE);
    EXPECT_EQ(OSSdlKeyToVirtualKey('['), 0u);
}

} // namespace
