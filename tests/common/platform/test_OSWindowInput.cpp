/*
 * Feeds mouse, key and text input in through the OSInput calls and checks which window gets which
 * message, on which thread and with what parameters. The mouse follows the window under the
 * pointer, keys follow the focus and fall back to the active window. Input for the frame's thread
 * is handled in harness.PumpMessages; a ChildThread handles its own, so tests must wait with
 * WaitSeen before they read its record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WindowLayerTest.h"
#include "platform/OSCursor.h"
#include "platform/OSInput.h"

namespace {

using namespace windowlayertest;

using WindowInput = WindowLayer;

TEST_F(WindowInput, MouseGoesToTheOwnerThreadOfTheChildUnderThePointerInClientCoordinates)
{
    ChildThread stage(frame, OSRect{100, 100, 300, 200});
    OSInputMouseMove(150, 120, 5000);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_MOUSEMOVE));
    const Seen s = SeenFor(stage.Child(), OSM_MOUSEMOVE)[0];
    EXPECT_EQ(s.thread, stage.Id());
    // The pointer at 150,120 less the child's origin 100,100 gives 50,20.
    EXPECT_EQ(OSPointParamX(s.lparam), 50);
    EXPECT_EQ(OSPointParamY(s.lparam), 20);

    OSInputMouseMove(10, 10, 5001);
    harness.PumpMessages();
    ASSERT_EQ(SeenFor(frame, OSM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(SeenFor(frame, OSM_MOUSEMOVE)[0].thread, OSGetCurrentThreadId());
    // Still one: the move to 10,10 went to the frame alone.
    EXPECT_EQ(SeenFor(stage.Child(), OSM_MOUSEMOVE).size(), 1u);
}

TEST_F(WindowInput, TheWindowUnderThePointerSetsItsClassCursor)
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
    // The cursor came from the class, as nothing here sets it by hand.
    EXPECT_EQ(OSGetCursor(), hand);
    // Under capture the capturing window keeps the cursor it has.
    OSSetCapture(child);
    OSInputMouseMove(10, 10, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(child, OSM_SETCURSOR).size(), 1u);
    OSReleaseCapture();
    // Taken down in order of use: the window goes before its class, and the class before the
    // cursor it refers to. Destroying the cursor in force brings back the arrow.
    OSDestroyWindow(child);
    OSUnregisterWindowClass("TestCursorClass");
    OSDestroyCursor(hand);
    EXPECT_EQ(OSGetCursor(), OSGetArrowCursor());
}

TEST_F(WindowInput, DoubleClicksOnlyForClassesThatAskForThem)
{
    OSWindowHandle plain =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{0, 0, 100, 100}, frame, nullptr);
    OSWindowHandle clicks = OSCreateWindow(kDoubleClickClass, OS_WS_CHILD | OS_WS_VISIBLE, 0,
                                           OSRect{200, 0, 300, 100}, frame, nullptr);
    // The 2 is the click count. A class that did not ask for double clicks gets the second press
    // as an ordinary button-down message.
    OSInputMouseButton(OSMouseButton::Left, true, 2, 50, 50, 0);
    OSInputMouseButton(OSMouseButton::Left, false, 2, 50, 50, 0);
    OSInputMouseButton(OSMouseButton::Right, true, 2, 250, 50, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(plain, OSM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(SeenFor(plain, OSM_LBUTTONDBLCLK).empty());
    EXPECT_EQ(SeenFor(clicks, OSM_RBUTTONDBLCLK).size(), 1u);
    // Releases the right button again, so that it is not left held after the test.
    OSInputMouseButton(OSMouseButton::Right, false, 2, 250, 50, 0);
}

TEST_F(WindowInput, KeysGoToTheFocusThenTheActiveWindow)
{
    ChildThread stage(frame, OSRect{0, 0, 640, 480});
    // No focus has been set yet, so the key lands in the frame, the active window.
    OSInputKey('A', true, false, 30, 0);
    OSInputKey('A', false, false, 30, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_KEYDOWN).size(), 1u);

    OSSetFocus(stage.Child());
    // Read without a wait although the window belongs to another thread: the focus message has
    // been handled there by the time OSSetFocus returns.
    EXPECT_EQ(SeenFor(stage.Child(), OSM_SETFOCUS).size(), 1u);
    EXPECT_EQ(OSGetFocus(), stage.Child());
    // Key and text are separate inputs: the first gives OSM_KEYDOWN, the second OSM_CHAR.
    OSInputKey(OS_VK_RETURN, true, false, 28, 0);
    OSInputText("\r", 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_CHAR));
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_KEYDOWN));
    const Seen key = SeenFor(stage.Child(), OSM_KEYDOWN)[0];
    EXPECT_EQ(key.wparam, OS_VK_RETURN);
    // Bits 16 to 23 of lparam carry the scan code, the 28 passed to OSInputKey.
    EXPECT_EQ((key.lparam >> 16) & 0xFF, 28);
    EXPECT_EQ(SeenFor(stage.Child(), OSM_CHAR)[0].wparam, static_cast<uint64_t>('\r'));
    // A negative state means the key is down.
    EXPECT_LT(OSGetKeyState(OS_VK_RETURN), 0);
    OSInputKey(OS_VK_RETURN, false, false, 28, 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_KEYUP));
    EXPECT_GE(OSGetKeyState(OS_VK_RETURN), 0);
    EXPECT_FALSE(OSInputIsKeyDown(OS_VK_RETURN));
    OSSetFocus(nullptr);
    EXPECT_EQ(SeenFor(stage.Child(), OSM_KILLFOCUS).size(), 1u);
}

} // namespace
