/*
 * Checks how the cursor control keeps the requested cursor apart from the shown one: while busy it
 * shows the wait cursor, and the request takes effect when the last busy section ends. The shown
 * cursor's system handle is passed on to the stage, which counts the calls, while recording
 * cursors log the order of Show and Hide. The remaining tests cover ownership: the map owns what
 * is added to it, and a cursor must outlive the interpreters that use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmfw/input/MMCursor.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "platform/OSCursor.h"
#include "support/mmfw/MMTestStage.h"

namespace {

// Records Show and Hide in a shared log.
class RecordingCursor : public MMCursor {
public:
    // The object's own address stands in as its system handle, so each live cursor has a distinct
    // one and a test can tell which reached the stage.
    RecordingCursor(MMCursorControl* control, std::string name, std::vector<std::string>* log,
                    bool* destroyed = nullptr)
        : MMCursor(control, reinterpret_cast<OSCursor*>(this)), name_(std::move(name)), log_(log),
          destroyed_(destroyed)
    {
    }
    ~RecordingCursor() override
    {
        Detach(); // stack cursors of the tests go without their owner's help
        // The flag belongs to the test and must outlive the cursor, since it is read after the
        // deletion.
        if (destroyed_ != nullptr)
            *destroyed_ = true;
    }
    void Show() override { log_->push_back("show " + name_); }
    void Hide() override { log_->push_back("hide " + name_); }

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool* destroyed_;
};

class CursorTest : public ::testing::Test {
protected:
    CursorTest()
    {
        // The stage's own cursors are replaced by a single recording wait cursor, so busy changes
        // show up in the log too.
        stage.cursors.Clear();
        stage.cursors.Add(kMMCursorWait, UUOwned<MMCursor>(ALMake<RecordingCursor>(&control, "wait", &log)));
    }
    MMCursor* Wait() { return stage.GetCursor(kMMCursorWait); }

    // Declared before the stage, so the log still exists when the stage destroys the wait cursor
    // that points to it. The control is a reference into the stage and has to come after it.
    std::vector<std::string> log;
    MMTestStage stage;
    MMCursorControl& control = stage.cursorControl;
};

TEST_F(CursorTest, WhileBusyARequestIsOnlyRecorded)
{
    RecordingCursor hand(&control, "hand", &log);
    control.BeginBusy();
    EXPECT_EQ(control.GetShownCursor(), Wait());
    control.SetCursor(&hand);
    EXPECT_EQ(control.GetShownCursor(), Wait());
    EXPECT_EQ(control.GetRequestedCursor(), &hand);
    control.EndBusy();
    EXPECT_EQ(control.GetShownCursor(), &hand);
    // The hand appears once, after the wait cursor is hidden: the request made while busy left no
    // trace in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"show wait", "hide wait", "show hand"}));
    EXPECT_EQ(stage.controlCursor, hand.GetSystemCursor());
}

// The busy depth runs 1, 2, 1, 0, and just the steps from 0 to 1 and from 1 to 0 change the
// cursor.
TEST_F(CursorTest, NestedBusyChangesTheCursorOnlyAtTheOutermostPair)
{
    RecordingCursor hand(&control, "hand", &log);
    control.SetCursor(&hand);
    control.BeginBusy();
    control.BeginBusy();
    control.EndBusy();
    EXPECT_EQ(control.GetShownCursor(), Wait());
    control.EndBusy();
    EXPECT_EQ(control.GetShownCursor(), &hand);
    EXPECT_EQ(log, (std::vector<std::string>{"show hand", "hide hand", "show wait", "hide wait", "show hand"}));
}

TEST_F(CursorTest, RequestingTheRequestedCursorDoesNothingEvenWhileBusy)
{
    RecordingCursor hand(&control, "hand", &log);
    control.SetCursor(&hand);
    control.BeginBusy();
    // Taken after BeginBusy, so the count covers the repeated request alone.
    const int32_t calls = stage.controlCursorCalls;
    control.SetCursor(&hand);
    EXPECT_EQ(control.GetShownCursor(), Wait());
    EXPECT_EQ(stage.controlCursorCalls, calls);
}

TEST_F(CursorTest, ShownCursorThatGoesLeavesTheArrowOnTheControl)
{
    auto* hand = ALMake<RecordingCursor>(&control, "hand", &log);
    control.SetCursor(hand);
    ASSERT_EQ(stage.controlCursor, hand->GetSystemCursor());
    // Deleting the cursor has to clear both the shown and the requested pointer, or the control
    // would keep dangling ones.
    UUOwned<MMCursor>::DestroyObject(hand);
    EXPECT_EQ(control.GetShownCursor(), nullptr);
    EXPECT_EQ(control.GetRequestedCursor(), nullptr);
    // The control never keeps the handle of a cursor that has gone.
    EXPECT_EQ(stage.controlCursor, OSGetArrowCursor());
}

TEST_F(CursorTest, WithoutAStageControlNothingIsHandedOn)
{
    // The cursor still becomes the shown one; only the hand-over of its handle is skipped.
    stage.hasControl = false;
    RecordingCursor hand(&control, "hand", &log);
    control.SetCursor(&hand);
    EXPECT_EQ(control.GetShownCursor(), &hand);
    EXPECT_EQ(stage.controlCursorCalls, 0);
}

TEST_F(CursorTest, AddingUnderATakenIdDeletesTheNewCursor)
{
    bool firstGone = false;
    bool secondGone = false;
    MMCursorMap map;
    EXPECT_TRUE(map.Add(100, UUOwned<MMCursor>(ALMake<RecordingCursor>(&control, "a", &log, &firstGone))));
    MMCursor* kept = map.Find(100);
    // Add takes ownership even when it refuses: the second cursor is already destroyed when the
    // call returns, and the first entry stays.
    EXPECT_FALSE(map.Add(100, UUOwned<MMCursor>(ALMake<RecordingCursor>(&control, "b", &log, &secondGone))));
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(map.Find(100), kept);
    EXPECT_EQ(map.Find(101), nullptr);
    map.Clear();
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(map.GetCount(), 0);
}

TEST_F(CursorTest, SystemCursorsFillIdsZeroToThree)
{
    MMCursorMap map;
    map.AddSystemCursors(&control);
    EXPECT_EQ(map.GetCount(), 4);
    ASSERT_NE(map.Find(kMMCursorArrow), nullptr);
    EXPECT_EQ(map.Find(kMMCursorArrow)->GetSystemCursor(), OSGetArrowCursor());
    // This id has an entry whose system handle is null, which differs from an id with no entry,
    // where Find returns null.
    ASSERT_NE(map.Find(kMMCursorNone), nullptr);
    EXPECT_EQ(map.Find(kMMCursorNone)->GetSystemCursor(), nullptr);
    EXPECT_NE(map.Find(kMMCursorIBeam), nullptr);
    EXPECT_NE(map.Find(kMMCursorWait), nullptr);
}

// A cursor outlives the interpreters that show it: deleting it first is a
// broken rule, refused loudly.
TEST(MMCursorDeathTest, ACursorDeletedBeforeItsInterpreterIsRefused)
{
    // The statement runs in a child process, so its abort does not end the test run, and the
    // pattern is matched against what it writes to stderr.
    EXPECT_DEATH(
        {
            MMCursorControl control(nullptr);
            auto* cursor = ALMake<MMCursor>(&control, nullptr);
            MMSingleEventInterpreter interpreter(nullptr, MMTaskCallback(), cursor);
            UUOwned<MMCursor>::DestroyObject(cursor);
        },
        "broken rule: .*cursor");
}

TEST(MMCursor, ACursorMayGoOnceItsInterpretersHaveGone)
{
    MMCursorControl control(nullptr);
    auto* cursor = ALMake<MMCursor>(&control, nullptr);
    {
        // Two interpreters share the cursor, and the inner scope destroys both before the cursor
        // is deleted.
        MMSingleEventInterpreter a(nullptr, MMTaskCallback(), cursor);
        MMSingleEventInterpreter b(nullptr, MMTaskCallback(), cursor);
        EXPECT_EQ(a.GetCursor(), cursor);
    }
    UUOwned<MMCursor>::DestroyObject(cursor);
}

} // namespace
