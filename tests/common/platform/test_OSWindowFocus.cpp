/*
 * Checks where mouse input goes while a window holds the capture or is tracked for the pointer
 * leaving it. Messages for the test's own windows show up after a pump, whereas those for a
 * ChildThread window are handled on its thread and are awaited with WaitSeen.
 */
#include <gtest/gtest.h>

#include "WindowLayerTest.h"
#include "platform/OSInput.h"

namespace {

using namespace windowlayertest;

using WindowFocus = WindowLayer;

TEST_F(WindowFocus, CaptureTakesMouseInputOutsideTheWindow)
{
    ChildThread stage(frame, OSRect{100, 100, 300, 200});
    OSSetCapture(stage.Child());
    OSInputMouseButton(OSMouseButton::Left, true, 1, 20, 30, 0);
    ASSERT_TRUE(WaitSeen(stage.Child(), OSM_LBUTTONDOWN));
    const Seen s = SeenFor(stage.Child(), OSM_LBUTTONDOWN)[0];
    // Client coordinates go negative outside the window: 20 - 100 = -80 and 30 - 100 = -70.
    EXPECT_EQ(OSPointParamX(s.lparam), -80);
    EXPECT_EQ(OSPointParamY(s.lparam), -70);
    EXPECT_EQ(s.wparam & OS_MK_LBUTTON, OS_MK_LBUTTON);
    OSReleaseCapture();
    EXPECT_EQ(OSGetCapture(), nullptr);
    OSInputMouseButton(OSMouseButton::Left, false, 1, 20, 30, 0);
    harness.PumpMessages();
    EXPECT_EQ(SeenFor(frame, OSM_LBUTTONUP).size(), 1u);
}

TEST_F(WindowFocus, MouseLeaveComesOnceWhenThePointerLeaves)
{
    OSWindowHandle child =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{100, 100, 200, 200}, frame, nullptr);
    OSInputMouseMove(150, 150, 0);
    // One request gives one leave message: the second move outside, to 20,20, adds none.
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

} // namespace
