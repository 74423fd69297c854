/*
 * Drives the input strategy with window messages and checks the events it pushes to a test stage
 * and the stage times at which it asks for runs. The first group replaces the clocks, key state,
 * character removal and pointer lookup with fixed values, so translation, flags, pausing and idle
 * repeats can be checked alone. The last group uses the real strategy over the headless window
 * layer, where injected input passes through the queue and is taken out one message at a time.
 * Stage time here is system time less 1000.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/al/ALTime.h"
#include "mmfw/input/MMInputStrategy.h"
#include "platform/OSInput.h"
#include "platform/OSKeyboard.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSWindow.h"
#include "platform/OSWindowMessages.h"
#include "support/mmfw/MMTestStage.h"
#include "support/platform/HeadlessHarness.h"

namespace {

// The strategy with the platform reads replaced.
class TestStrategy : public MMLockstepInputStrategy {
public:
    using MMLockstepInputStrategy::MMLockstepInputStrategy;

    // The two clocks differ so that a test can tell which one was read: message events carry 5000,
    // idle repeats 6000.
    int32_t messageTime = 5000;
    int32_t clockTime = 6000;
    std::set<uint32_t> keysDown;
    std::vector<uint32_t> removedFor;
    bool pointerInside = false;
    UUPointBase pointer;

protected:
    int32_t GetMessageClockTime() const override { return messageTime; }
    int32_t GetClockTime() const override { return clockTime; }
    bool IsKeyDown(uint32_t key) const override { return keysDown.count(key) != 0; }
    // Removes nothing and claims success; the recorded keys show for which presses the strategy
    // asked.
    bool RemoveCharOfKey(OSWindowHandle, uint32_t key, int64_t) override
    {
        removedFor.push_back(key);
        return true;
    }
    // The point is written even when the pointer is outside, so the result alone says whether it
    // counts.
    bool GetPointerInStageControl(UUPointBase& point) const override
    {
        point = pointer;
        return pointerInside;
    }
};

class InputStrategyTest : public ::testing::Test {
protected:
    bool Key(uint32_t key, bool shift = false, bool ctrl = false)
    {
        // Modifiers are set afresh for each press, so Shift from one call does not leak into the
        // next.
        strategy.keysDown.clear();
        if (shift)
            strategy.keysDown.insert(OS_VK_SHIFT);
        if (ctrl)
            strategy.keysDown.insert(OS_VK_CONTROL);
        return strategy.HandleMessage(nullptr, OSM_KEYDOWN, key, 1);
    }

    MMTestStage stage;
    TestStrategy strategy{&stage};
};

TEST_F(InputStrategyTest, TranslatedKeysDropOnlyTheCharacterTheirRowSays)
{
    EXPECT_TRUE(Key(OS_VK_TAB));
    EXPECT_TRUE(Key(OS_VK_TAB, true));
    EXPECT_TRUE(Key(OS_VK_HOME, false, true));
    EXPECT_TRUE(Key(OS_VK_HOME, true, true));
    ASSERT_EQ(stage.keyEvents.size(), 4u);
    // The same key gives different codes by modifier: Tab 3 and Shift+Tab 4, Ctrl+Home 16 and
    // Ctrl+Shift+Home 28.
    EXPECT_EQ(stage.keyEvents[0].code, 3);
    EXPECT_EQ(stage.keyEvents[1].code, 4);
    EXPECT_EQ(stage.keyEvents[2].code, 16);
    EXPECT_EQ(stage.keyEvents[3].code, 28);
    EXPECT_EQ(stage.keyEvents[0].time, 5000);
    // Plain Tab drops its tab character; Shift+Tab keeps it.
    EXPECT_EQ(strategy.removedFor, (std::vector<uint32_t>{OS_VK_TAB}));
}

TEST_F(InputStrategyTest, KeysWithoutARowAreLeftUnhandled)
{
    EXPECT_FALSE(Key('A'));
    // Holding both modifiers does not give a key a row.
    EXPECT_FALSE(Key(OS_VK_F1, true, true));
    EXPECT_TRUE(stage.keyEvents.empty());
    EXPECT_TRUE(stage.queued.empty());

    // Their character arrives as a character event.
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_CHAR, 'a', 1));
    // A two-byte character is split: of 0xA481 the low byte 0x81 becomes the character and the
    // high byte 0xA4 the second byte.
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_IME_CHAR, 0xA481, 1));
    ASSERT_EQ(stage.keyEvents.size(), 2u);
    EXPECT_EQ(stage.keyEvents[0].code, 0);
    EXPECT_EQ(stage.keyEvents[0].character, 'a');
    EXPECT_EQ(stage.keyEvents[0].secondByte, 0);
    EXPECT_EQ(stage.keyEvents[1].character, 0x81);
    EXPECT_EQ(stage.keyEvents[1].secondByte, 0xA4);
    EXPECT_FALSE(strategy.HandleMessage(nullptr, OSM_KEYUP, 'A', 1));
}

TEST(MouseFlags, MessagesAndKeyStates)
{
    MMTestStage stage;
    MMLockstepInputStrategy strategy(&stage);
    struct Case {
        uint32_t message;
        uint64_t wparam;
        uint32_t flags;
    };
    // The expected values are sums of bits: 0x01 a button is held, 0x02 went down, 0x04 went up,
    // 0x10 right button, 0x20 Shift, 0x40 Control, 0x80 double click. A right double click with
    // Shift is 0x80 + 0x20 + 0x10 + 0x03 = 0xB3. The middle button has no bit of its own, so its
    // press with Control is 0x40 + 0x03 = 0x43.
    const Case cases[] = {
        {OSM_MOUSEMOVE, 0, 0},
        {OSM_MOUSEMOVE, OS_MK_LBUTTON, 0x01},
        {OSM_LBUTTONDOWN, OS_MK_LBUTTON, 0x03},
        {OSM_LBUTTONUP, 0, 0x04},
        {OSM_LBUTTONDBLCLK, OS_MK_LBUTTON, 0x83},
        {OSM_RBUTTONDOWN, OS_MK_RBUTTON, 0x13},
        {OSM_RBUTTONDBLCLK, OS_MK_RBUTTON | OS_MK_SHIFT, 0xB3},
        {OSM_MBUTTONDOWN, OS_MK_MBUTTON | OS_MK_CONTROL, 0x43},
        {OSM_MBUTTONUP, OS_MK_SHIFT | OS_MK_CONTROL, 0x64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strategy.GetMouseFlags(c.message, c.wparam), c.flags) << std::hex << c.message;
}

TEST_F(InputStrategyTest, MouseMessagesBecomeEventsWithSignedCoordinates)
{
    // A negative coordinate occurs when the pointer is left of the window; it must come back as -5
    // and not as a large positive number.
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_LBUTTONDOWN, OS_MK_LBUTTON, OSMakePointParam(-5, 300)));
    ASSERT_EQ(stage.mouseEvents.size(), 1u);
    EXPECT_EQ(stage.mouseEvents[0].x, -5);
    EXPECT_EQ(stage.mouseEvents[0].y, 300);
    EXPECT_EQ(stage.mouseEvents[0].flags, 0x03u);
    EXPECT_EQ(stage.mouseEvents[0].time, 5000);
    EXPECT_TRUE(strategy.IsMouseInside());
    // The event keeps system time 5000, while the run is asked for at stage time 4000.
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4000}));
    EXPECT_TRUE(stage.queuedRun);
    EXPECT_FALSE(strategy.HandleMessage(nullptr, OSM_PAINT, 0, 0));
}

TEST_F(InputStrategyTest, QueuedTimeIsNeverBehindTheTaskManager)
{
    // With the task manager at 4500, the move at stage time 4000 is raised to 4500, and the later
    // one at 5000 passes unchanged.
    stage.taskManager.RunUntil(4500);
    strategy.messageTime = 5000; // stage time 4000
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    strategy.messageTime = 6000; // stage time 5000
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4500, 5000}));
    // System time 1000 is stage time 0, which is raised as well.
    EXPECT_EQ(strategy.GetEventStageTime(1000), 4500);
}

TEST_F(InputStrategyTest, NothingIsPushedWhilePausedOrStartingButItIsHandled)
{
    // Paused input is dropped, not saved for later, yet the messages still report true so the
    // caller treats them as handled.
    stage.paused = true;
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0));
    EXPECT_TRUE(Key(OS_VK_TAB));
    strategy.OnMouseLeave(7000);
    strategy.HandleHotKey(3, 7000);
    strategy.Idle();
    stage.paused = false;
    // A nonzero frame state blocks input just as the pause did.
    stage.frameState = 1;
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_CHAR, 'x', 1));
    strategy.HandleUserMessage(1, 2, 7000);
    strategy.Idle();
    EXPECT_TRUE(stage.log.empty());
    EXPECT_TRUE(stage.queued.empty());
}

TEST_F(InputStrategyTest, HotKeysUserMessagesAndLeavesArePushedWithTheirTimes)
{
    // The move puts the mouse inside first, so the leave has a state to change.
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    strategy.OnMouseLeave(7000);
    EXPECT_FALSE(strategy.IsMouseInside());
    strategy.HandleHotKey(12, 7100);
    strategy.HandleUserMessage(9, 0, 7200);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"mouse", "leave 7000", "hot 12 7100", "user 9 7200"}));
    // The first run comes from the message clock, 5000 less 1000; the others come from the times
    // passed in, 7000 to 7200.
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4000, 6000, 6100, 6200}));
}

TEST_F(InputStrategyTest, IdleRepeatsTheLastMouseEventWithOnlyItsStateBits)
{
    // A double click sets both lasting state and one-time bits, so the repeat below shows which of
    // them survive.
    strategy.HandleMessage(nullptr, OSM_LBUTTONDBLCLK, OS_MK_LBUTTON | OS_MK_SHIFT | OS_MK_RBUTTON,
                           OSMakePointParam(40, 50));
    stage.hasQueued = true; // a run is queued: idle waits
    strategy.Idle();
    EXPECT_EQ(stage.mouseEvents.size(), 1u);

    stage.hasQueued = false;
    strategy.Idle();
    ASSERT_EQ(stage.mouseEvents.size(), 2u);
    const MMMouseEvent& repeat = stage.mouseEvents[1];
    EXPECT_EQ(repeat.x, 40);
    EXPECT_EQ(repeat.y, 50);
    EXPECT_EQ(repeat.time, 6000);
    // Held buttons and Shift are state and are repeated. The went-down and double-click bits mark
    // a moment; repeated, they would report a new press at each idle.
    EXPECT_EQ(repeat.flags, uint32_t{kMMMouseButtonDown | kMMMouseRightButton | kMMMouseShift});
    EXPECT_EQ(repeat.flags & (kMMMouseWentDown | kMMMouseWentUp | kMMMouseDoubleClick), 0u);
    EXPECT_EQ(stage.queued.back(), 5000);

    // With the mouse outside, idle pushes leaves.
    strategy.OnMouseLeave(6100);
    // Cleared again, because a queued run would make idle wait and push nothing.
    stage.hasQueued = false;
    strategy.Idle();
    EXPECT_EQ(stage.log.back(), "leave 6000");
}

TEST_F(InputStrategyTest, SyncMousePositionStartsIdleRepeatsAtThePointer)
{
    strategy.SyncMousePosition(); // pointer elsewhere: nothing
    EXPECT_FALSE(strategy.IsMouseInside());
    strategy.pointerInside = true;
    strategy.pointer = {123, 45};
    strategy.SyncMousePosition();
    EXPECT_TRUE(strategy.IsMouseInside());
    // The sync itself pushed no event: the single one counted below comes from this idle call, at
    // the stored position and with no buttons.
    strategy.Idle();
    ASSERT_EQ(stage.mouseEvents.size(), 1u);
    EXPECT_EQ(stage.mouseEvents[0].x, 123);
    EXPECT_EQ(stage.mouseEvents[0].y, 45);
    EXPECT_EQ(stage.mouseEvents[0].flags, 0u);
}

// The lockstep strategy over the headless window layer: key state, message
// times and the character of a translated key come from the real queue.

int64_t PlainProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // No message is treated specially, so what the strategy sees comes from the tests' own calls.
    return OSDefWindowProc(window, message, wparam, lparam);
}

class StrategyOnTheLayer : public ::testing::Test {
protected:
    // Runs before each test, so every one has its own visible frame at the screen origin.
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
        // The frame is null if its creation failed, hence the check before destroying it.
        if (OSIsWindow(frame))
            OSDestroyWindow(frame);
        // Messages still waiting, such as the last key releases, are taken out here.
        harness.PumpMessages();
    }

    // Takes the frame's next keyboard message off the queue.
    bool TakeKey(OSMessage& m)
    {
        // Only key messages of the frame are taken, in queue order; mouse and paint messages stay
        // behind.
        OSMessageFilter filter;
        filter.window = frame;
        filter.first = OSM_KEYFIRST;
        filter.last = OSM_KEYLAST;
        return OSPeekMessage(m, OSPeekMode::Remove, filter);
    }
    // Calls the strategy directly with the message's fields, without dispatching to the window
    // procedure.
    bool Handle(const OSMessage& m) { return strategy.HandleMessage(frame, m.id, m.wparam, m.lparam); }

    // Members go in reverse order, so the strategy is destroyed before the stage it points to, and
    // the harness last.
    HeadlessHarness harness;
    OSWindowHandle frame = nullptr;
    MMTestStage stage;
    MMLockstepInputStrategy strategy{&stage};
};

TEST_F(StrategyOnTheLayer, PlainTabDropsItsTabAndShiftTabKeepsIt)
{
    OSInputKey(OS_VK_TAB, true, false, 15, 0);
    // The character is already queued when the press is handled, which is what lets the strategy
    // remove it.
    OSInputText("\t", 0);
    OSInputKey(OS_VK_TAB, false, false, 15, 0);
    OSMessage m;
    ASSERT_TRUE(TakeKey(m));
    ASSERT_EQ(m.id, OSM_KEYDOWN);
    EXPECT_TRUE(Handle(m));
    ASSERT_EQ(stage.keyEvents.size(), 1u);
    EXPECT_EQ(stage.keyEvents[0].code, 3);
    // Compares with the time stamped on the message itself, so a delay before handling does not
    // shift the event.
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
    // The counts add up as one event for plain Tab, none for Shift, and two for Shift+Tab: code 4,
    // then the kept character.
    ASSERT_EQ(stage.keyEvents.size(), 3u);
    EXPECT_EQ(stage.keyEvents[1].code, 4);
    EXPECT_EQ(stage.keyEvents[2].code, 0);
    EXPECT_EQ(stage.keyEvents[2].character, '\t');
    // Releases both keys so that neither stays down in the layer's key state.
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
    // Delete and the letter's character make the two events; the press of 'A' adds none, as it was
    // left unhandled.
    ASSERT_EQ(stage.keyEvents.size(), 2u);
    EXPECT_EQ(stage.keyEvents[0].code, 1);
    EXPECT_EQ(stage.keyEvents[1].character, 'a');
    OSInputKey(OS_VK_DELETE, false, false, 83, 0);
    OSInputKey('A', false, false, 30, 0);
}

TEST_F(StrategyOnTheLayer, SyncMousePositionTakesThePointerOverTheStageControl)
{
    // The control is a child placed at (100, 50) in the frame, and positions are reported relative
    // to it.
    OSWindowHandle control = OSCreateWindow("StrategyTestClass", OS_WS_CHILD | OS_WS_VISIBLE, 0,
                                            OSRect{100, 50, 300, 250}, frame, nullptr);
    ASSERT_NE(control, nullptr);
    stage.stageControl = control;

    OSInputMouseMove(20, 20, 0); // over the frame only
    strategy.SyncMousePosition();
    EXPECT_FALSE(strategy.IsMouseInside());

    // Inside the control: 150 - 100 = 50 and 90 - 50 = 40. The earlier point (20, 20) lies outside
    // it and left the strategy unchanged.
    OSInputMouseMove(150, 90, 0);
    strategy.SyncMousePosition();
    EXPECT_TRUE(strategy.IsMouseInside());
    EXPECT_EQ(strategy.GetLastMouseEvent().x, 50);
    EXPECT_EQ(strategy.GetLastMouseEvent().y, 40);
    EXPECT_EQ(strategy.GetLastMouseEvent().flags, 0u);
    OSDestroyWindow(control);
}

} // namespace
