/*
 * Drives the mouse interpreters with hand-made events and checks when their action fires, whether
 * they ask for capture and how they highlight. An action is not run inside HandleEvent but posted
 * to the stage's root task group, so a test has to run the task manager before it reads the
 * counter. A shared table of event sequences gives two expected counts: one for the kinds that
 * fire on the press, one for the push button, which fires on a release inside its box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingHighlightable.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "support/mmfw/MMTestCallbacks.h"
#include "support/mmfw/MMTestStage.h"

namespace {

constexpr uint32_t kDown = kMMMouseButtonDown;
// A press needs both bits: button down alone means that the button is still held, as in kDown.
constexpr uint32_t kPress = kMMMouseButtonDown | kMMMouseWentDown;
constexpr uint32_t kDouble = kMMMouseButtonDown | kMMMouseWentDown | kMMMouseDoubleClick;
// Carries no button-down bit, since the button is already up when this event arrives.
constexpr uint32_t kRelease = kMMMouseWentUp;

struct Step {
    int32_t x;
    int32_t y;
    uint32_t flags;
};

// A button covering x and y in [0, 10).
class BoxButton : public MMHighlightModalInterpreter {
public:
    BoxButton(MMAct* act, const MMTaskCallback& action, MMHighlightable* highlightable)
        : MMHighlightModalInterpreter(act, action, nullptr, highlightable)
    {
    }
    bool HitTest(UUPointBase point) override
    {
        ++hitTests;
        // The upper edges are outside: x = 9 hits, x = 10 does not.
        return point.x >= 0 && point.x < 10 && point.y >= 0 && point.y < 10;
    }
    int32_t hitTests = 0;
};

class InterpreterTest : public ::testing::Test {
protected:
    MMTaskCallback Action()
    {
        // The callback adds to the fixture's counter, so a test that reuses the fixture for
        // several interpreters must reset fired between them.
        return MMTaskCallback(&stage.rootGroup, MMTestCallback([this] { ++fired; }));
    }
    // Feeds the steps as the act would (capture results ignored) and runs
    // the posted tasks.
    std::vector<bool> Feed(MMMouseInterpreter& interpreter, const std::vector<Step>& steps)
    {
        std::vector<bool> captures;
        for (const Step& step : steps)
            captures.push_back(interpreter.HandleEvent({0, step.x, step.y, step.flags}));
        // Moves the clock one unit past its current time, so Feed can be called repeatedly and the
        // actions posted by these steps have run when it returns.
        stage.taskManager.RunUntil(stage.taskManager.GetTime() + 1);
        return captures;
    }

    MMTestStage stage;
    // Takes the address of stage, so stage must stay declared before it: members are built in
    // order of declaration and destroyed in reverse.
    MMTestAct act{&stage};
    int32_t fired = 0;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    int32_t singleFires; // single-event, track-activation and highlight interpreters
    int32_t modalFires;  // push button over [0, 10)
};

const std::vector<SequenceCase>& Sequences()
{
    // In "drag off and release" the press at x = 5 fires the single-event kinds once, but the
    // release at x = 20 lies outside the box, so the button fires 0 times. In "drag off and back"
    // the release at (6, 6) is inside again and both counts are 1. A double click also carries the
    // went-down bit and so counts as a second press.
    static const std::vector<SequenceCase> cases = {
        {"click", {{5, 5, kPress}, {5, 5, kRelease}}, 1, 1},
        {"double click fires again", {{5, 5, kPress}, {5, 5, kRelease}, {5, 5, kDouble}, {5, 5, kRelease}}, 2, 2},
        {"moves never fire", {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 0, 0},
        {"idle repeats with the button held never fire", {{5, 5, kPress}, {5, 5, kDown}, {5, 5, kDown}}, 1, 0},
        {"release without press", {{5, 5, kRelease}}, 0, 0},
        {"drag off and release", {{5, 5, kPress}, {20, 5, kDown}, {20, 5, kRelease}}, 1, 0},
        {"drag off and back", {{5, 5, kPress}, {20, 5, kDown}, {6, 6, kDown}, {6, 6, kRelease}}, 1, 1},
        {"shifted right click", {{5, 5, kPress | kMMMouseRightButton | kMMMouseShift}, {5, 5, kRelease}}, 1, 1},
    };
    return cases;
}

TEST_F(InterpreterTest, SingleEventKindsFireOnThePressAndNeverCapture)
{
    RecordingHighlightable light;
    for (const SequenceCase& c : Sequences()) {
        MMSingleEventInterpreter single(&act, Action(), nullptr);
        MMTrackActivationInterpreter track(&act, Action(), nullptr);
        MMHighlightInterpreter highlight(&act, Action(), nullptr, &light);
        for (MMMouseInterpreter* interpreter : std::vector<MMMouseInterpreter*>{&single, &track, &highlight}) {
            // The three interpreters share one counter, and each has to reach the expected count
            // by itself.
            fired = 0;
            for (bool capture : Feed(*interpreter, c.steps))
                EXPECT_FALSE(capture) << c.name;
            EXPECT_EQ(fired, c.singleFires) << c.name;
        }
    }
}

TEST_F(InterpreterTest, PushButtonFiresOnlyOnReleaseInside)
{
    for (const SequenceCase& c : Sequences()) {
        RecordingHighlightable light;
        // A new button for each sequence, because one sequence ends with the button held and would
        // leave it tracking.
        BoxButton button(&act, Action(), &light);
        fired = 0;
        Feed(button, c.steps);
        EXPECT_EQ(fired, c.modalFires) << c.name;
        // Still tracking only while the button is held after a press.
        const bool held = (c.steps.back().flags & kDown) != 0;
        EXPECT_EQ(button.IsTracking(), held) << c.name;
    }
}

TEST_F(InterpreterTest, SingleEventFiresOnThePressNotTheRelease)
{
    MMSingleEventInterpreter single(&act, Action(), nullptr);
    // Feeding press and release separately shows which of them fired; the totals in the table
    // cannot tell.
    Feed(single, {{5, 5, kPress}});
    EXPECT_EQ(fired, 1);
    Feed(single, {{5, 5, kRelease}});
    EXPECT_EQ(fired, 1);
}

TEST_F(InterpreterTest, ActionRunsAsATaskOfTheNextFrameNotInsideTheEvent)
{
    MMSingleEventInterpreter single(&act, Action(), nullptr);
    // Calls HandleEvent directly, because Feed would run the posted task before the counter could
    // be checked.
    single.HandleEvent({0, 1, 1, kPress});
    EXPECT_EQ(fired, 0);
    stage.taskManager.RunUntil(1);
    EXPECT_EQ(fired, 1);

    // Without a task group nothing is posted.
    MMSingleEventInterpreter loose(&act, MMTaskCallback(nullptr, MMTestCallback([this] { ++fired; })), nullptr);
    loose.HandleEvent({0, 1, 1, kPress});
    stage.taskManager.RunUntil(2);
    EXPECT_EQ(fired, 1);
}

TEST_F(InterpreterTest, PushButtonHighlightFollowsThePointerWhileTracking)
{
    RecordingHighlightable light;
    BoxButton button(&act, Action(), &light);
    // The result is the wish to capture the mouse: true from the press on, even outside the box,
    // and false once the release ends the tracking.
    EXPECT_TRUE(button.HandleEvent({0, 5, 5, kPress}));
    EXPECT_EQ(light.GetHighlight(), 1);
    EXPECT_TRUE(button.HandleEvent({0, 50, 5, kDown}));
    EXPECT_EQ(light.GetHighlight(), 0);
    // Still outside, so the highlight does not change and applied gets no new entry.
    EXPECT_TRUE(button.HandleEvent({0, 51, 5, kDown}));
    EXPECT_TRUE(button.HandleEvent({0, 5, 6, kDown}));
    // The pointer came back inside one event earlier, so this release outside is what turns the
    // highlight off the second time.
    EXPECT_FALSE(button.HandleEvent({0, 50, 6, kRelease}));
    stage.taskManager.RunUntil(1);
    EXPECT_EQ(fired, 0);
    // Changes only: on, off, on, off (tracking ended).
    EXPECT_EQ(light.applied, (std::vector<int32_t>{1, 0, 1, 0}));
    // A press that is not a press (no went-down bit) while idle is ignored.
    EXPECT_FALSE(button.HandleEvent({0, 5, 5, kDown}));
}

TEST_F(InterpreterTest, LeaveEndsTrackingAndRemovesTheHighlight)
{
    RecordingHighlightable light;
    BoxButton button(&act, Action(), &light);
    button.HandleEvent({0, 5, 5, kPress});
    // Leaving cancels the press: tracking and highlight end here and no action is posted.
    button.OnLeave();
    EXPECT_FALSE(button.IsTracking());
    EXPECT_EQ(light.GetHighlight(), 0);
    // The release that follows no longer fires.
    EXPECT_FALSE(button.HandleEvent({0, 5, 5, kRelease}));
    stage.taskManager.RunUntil(1);
    EXPECT_EQ(fired, 0);
}

TEST_F(InterpreterTest, HighlightAndTrackActivationAnswerEnterAndLeave)
{
    RecordingHighlightable light;
    MMHighlightInterpreter highlight(&act, Action(), nullptr, &light);
    highlight.OnEnter();
    // The highlight is already on, so a second enter applies nothing and the list stays at 1, 0.
    highlight.OnEnter();
    highlight.OnLeave();
    EXPECT_EQ(light.applied, (std::vector<int32_t>{1, 0}));

    int32_t enters = 0;
    int32_t leaves = 0;
    MMTrackActivationInterpreter track(&act, Action(), nullptr);
    track.OnEnter(); // no callbacks set yet: nothing
    track.SetEnterCallback(MMTaskCallback(&stage.rootGroup, MMTestCallback([&] { ++enters; })));
    track.SetLeaveCallback(MMTaskCallback(&stage.rootGroup, MMTestCallback([&] { ++leaves; })));
    track.OnEnter();
    track.OnLeave();
    // Unlike the highlight, the leave callback is not limited to changes: two calls in a row count
    // twice.
    track.OnLeave();
    // The callbacks hold references to the local counters, so their tasks must run before the test
    // returns.
    stage.taskManager.RunUntil(1);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 2);
}

TEST_F(InterpreterTest, CursorDefaultsToTheStagesCursorZero)
{
    // The third argument is the cursor; null makes GetCursor fall back to the stage's cursor 0.
    MMSingleEventInterpreter plain(&act, Action(), nullptr);
    EXPECT_EQ(plain.GetCursor(), stage.GetCursor(0));
    MMSingleEventInterpreter own(&act, Action(), stage.GetCursor(2));
    EXPECT_EQ(own.GetCursor(), stage.GetCursor(2));
    // The interpreter was given only the act, so the stage is reached through it.
    EXPECT_EQ(own.GetStage(), &stage);
}

} // namespace
