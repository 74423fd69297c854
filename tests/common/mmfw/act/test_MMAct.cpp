/*
 * Tests how an act routes mouse and key events, orders its views and scenes, and gets drawn areas
 * to the screen. A mouse event is hit-tested from the highest layer down, and the interpreter
 * found gets enter, event and leave calls, whose order the log records. During a capture the hit
 * test is skipped. Drawing takes two steps: Draw hands the act's dirty region to the stage as
 * pending, and Present copies what is pending. The fixture builds the stage before the act, and
 * interpreters and views are mostly locals, so they go while both still exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mmfw/act/MMAct.h"
#include "mmfw/act/MMTransition.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/text/MMFont.h"
#include "support/mmfw/MMTestInterpreter.h"
#include "support/mmfw/MMTestPrinting.h"
#include "support/mmfw/MMTestStage.h"

namespace {

using Log = std::vector<std::string>;

MMMouseEvent Mouse(int32_t x, int32_t y, uint32_t flags = 0, int32_t time = 0) { return {time, x, y, flags}; }

// Hit functions for test views.
MMTestView::HitFunction HitsInterpreter(MMMouseInterpreter* interpreter, UUBoxBase area = {-100000, -100000, 100000, 100000})
{
    // The lambda keeps a raw pointer, so the interpreter has to live for as long as the view is
    // hit-tested. Outside the area nothing is set and the search goes on.
    return [interpreter, area](UUPointBase point, MMMouseContext& context) {
        if (area.Contains(point))
            context.SetInterpreter(interpreter);
    };
}
MMTestView::HitFunction HitsOpaque()
{
    // Ends the search without naming an interpreter, so whatever lies below cannot be reached.
    return [](UUPointBase, MMMouseContext& context) { context.SetOpaque(); };
}

class ActMouseTest : public ::testing::Test {
protected:
    MMTestStage stage;
    MMTestAct act{&stage};
    Log log;
};

TEST_F(ActMouseTest, HighestLayerIsAskedFirstAndOpaqueHidesWhatIsBelow)
{
    MMTestInterpreter low(&act, "low", &log);
    MMTestInterpreter high(&act, "high", &log);
    MMTestView lowView(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&low));
    MMTestView highView(&act, {50, 50, 150, 150}, 5, HitsInterpreter(&high));

    // Both boxes contain (60, 60), but the search ends at layer 5, so the low view is not even
    // asked.
    act.HandleMouseEvent(Mouse(60, 60));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), &high);
    EXPECT_EQ(lowView.hits, 0);

    // Outside the high view's box only the low view is asked.
    act.HandleMouseEvent(Mouse(10, 10));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), &low);
    EXPECT_EQ(highView.hits, 1);

    // An opaque view above hides the interpreter below: the act behaves as
    // over empty space.
    MMTestView cover(&act, {0, 0, 30, 30}, 9, HitsOpaque());
    act.HandleMouseEvent(Mouse(10, 10));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(stage.cursorControl.GetRequestedCursor(), stage.GetCursor(0));
    // Still 1, from the event before: the cover ended this search at layer 9.
    EXPECT_EQ(lowView.hits, 1);
}

TEST_F(ActMouseTest, TransparentViewLetsTheSearchGoOnAndHiddenViewsAreSkipped)
{
    MMTestInterpreter below(&act, "below", &log);
    MMTestView belowView(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&below));
    // With no hit function this view is asked but answers nothing, so the search passes on to
    // layer 1.
    MMTestView glass(&act, {0, 0, 100, 100}, 3, {});
    MMTestInterpreter hidden(&act, "hidden", &log);
    MMTestView hiddenView(&act, {0, 0, 100, 100}, 7, HitsInterpreter(&hidden));
    hiddenView.SetVisible(kMMHidden);

    act.HandleMouseEvent(Mouse(99, 99));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), &below);
    EXPECT_EQ(glass.hits, 1);
    EXPECT_EQ(hiddenView.hits, 0);

    // Boxes are half-open: x = 100 is outside every view.
    act.HandleMouseEvent(Mouse(100, 50));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
}

TEST_F(ActMouseTest, LeavingForEmptySpaceCallsLeaveOnceAndShowsCursorZero)
{
    MMCursor* hand = stage.GetCursor(3);
    MMTestInterpreter button(&act, "button", &log, hand);
    MMTestView view(&act, {0, 0, 50, 50}, 1, HitsInterpreter(&button));

    act.HandleMouseEvent(Mouse(10, 10));
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), hand);
    act.HandleMouseEvent(Mouse(80, 80));
    // The second event off the view finds no interpreter to leave, so the log holds a single
    // leave.
    act.HandleMouseEvent(Mouse(90, 90));
    EXPECT_EQ(log, (Log{"button enter", "button event", "button leave"}));
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), stage.GetCursor(0));
}

TEST_F(ActMouseTest, CaptureKeepsEventsAcrossViewsUntilRelease)
{
    MMTestInterpreter left(&act, "left", &log);
    MMTestInterpreter right(&act, "right", &log);
    left.captures = true;
    MMTestView leftView(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&left));
    MMTestView rightView(&act, {100, 0, 200, 100}, 1, HitsInterpreter(&right));

    // The press over the left view starts the capture. The next two events, one over the right
    // view and one over nothing, still go to left, and rightView.hits stays 0 because no hit test
    // is made.
    act.HandleMouseEvent(Mouse(10, 10, kMMMouseButtonDown | kMMMouseWentDown));
    EXPECT_TRUE(act.IsCaptured());
    act.HandleMouseEvent(Mouse(150, 10, kMMMouseButtonDown));
    act.HandleMouseEvent(Mouse(500, 400, kMMMouseButtonDown)); // off every view
    ASSERT_EQ(left.events.size(), 3u);
    // The position is given relative to the captured view, whose origin is 0, so 500 comes through
    // unchanged although it lies outside the box.
    EXPECT_EQ(left.events[2].x, 500);
    EXPECT_EQ(rightView.hits, 0);

    // The release ends the capture; the next event is hit-tested again.
    act.HandleMouseEvent(Mouse(150, 10, kMMMouseWentUp));
    EXPECT_FALSE(act.IsCaptured());
    act.HandleMouseEvent(Mouse(150, 10));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), &right);
    EXPECT_EQ(log, (Log{"left enter", "left event", "left event", "left event", "left event", "left leave",
                        "right enter", "right event"}));
}

TEST_F(ActMouseTest, MouseLeaveEndsCaptureAndCallsLeave)
{
    MMTestInterpreter modal(&act, "modal", &log);
    modal.captures = true;
    MMTestView view(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&modal));
    act.HandleMouseEvent(Mouse(10, 10, kMMMouseButtonDown | kMMMouseWentDown));
    ASSERT_TRUE(act.IsCaptured());

    // No release has come, so the leave itself has to drop the capture.
    act.HandleMouseLeave();
    EXPECT_FALSE(act.IsCaptured());
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(log.back(), "modal leave");
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), stage.GetCursor(0));
    // With no interpreter in the context a second leave must be silent, so the count below stays
    // 1.
    act.HandleMouseLeave();
    EXPECT_EQ(std::count(log.begin(), log.end(), "modal leave"), 1);
}

TEST_F(ActMouseTest, SharedInterpreterIsNotLeftAndTakesTheNewViewsPath)
{
    MMTestInterpreter shared(&act, "shared", &log);
    MMTestView first(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&shared));
    MMTestView second(&act, {200, 100, 300, 200}, 1, HitsInterpreter(&shared));
    second.SetScrollOffset({5, 7});

    act.HandleMouseEvent(Mouse(20, 30));
    // The same interpreter is found through another view, so neither leave nor enter is sent. With
    // origin (200, 100) and offset (5, 7), x is 210 - 200 + 5 = 15 and y is 120 - 100 + 7 = 27.
    act.HandleMouseEvent(Mouse(210, 120));
    EXPECT_EQ(log, (Log{"shared enter", "shared event", "shared event"}));
    ASSERT_EQ(shared.events.size(), 2u);
    EXPECT_EQ(shared.events[0].x, 20);
    EXPECT_EQ(shared.events[0].y, 30);
    // Through the second view: minus its origin, plus its scroll offset.
    EXPECT_EQ(shared.events[1].x, 15);
    EXPECT_EQ(shared.events[1].y, 27);
    // The context must hold the new view alone, or later positions could be worked out through the
    // one that was left.
    EXPECT_TRUE(act.GetMouseContext().ContainsView(&second));
    EXPECT_FALSE(act.GetMouseContext().ContainsView(&first));
}

TEST_F(ActMouseTest, InterpreterThatGoesReleasesTheContext)
{
    // On the heap, so that it can be destroyed while the act still has it as the current
    // interpreter. The view's hit function keeps the dead pointer afterwards, so no further mouse
    // event may be sent over it.
    auto* going = ALMake<MMTestInterpreter>(&act, "going", &log);
    MMTestView view(&act, {0, 0, 100, 100}, 1, HitsInterpreter(going));
    act.HandleMouseEvent(Mouse(10, 10));
    UUOwned<MMMouseInterpreter>::DestroyObject(going);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(log.back(), "going leave");
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), stage.GetCursor(0));
}

// Releases the act's mouse context from inside its event and still asks to
// capture, as an interpreter that hides its own molecule on a press would.
class SelfReleasingInterpreter : public MMTestInterpreter {
public:
    using MMTestInterpreter::MMTestInterpreter;
    // Records the event, then releases the context while the act is still in the middle of
    // dispatching, and answers true, which is the request to capture.
    bool HandleEvent(const MMMouseEvent& event) override
    {
        MMTestInterpreter::HandleEvent(event);
        ReleaseMouseContext();
        return true;
    }
};

TEST_F(ActMouseTest, CaptureAskedForAfterReleasingTheContextIsNotKept)
{
    SelfReleasingInterpreter first(&act, "first", &log);
    MMTestInterpreter second(&act, "second", &log);
    MMTestView firstView(&act, {0, 0, 100, 100}, 1, HitsInterpreter(&first));
    MMTestView secondView(&act, {100, 0, 200, 100}, 1, HitsInterpreter(&second));

    act.HandleMouseEvent(Mouse(10, 10, kMMMouseButtonDown | kMMMouseWentDown));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    // If the capture were kept, the act would be captured with no interpreter, and the next event
    // would skip the hit test and reach nobody.
    EXPECT_FALSE(act.IsCaptured());
    EXPECT_EQ(stage.cursorControl.GetRequestedCursor(), stage.GetCursor(0));

    // The next event is hit-tested again and reaches the other view.
    act.HandleMouseEvent(Mouse(150, 10));
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), &second);
    EXPECT_EQ(second.events.size(), 1u);
}

// Scenes that record the act's calls.
class RecordingScene : public MMScene {
public:
    // The scene gets no enclosure, since these tests look only at the calls it receives.
    RecordingScene(MMAct* act, std::string name, Log* log)
        : MMScene(&act->GetSceneServices(), nullptr), name_(std::move(name)), log_(log)
    {
    }
    void Activate() override
    {
        // Logged before the base call, so this entry stands ahead of anything the base call may
        // set off.
        log_->push_back(name_ + " activate");
        MMScene::Activate();
    }
    void Deactivate() override
    {
        log_->push_back(name_ + " deactivate");
        MMScene::Deactivate();
    }
    void OnStagePause() override { log_->push_back(name_ + " pause"); }
    void OnWindowActivate() override { log_->push_back(name_ + " window"); }
    bool HandleKey(const MMKeyEvent& event) override
    {
        log_->push_back(name_ + " key " + std::to_string(event.code));
        // True marks the key as handled, and the act returns it to its own caller.
        return true;
    }

private:
    std::string name_;
    Log* log_;
};

TEST_F(ActMouseTest, FocusSceneSetWhileInactiveIsActivatedWithTheAct)
{
    RecordingScene a(&act, "a", &log);
    RecordingScene b(&act, "b", &log);
    // While the act is inactive the scene is only remembered; Activate then activates it.
    act.SetFocusScene(&a);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a.IsActive());

    act.Activate();
    act.SetFocusScene(&b);
    // Setting the scene that already has the focus must not deactivate and activate it again, so
    // the log has one pair for b.
    act.SetFocusScene(&b);
    act.Deactivate();
    EXPECT_EQ(log, (Log{"a activate", "a deactivate", "b activate", "b deactivate"}));
}

TEST_F(ActMouseTest, KeysGoToTheFocusSceneAndBroadcastsToEveryScene)
{
    RecordingScene a(&act, "a", &log);
    RecordingScene b(&act, "b", &log);
    MMKeyEvent key;
    key.code = 6;
    EXPECT_FALSE(act.HandleKey(key)); // no focus scene: dropped
    act.SetFocusScene(&b);
    EXPECT_TRUE(act.HandleKey(key));
    act.OnStagePause();
    act.OnWindowActivate();
    // Only the focus scene gets the key, while pause and window calls reach both scenes in the
    // order they were made.
    EXPECT_EQ(log, (Log{"b key 6", "a pause", "b pause", "a window", "b window"}));
}

TEST_F(ActMouseTest, TakeFocusAndDetachGoThroughTheStage)
{
    act.TakeFocus();
    EXPECT_EQ(stage.focusAct, &act);
    EXPECT_TRUE(act.IsActive());
    act.TakeFocus(); // already active: nothing
    EXPECT_EQ(std::count(stage.log.begin(), stage.log.end(), "stage focus"), 1);
    act.Detach();
    // Detaching gives up the focus, so the stage keeps no pointer to an act that is going.
    EXPECT_EQ(stage.focusAct, nullptr);
}

TEST_F(ActMouseTest, ViewsStaySortedByLayerWithInsertionOrderForTies)
{
    MMTestView a(&act, {}, 5);
    MMTestView b(&act, {}, 1);
    MMTestView c(&act, {}, 5);
    MMTestView d(&act, {}, 0);
    std::vector<MMView*> order;
    for (MMView* view : act.GetViews())
        order.push_back(view);
    // The lowest layer comes first: d with 0, b with 1, then a and c, both 5, in the order they
    // were added.
    EXPECT_EQ(order, (std::vector<MMView*>{&d, &b, &a, &c}));
    // After the change of layer the list is sorted by an explicit call. At 9, b passes a and c to
    // the end, where the topmost view stands.
    b.SetLayer(9);
    act.GetViewServices().SortViews();
    EXPECT_EQ(act.GetViews().Back(), &b);
}

class ActDrawTest : public ActMouseTest {
protected:
    // Views invalidate their boxes when they come; start from a clean frame.
    void Settle()
    {
        // Draw hands the boxes of new views to the stage's pending region, which is then cleared,
        // so both regions start empty.
        act.Draw();
        stage.pending.Clear();
    }
    int32_t Copies() const { return stage.target.GetUpdateCount(); }
    OSSurfaceBox LastCopy() const { return stage.target.GetLastUpdate(); }
    // The drawing surface filled with one colour, to see what reaches the
    // screen.
    void Paint(uint8_t r, uint8_t g, uint8_t b) { stage.drawing->FillBox(stage.GetBounds(), MMColor::FromRGB(r, g, b)); }
};

TEST_F(ActDrawTest, DrawWalksViewsMeetingTheDirtyRegionAndHandsItToTheStage)
{
    MMTestView left(&act, {0, 0, 100, 100}, 2);
    MMTestView right(&act, {300, 0, 400, 100}, 1);
    MMTestView hidden(&act, {0, 0, 640, 480}, 3);
    hidden.SetVisible(kMMHidden);
    Settle();
    // Settle has already drawn views, so the counts start over.
    left.draws = right.draws = hidden.draws = 0;

    act.Draw(); // nothing dirty
    EXPECT_EQ(left.draws + right.draws, 0);
    EXPECT_TRUE(stage.pending.IsEmpty());

    // This rectangle meets the boxes of left and hidden. The hidden view covers the whole stage,
    // so only its visibility can keep it from being drawn.
    act.GetViewServices().InvalidateRect({10, 10, 20, 20});
    act.InvalidateRect({50, 50, 50, 60}); // empty: ignored
    act.Draw();
    EXPECT_EQ(left.draws, 1);
    EXPECT_EQ(right.draws, 0);
    EXPECT_EQ(hidden.draws, 0);
    ASSERT_EQ(stage.pending.GetCount(), 1);
    EXPECT_EQ(stage.pending[0], UUBoxBase(10, 10, 20, 20));
    // The region is handed over: after Draw the stage has the rectangle and the act has none.
    EXPECT_TRUE(act.GetDirtyRegion().IsEmpty());
}

TEST_F(ActDrawTest, PendingPaletteSendsTheWholeStageAndPresentClearsIt)
{
    MMPaletteEntry palette[kMMPaletteSize];
    palette[7].red = 200;
    palette[7].blue = 3;
    act.SetPalette(palette);
    ASSERT_NE(act.GetPalette(), nullptr);
    EXPECT_EQ(act.GetPalette()[7].red, 200);

    act.InvalidateRect({1, 1, 2, 2});
    act.Draw();
    // A new palette can change any pixel, so the one-pixel rectangle grows to the whole stage.
    ASSERT_EQ(stage.pending.GetCount(), 1);
    EXPECT_EQ(stage.pending[0], stage.GetBounds());
    // Red 200 is 0xC8 and blue 3 is 0x03, with green left at 0, which gives 0x00C80003. The mask
    // leaves out the top byte.
    EXPECT_EQ(stage.drawing->GetColours()[7] & 0x00FFFFFFu, 0x00C80003u);

    act.Present();
    // Draw alone does not end the palette change; the palette is dropped once Present has shown
    // it.
    EXPECT_EQ(act.GetPalette(), nullptr);
    EXPECT_EQ(Copies(), 1);
    EXPECT_EQ(LastCopy(), (OSSurfaceBox{0, 0, 640, 480}));
}

TEST_F(ActDrawTest, PresentCutsEachRectangleOrRunsTheEffectOnceOverTheBounds)
{
    Paint(0x33, 0x66, 0x99);
    // Put straight into the pending region, so Present is tested without a Draw.
    stage.pending.AddRect({0, 0, 10, 10});
    stage.pending.AddRect({100, 100, 120, 130});
    act.Present();
    EXPECT_EQ(Copies(), 2);
    EXPECT_EQ(LastCopy(), (OSSurfaceBox{100, 100, 120, 130}));
    EXPECT_EQ(stage.target.GetPixel(5, 5) & 0x00FFFFFFu, 0x00336699u);
    // The point is painted and lies within the common bounds of the two rectangles, so an
    // unchanged pixel shows that they are copied one by one.
    EXPECT_EQ(stage.target.GetPixel(50, 50) & 0x00FFFFFFu, 0u); // not in the region
    EXPECT_EQ(stage.drawing->GetOrigin(), UUPointBase(0, 0));

    MM2DTransitionEffect effect;
    act.SetNextTransition(&effect);
    // Pending still holds the same two rectangles. With an effect they make one copy over their
    // common bounds, (0, 0) to (120, 130), which brings the total to 3.
    act.Present();
    EXPECT_EQ(Copies(), 3);
    EXPECT_EQ(LastCopy(), (OSSurfaceBox{0, 0, 120, 130}));
    // A one-shot effect is used up by a single Present.
    EXPECT_EQ(act.GetNextTransition(), nullptr);
    EXPECT_EQ(effect.GetControlSurface(), &stage.control);
    EXPECT_EQ(effect.GetDrawingSurface(), stage.drawing);

    // The default effect serves every present without a one-shot one.
    act.SetDefaultTransition(&effect);
    act.Present();
    EXPECT_EQ(Copies(), 4);
    // Unlike the one-shot effect, the default one stays set after use.
    EXPECT_EQ(act.GetDefaultTransition(), &effect);
}

TEST_F(ActDrawTest, PresentWithNothingPendingChangesNothing)
{
    MM2DTransitionEffect effect;
    MMPaletteEntry palette[kMMPaletteSize];
    act.SetNextTransition(&effect);
    act.SetPalette(palette);
    // With nothing to show, the effect and the palette have to wait for a later Present; using
    // them up here would lose them unseen.
    act.Present();
    EXPECT_EQ(act.GetNextTransition(), &effect);
    EXPECT_NE(act.GetPalette(), nullptr);
    EXPECT_EQ(Copies(), 0);
}

TEST_F(ActDrawTest, RepaintCopiesTheWholeStage)
{
    // Unlike Present, this copies even though nothing is pending.
    act.Repaint();
    EXPECT_EQ(Copies(), 1);
    EXPECT_EQ(LastCopy(), (OSSurfaceBox{0, 0, 640, 480}));
}

TEST_F(ActMouseTest, ViewThatGoesReleasesTheContextThroughIt)
{
    MMTestInterpreter button(&act, "button", &log);
    auto* view = ALMake<MMTestView>(&act, UUBoxBase{0, 0, 100, 100}, 1, HitsInterpreter(&button));
    act.HandleMouseEvent(Mouse(10, 10));
    ASSERT_EQ(act.GetMouseContext().GetInterpreter(), &button);
    // The interpreter lives on, but the context reached it through this view. Keeping it would
    // leave a dead view in the context, so the act sends the leave and drops both.
    UUOwned<MMView>::DestroyObject(view);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(log.back(), "button leave");
    EXPECT_TRUE(act.GetViews().IsEmpty());
}

} // namespace
