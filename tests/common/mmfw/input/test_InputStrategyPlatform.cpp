// The lockstep strategy over the headless window layer: key state, message
// times and the character of a translated key come from the real queue.
#include <gtest/gtest.h>

#include "foundation/al/ALTime.h"
#include "mmfw/input/MMInputStrategy.h"
#include "platform/OSInput.h"
#include "platform/OSKeyboard.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSWindow.h"
#include "support/mmfw/MMTestStage.h"
#include "support/platform/HeadlessHarness.h"

namespace {

// Hands everything to the default procedure: the tests call the strategy themselves with the
// messages they take, so the window must not act on them.
int64_t PlainProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    return OSDefWindowProc(window, message, wparam, lparam);
}

class StrategyOnTheLayer : public ::testing::Test {
protected:
    // The frame is a popup at (0, 0), so positions inside it are also the screen positions the
    // pointer tests inject.
    void SetUp() override
    {
        OSWindowClassInfo info;
        info.name = "StrategyTestClass";
        info.windowProc = &PlainProc;
        OSRegisterWindowClass(info);
        frame = OSCreateWindow("StrategyTestClass", OS_WS_POPUP | OS_WS_VISIBLE, 0, OSRect{0, 0, 640, 480}, nullptr,
                               nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // A frame that failed to be created, or that a test has already destroyed, is not
        // destroyed here.
        if (OSIsWindow(frame))
            OSDestroyWindow(frame);
        // Drains what the test left in the queue, such as the key releases injected at its end.
        harness.PumpMessages();
    }

    // Takes the frame's next keyboard message off the queue.
    bool TakeKey(OSMessage& m)
    {
        // Limiting the peek to this window and the keyboard range keeps other messages from
        // upsetting the order the tests assert. With no key message waiting the result is false.
        OSMessageFilter filter;
        filter.window = frame;
        filter.first = OSM_KEYFIRST;
        filter.last = OSM_KEYLAST;
        return OSPeekMessage(m, OSPeekMode::Remove, filter);
    }
    bool Handle(const OSMessage& m) { return strategy.HandleMessage(frame, m.id, m.wparam, m.lparam); }

    // The harness is declared first, so it is set up before the window, stage and strategy and
    // goes after them. The strategy points at the stage and must follow it.
    HeadlessHarness harness;
    OSWindowHandle frame = nullptr;
    MMTestStage stage;
    MMLockstepInputStrategy strategy{&stage};
};

TEST_F(StrategyOnTheLayer, PlainTabDropsItsTabAndShiftTabKeepsIt)
{
    // Press, character and release are queued before anything is handled, so handling the press
    // can reach the character behind it.
    OSInputKey(OS_VK_TAB, true, false, 15, 0);
    OSInputText("\t", 0);
    OSInputKey(OS_VK_TAB, false, false, 15, 0);
    OSMessage m;
    ASSERT_TRUE(TakeKey(m));
    ASSERT_EQ(m.id, OSM_KEYDOWN);
    EXPECT_TRUE(Handle(m));
    ASSERT_EQ(stage.keyEvents.size(), 1u);
    EXPECT_EQ(stage.keyEvents[0].code, 3);
    // The event carries the message's own time, converted, and not the moment it was handled.
    EXPECT_EQ(stage.keyEvents[0].time, ALConvertSystemTime(m.time));
    ASSERT_TRUE(TakeKey(m));
    EXPECT_EQ(m.id, OSM_KEYUP); // the tab character is gone

    OSInputKey(OS_VK_SHIFT, true, false, 42, 0);
    OSInputKey(OS_VK_TAB, true, false, 15, 0);
    OSInputText("\t", 0);
    ASSERT_TRUE(TakeKey(m)); // shift: the key state follows the taken messages
    EXPECT_FALSE(Handle(m));
    ASSERT_TRUE(TakeKey(m));
    EXPECT_TRUE(Handle(m));
    ASSERT_TRUE(TakeKey(m));
    ASSERT_EQ(m.id, OSM_CHAR);
    EXPECT_TRUE(Handle(m));
    // Plain Tab gave one event; Shift+Tab gave two, its code and then its character with code 0.
    // Shift alone gave none.
    ASSERT_EQ(stage.keyEvents.size(), 3u);
    EXPECT_EQ(stage.keyEvents[1].code, 4);
    EXPECT_EQ(stage.keyEvents[2].code, 0);
    EXPECT_EQ(stage.keyEvents[2].character, '\t');
    OSInputKey(OS_VK_TAB, false, false, 15, 0);
    OSInputKey(OS_VK_SHIFT, false, false, 42, 0);
}

TEST_F(StrategyOnTheLayer, AKeyThatMadeNoCharacterLeavesTheNextKeysCharacter)
{
    // Backspace's character is dropped, but Delete makes none: the letter
    // typed after it must survive.
    OSInputKey(OS_VK_DELETE, true, false, 83, 0);
    OSInputKey('A', true, false, 30, 0);
    OSInputText("a", 0);
    OSMessage m;
    ASSERT_TRUE(TakeKey(m));
    EXPECT_TRUE(Handle(m)); // code 1, no character dropped
    ASSERT_TRUE(TakeKey(m));
    EXPECT_FALSE(Handle(m)); // 'A' has no row
    ASSERT_TRUE(TakeKey(m));
    ASSERT_EQ(m.id, OSM_CHAR);
    EXPECT_TRUE(Handle(m));
    ASSERT_EQ(stage.keyEvents.size(), 2u);
    EXPECT_EQ(stage.keyEvents[0].code, 1);
    EXPECT_EQ(stage.keyEvents[1].character, 'a');
    OSInputKey(OS_VK_DELETE, false, false, 83, 0);
    OSInputKey('A', false, false, 30, 0);
}

TEST_F(StrategyOnTheLayer, SyncMousePositionTakesThePointerOverTheStageControl)
{
    // The pointer at (150, 90) less the control's origin (100, 50) gives the event position (50,
    // 40) expected below.
    OSWindowHandle control = OSCreateWindow("StrategyTestClass", OS_WS_CHILD | OS_WS_VISIBLE, 0,
                                            OSRect{100, 50, 300, 250}, frame, nullptr);
    ASSERT_NE(control, nullptr);
    stage.stageControl = control;

    OSInputMouseMove(20, 20, 0); // over the frame only
    strategy.SyncMousePosition();
    EXPECT_FALSE(strategy.IsMouseInside());

    OSInputMouseMove(150, 90, 0);
    strategy.SyncMousePosition();
    EXPECT_TRUE(strategy.IsMouseInside());
    EXPECT_EQ(strategy.GetLastMouseEvent().x, 50);
    EXPECT_EQ(strategy.GetLastMouseEvent().y, 40);
    EXPECT_EQ(strategy.GetLastMouseEvent().flags, 0u);
    OSDestroyWindow(control);
}

} // namespace
