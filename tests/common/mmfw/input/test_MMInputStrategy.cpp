#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mmfw/input/MMAttachedData.h"
#include "mmfw/input/MMInputStrategy.h"
#include "mmfw/input/MMKeyTable.h"
#include "platform/OSKeyboard.h"
#include "platform/OSWindowMessages.h"
#include "support/mmfw/MMTestStage.h"

namespace {

// The strategy with the platform reads replaced.
class TestStrategy : public MMLockstepInputStrategy {
public:
    using MMLockstepInputStrategy::MMLockstepInputStrategy;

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
    bool RemoveCharOfKey(OSWindowHandle, uint32_t key, int64_t) override
    {
        removedFor.push_back(key);
        return true;
    }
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

TEST(KeyTable, EveryRowOfTheTable)
{
    struct Case {
        uint32_t key;
        bool shift;
        bool ctrl;
        int32_t code; // 0: no row
    };
    const Case cases[] = {
        {OS_VK_DELETE, false, false, 1},  {OS_VK_BACK, false, false, 2},   {OS_VK_TAB, false, false, 3},
        {OS_VK_TAB, true, false, 4},      {OS_VK_ESCAPE, false, false, 5}, {OS_VK_RETURN, false, false, 6},
        {OS_VK_RETURN, false, true, 7},   {OS_VK_HELP, false, false, 8},   {OS_VK_INSERT, false, false, 9},
        {OS_VK_LEFT, false, false, 10},   {OS_VK_RIGHT, false, false, 11}, {OS_VK_UP, false, false, 12},
        {OS_VK_DOWN, false, false, 13},   {OS_VK_HOME, false, false, 14},  {OS_VK_END, false, false, 15},
        {OS_VK_HOME, false, true, 16},    {OS_VK_END, false, true, 17},    {OS_VK_LEFT, false, true, 18},
        {OS_VK_RIGHT, false, true, 19},   {OS_VK_PRIOR, false, false, 20}, {OS_VK_NEXT, false, false, 21},
        {OS_VK_LEFT, true, false, 22},    {OS_VK_RIGHT, true, false, 23},  {OS_VK_UP, true, false, 24},
        {OS_VK_DOWN, true, false, 25},    {OS_VK_HOME, true, false, 26},   {OS_VK_END, true, false, 27},
        {OS_VK_HOME, true, true, 28},     {OS_VK_END, true, true, 29},     {OS_VK_LEFT, true, true, 30},
        {OS_VK_RIGHT, true, true, 31},    {OS_VK_PRIOR, true, false, 32},  {OS_VK_NEXT, true, false, 33},
        {OS_VK_F1, false, false, 38},     {OS_VK_F1 + 5, false, false, 43}, {OS_VK_F12, false, false, 49},
        // Exact matches only.
        {OS_VK_F1, true, true, 0},        {OS_VK_F1, true, false, 0},      {OS_VK_DELETE, true, false, 0},
        {OS_VK_UP, false, true, 0},       {OS_VK_TAB, false, true, 0},     {OS_VK_BACK, true, false, 0},
        {'A', false, false, 0},           {'7', false, false, 0},          {OS_VK_SPACE, false, false, 0},
    };
    for (const Case& c : cases) {
        const MMKeyTableRow* row = MMFindKeyRow(c.key, c.shift, c.ctrl);
        if (c.code == 0) {
            EXPECT_EQ(row, nullptr) << "key " << c.key << " shift " << c.shift << " ctrl " << c.ctrl;
        } else {
            ASSERT_NE(row, nullptr) << "key " << c.key;
            EXPECT_EQ(row->code, c.code) << "key " << c.key;
        }
    }
    // Codes 34 to 37 are never produced; each code appears once.
    std::set<int32_t> codes;
    for (const MMKeyTableRow& row : kMMKeyTable) {
        EXPECT_TRUE(row.code < 34 || row.code > 37);
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        // Only Backspace, Tab, Escape and Return without modifiers drop the
        // character they make.
        const bool drops = row.code == 2 || row.code == 3 || row.code == 5 || row.code == 6;
        EXPECT_EQ((row.modifiers & kMMKeyDropChar) != 0, drops) << "code " << row.code;
        if (drops) {
            EXPECT_EQ(row.modifiers, kMMKeyDropChar) << "code " << row.code;
        }
    }
    // Every function key, without modifiers only.
    for (uint32_t f = 0; f < 12; ++f) {
        const MMKeyTableRow* row = MMFindKeyRow(OS_VK_F1 + f, false, false);
        ASSERT_NE(row, nullptr) << "F" << f + 1;
        EXPECT_EQ(row->code, static_cast<int32_t>(38 + f));
        EXPECT_EQ(MMFindKeyRow(OS_VK_F1 + f, false, true), nullptr);
    }
}

TEST_F(InputStrategyTest, TranslatedKeysDropOnlyTheCharacterTheirRowSays)
{
    EXPECT_TRUE(Key(OS_VK_TAB));
    EXPECT_TRUE(Key(OS_VK_TAB, true));
    EXPECT_TRUE(Key(OS_VK_HOME, false, true));
    EXPECT_TRUE(Key(OS_VK_HOME, true, true));
    ASSERT_EQ(stage.keyEvents.size(), 4u);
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
    EXPECT_FALSE(Key(OS_VK_F1, true, true));
    EXPECT_TRUE(stage.keyEvents.empty());
    EXPECT_TRUE(stage.queued.empty());

    // Their character arrives as a character event.
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_CHAR, 'a', 1));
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
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_LBUTTONDOWN, OS_MK_LBUTTON, OSMakePointParam(-5, 300)));
    ASSERT_EQ(stage.mouseEvents.size(), 1u);
    EXPECT_EQ(stage.mouseEvents[0].x, -5);
    EXPECT_EQ(stage.mouseEvents[0].y, 300);
    EXPECT_EQ(stage.mouseEvents[0].flags, 0x03u);
    EXPECT_EQ(stage.mouseEvents[0].time, 5000);
    EXPECT_TRUE(strategy.IsMouseInside());
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4000}));
    EXPECT_TRUE(stage.queuedRun);
    EXPECT_FALSE(strategy.HandleMessage(nullptr, OSM_PAINT, 0, 0));
}

TEST_F(InputStrategyTest, QueuedTimeIsNeverBehindTheTaskManager)
{
    stage.taskManager.RunUntil(4500);
    strategy.messageTime = 5000; // stage time 4000
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    strategy.messageTime = 6000; // stage time 5000
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4500, 5000}));
    EXPECT_EQ(strategy.GetEventStageTime(1000), 4500);
}

TEST_F(InputStrategyTest, NothingIsPushedWhilePausedOrStartingButItIsHandled)
{
    stage.paused = true;
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0));
    EXPECT_TRUE(Key(OS_VK_TAB));
    strategy.OnMouseLeave(7000);
    strategy.HandleHotKey(3, 7000);
    strategy.Idle();
    stage.paused = false;
    stage.frameState = 1;
    EXPECT_TRUE(strategy.HandleMessage(nullptr, OSM_CHAR, 'x', 1));
    strategy.HandleUserMessage(1, 2, 7000);
    strategy.Idle();
    EXPECT_TRUE(stage.log.empty());
    EXPECT_TRUE(stage.queued.empty());
}

TEST_F(InputStrategyTest, HotKeysUserMessagesAndLeavesArePushedWithTheirTimes)
{
    strategy.HandleMessage(nullptr, OSM_MOUSEMOVE, 0, 0);
    strategy.OnMouseLeave(7000);
    EXPECT_FALSE(strategy.IsMouseInside());
    strategy.HandleHotKey(12, 7100);
    strategy.HandleUserMessage(9, 0, 7200);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"mouse", "leave 7000", "hot 12 7100", "user 9 7200"}));
    EXPECT_EQ(stage.queued, (std::vector<int32_t>{4000, 6000, 6100, 6200}));
}

TEST_F(InputStrategyTest, IdleRepeatsTheLastMouseEventWithOnlyItsStateBits)
{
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
    EXPECT_EQ(repeat.flags, uint32_t{kMMMouseButtonDown | kMMMouseRightButton | kMMMouseShift});
    EXPECT_EQ(repeat.flags & (kMMMouseWentDown | kMMMouseWentUp | kMMMouseDoubleClick), 0u);
    EXPECT_EQ(stage.queued.back(), 5000);

    // With the mouse outside, idle pushes leaves.
    strategy.OnMouseLeave(6100);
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
    strategy.Idle();
    ASSERT_EQ(stage.mouseEvents.size(), 1u);
    EXPECT_EQ(stage.mouseEvents[0].x, 123);
    EXPECT_EQ(stage.mouseEvents[0].y, 45);
    EXPECT_EQ(stage.mouseEvents[0].flags, 0u);
}

TEST(AttachedData, ByteAtTime)
{
    const uint8_t bytes[] = {7, 0xFF, 3};
    MMAttachedData data;
    ASSERT_TRUE(data.Assign(bytes, 3));
    EXPECT_EQ(data.GetByteAtTime(0), 7);
    EXPECT_EQ(data.GetByteAtTime(-39), 7); // truncates towards zero
    EXPECT_EQ(data.GetByteAtTime(-40), 0);
    EXPECT_EQ(data.GetByteAtTime(39), 7);
    EXPECT_EQ(data.GetByteAtTime(40), -1); // 0xFF is signed
    EXPECT_EQ(data.GetByteAtTime(119), 3);
    EXPECT_EQ(data.GetByteAtTime(40 * 3), 0);
    EXPECT_EQ(data.GetByteAtTime(INT32_MIN), 0);
    EXPECT_EQ(data.GetByteAtTime(INT32_MAX), 0);
    EXPECT_EQ(data.GetUnit(), 1);
}

TEST(AttachedData, CopiesOwnTheirBytesAndBadSizesLeaveNone)
{
    const uint8_t bytes[] = {1, 2};
    MMAttachedData data;
    ASSERT_TRUE(data.Assign(bytes, 2));
    MMAttachedData copy(data);
    ASSERT_NE(copy.GetBytes(), data.GetBytes());
    EXPECT_EQ(copy.GetByteAtTime(40), 2);
    MMAttachedData assigned;
    assigned = copy;
    MMAttachedData& alias = assigned;
    assigned = alias; // self-assignment keeps the bytes
    EXPECT_EQ(assigned.GetByteAtTime(0), 1);

    EXPECT_FALSE(data.Assign(bytes, -1));
    EXPECT_EQ(data.GetSize(), 0);
    EXPECT_EQ(data.GetByteAtTime(0), 0);
    EXPECT_FALSE(data.Assign(nullptr, 4));
    EXPECT_TRUE(data.Assign(nullptr, 0));
    MMAttachedData empty(data);
    EXPECT_EQ(empty.GetBytes(), nullptr);
}

} // namespace
