/*
 * Takes windows through creation, refusal, layout, moving and destruction, and checks what each
 * step sends. A test acts on the fixture's frame or on windows it makes itself, then reads the
 * messages recorded for a handle with SeenFor. Sent messages are in that record when the call
 * returns, while posted ones reach it only after harness.PumpMessages. The record outlives the
 * window, so the messages of a destruction can be counted once the handle is dead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WindowLayerTest.h"

namespace {

using namespace windowlayertest;

TEST_F(WindowLayer, CreationSendsNcCreateThenCreateAndShowsTheFrame)
{
    EXPECT_EQ(SeenFor(frame, OSM_NCCREATE).size(), 1u);
    EXPECT_EQ(SeenFor(frame, OSM_CREATE).size(), 1u);
    EXPECT_TRUE(OSIsWindowVisible(frame));
    EXPECT_TRUE(harness.Backend().IsFrameVisible());
    EXPECT_EQ(OSGetActiveWindow(), frame);
    // A class name that was never registered yields a null handle, even with no parent and an
    // empty rectangle.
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

// Answering 0 to OSM_NCCREATE makes OSCreateWindow give up and return null. Other messages take
// the default path, so the refusal is the one thing that sets this class apart.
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
    // The refused window must leave no trace in the thread's list either: the fixture's frame is
    // still its sole entry.
    EXPECT_EQ(OSGetThreadWindows(OSGetCurrentThreadId()), std::vector<OSWindowHandle>{frame});
}

TEST_F(WindowLayer, CloseDestroysTheWindowInsideItsOwnProcedure)
{
    OSWindowHandle other = OSCreateWindow(kClass, OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr);
    // Posting only queues the close, so the window lives on until the pump dispatches it. The test
    // makes no destroy call of its own: the destruction happens while the window is handling
    // OSM_CLOSE.
    ASSERT_TRUE(OSPostMessage(other, OSM_CLOSE, 0, 0));
    harness.PumpMessages();
    EXPECT_FALSE(OSIsWindow(other));
    EXPECT_EQ(SeenFor(other, OSM_DESTROY).size(), 1u);
    EXPECT_TRUE(OSIsWindow(frame));
}

TEST_F(WindowLayer, ChildGeometryAndThreadWindows)
{
    // A child's rectangle is relative to its parent, so offsets add up on the way down: the
    // grandchild's 10,10 inside a child at 100,50 lands at 110,60 on the screen.
    OSWindowHandle child =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{100, 50, 300, 250}, frame, nullptr);
    OSWindowHandle grandchild =
        OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{10, 10, 20, 20}, child, nullptr);
    OSRect r;
    ASSERT_TRUE(OSGetWindowRect(grandchild, &r));
    EXPECT_EQ(r, (OSRect{110, 60, 120, 70}));
    // The screen point 115,65 less the grandchild's origin 110,60 leaves 5,5 in its client area.
    OSPoint p{115, 65};
    OSScreenToClient(grandchild, &p);
    EXPECT_EQ(p, (OSPoint{5, 5}));
    // Direct children only; the deepest window is OSWindowFromPoint's.
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{115, 65}), child);
    EXPECT_EQ(OSWindowFromPoint(OSPoint{115, 65}), grandchild);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{150, 100}), child);
    // A point inside the parent but over no child gives the parent itself. A point beyond the
    // parent, such as x 700 on a frame 640 wide, gives null.
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{5, 5}), frame);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{700, 5}), nullptr);
    EXPECT_TRUE(OSIsChild(frame, grandchild));
    // A window is listed before its own children, and OSGetThreadWindows below lists top-level
    // windows without their children.
    EXPECT_EQ(OSGetDescendantWindows(frame), (std::vector<OSWindowHandle>{child, grandchild}));
    EXPECT_EQ(OSGetChildWindows(frame), std::vector<OSWindowHandle>{child});
    EXPECT_EQ(OSGetThreadWindows(OSGetCurrentThreadId()), std::vector<OSWindowHandle>{frame});
    // A disabled child is passed over by the search, which falls back to the frame although the
    // point lies inside the child.
    OSEnableWindow(child, false);
    EXPECT_EQ(OSChildWindowFromPoint(frame, OSPoint{115, 65}), frame);
    OSEnableWindow(child, true);
    // Hiding the child also makes the grandchild count as invisible, though the grandchild itself
    // was never hidden. Both point searches then stop at the frame.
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
    // Same place and same size as at creation, so neither message may be sent.
    OSSetWindowPos(child, 0, 0, 100, 100, 0);
    EXPECT_TRUE(SeenFor(child, OSM_MOVE).empty());
    EXPECT_TRUE(SeenFor(child, OSM_SIZE).empty());
    // With OS_SWP_NOSIZE the two zeros for width and height are ignored. The call with
    // OS_SWP_NOMOVE below ignores its position in the same way.
    OSSetWindowPos(child, 5, 6, 0, 0, OS_SWP_NOSIZE);
    EXPECT_EQ(SeenFor(child, OSM_MOVE).size(), 1u);
    EXPECT_TRUE(SeenFor(child, OSM_SIZE).empty());
    OSSetWindowPos(child, 0, 0, 30, 40, OS_SWP_NOMOVE);
    ASSERT_EQ(SeenFor(child, OSM_SIZE).size(), 1u);
    EXPECT_EQ(SeenFor(child, OSM_SIZE)[0].lparam, OSMakePointParam(30, 40));
    OSRect r;
    OSGetWindowRect(child, &r);
    // The position from the first change and the size from the second combine: 5 + 30 = 35 and 6 +
    // 40 = 46.
    EXPECT_EQ(r, (OSRect{5, 6, 35, 46}));
}

TEST_F(WindowLayer, DestroyingAParentLeavesAnotherThreadsChildToItsOwner)
{
    // Held by pointer so that the test can end the child's thread at a chosen moment, between the
    // checks before and after it.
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
    // The recorded thread proves that the owner ran the destruction, not the thread that destroyed
    // the parent.
    EXPECT_EQ(SeenFor(child, OSM_DESTROY)[0].thread != OSGetCurrentThreadId(), true);
}

// More children than any fixed list of windows would hold.
constexpr int kManyChildren = 70;

// The lists hold every window in creation order, and a walk over one may
// destroy the windows it lists.
TEST_F(WindowLayer, ListsOfWindowsHoldEveryOne)
{
    // The frame was made by the fixture before the popups, so it must head the list in creation
    // order.
    std::vector<OSWindowHandle> tops{frame};
    for (int i = 0; i < 300; ++i) {
        tops.push_back(OSCreateWindow(kClass, OS_WS_POPUP, 0, OSRect{0, 0, 10, 10}, nullptr, nullptr));
        ASSERT_NE(tops.back(), nullptr);
    }
    std::vector<OSWindowHandle> children;
    std::vector<OSWindowHandle> descendants;
    for (int i = 0; i < kManyChildren; ++i) {
        // All the children hang under the first popup, and each gets one child of its own. The
        // expected descendants therefore alternate child, grandchild, child, grandchild: 140
        // entries for 70 children.
        children.push_back(OSCreateWindow(kClass, OS_WS_CHILD, 0, OSRect{0, 0, 5, 5}, tops[1], nullptr));
        ASSERT_NE(children.back(), nullptr);
        descendants.push_back(children.back());
        descendants.push_back(OSCreateWindow(kClass, OS_WS_CHILD, 0, OSRect{0, 0, 1, 1}, children.back(), nullptr));
        ASSERT_NE(descendants.back(), nullptr);
    }
    EXPECT_EQ(OSGetThreadWindows(OSGetCurrentThreadId()), tops);
    EXPECT_EQ(OSGetChildWindows(tops[1]), children);
    EXPECT_EQ(OSGetDescendantWindows(tops[1]), descendants);
    // Destroying tops[1] on the way takes its children and grandchildren along, which the loop
    // over descendants confirms.
    for (OSWindowHandle window : OSGetThreadWindows(OSGetCurrentThreadId()))
        EXPECT_TRUE(OSDestroyWindow(window));
    EXPECT_TRUE(OSGetThreadWindows(OSGetCurrentThreadId()).empty());
    for (OSWindowHandle child : descendants)
        EXPECT_FALSE(OSIsWindow(child));
    // Asking for the children of a destroyed window gives an empty list.
    EXPECT_TRUE(OSGetChildWindows(tops[1]).empty());
}

TEST_F(WindowLayer, ShowingAParentInvalidatesEveryVisibleDescendant)
{
    // Made without OS_WS_VISIBLE, so the children below carry the visible style but stay off the
    // screen until the panel is shown.
    OSWindowHandle panel = OSCreateWindow(kClass, OS_WS_CHILD, 0, OSRect{0, 0, 640, 480}, frame, nullptr);
    ASSERT_NE(panel, nullptr);
    std::vector<OSWindowHandle> children;
    for (int i = 0; i < kManyChildren; ++i) {
        OSWindowHandle child =
            OSCreateWindow(kClass, OS_WS_CHILD | OS_WS_VISIBLE, 0, OSRect{i, 0, i + 1, 1}, panel, nullptr);
        ASSERT_NE(child, nullptr);
        // Clears whatever creation left to paint, so that an update area found later can only come
        // from showing the panel.
        OSBeginPaint(child, nullptr);
        children.push_back(child);
    }
    OSShowWindow(panel, true);
    int invalid = 0;
    // A null rectangle asks only whether there is something to paint.
    for (OSWindowHandle child : children)
        invalid += OSGetUpdateRect(child, nullptr) ? 1 : 0;
    EXPECT_EQ(invalid, kManyChildren);
}

} // namespace
