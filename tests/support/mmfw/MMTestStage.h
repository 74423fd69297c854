/*
 * Gives act, view and cursor code a stage whose answers come from public fields that a test can
 * set, and which keeps the calls it receives in counters, lists and a text log. Focus has real
 * behaviour: SetFocusAct activates and deactivates the acts it is given. The view answers hit
 * tests through a supplied function, and the act class adds just a constructor, so both can be
 * placed on this stage without further setup.
 */
#pragma once
// Stand-ins for the stage, its views and surfaces, recording
// what the act, scenes, cursors and input strategies ask of them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mmfw/act/MMAct.h"
#include "mmfw/input/MMCursor.h"
#include "mmfw/sound/MMSoundManager.h"
#include "mmfw/stage/MMStageInterface.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/task/MMTaskManager.h"
#include "mmfw/view/MMView.h"
#include "platform/OSSurface.h"

class MMTestStage : public MMStage {
public:
    // Members are built in the order of their declarations, not of this list. target must stay
    // declared before control, and taskManager before rootGroup, because the later one receives
    // the address of the earlier one.
    MMTestStage()
        : target(640, 480), control(&target, {0, 0, 640, 480}),
          drawing(MMDrawingSurface::Create(32, {0, 0, 640, 480}, nullptr)), cursorControl(this),
          rootGroup(&taskManager)
    {
        // Ids 0 to 3 each get a cursor of their own, built with the address of cursorControl.
        for (int32_t id = 0; id < 4; ++id)
            cursors.Add(id, UUOwned<MMCursor>(ALMake<MMCursor>(&cursorControl, nullptr)));
    }
    ~MMTestStage() override
    {
        // The control is told to show no cursor while the cursors still exist; the map lets go of
        // them only afterwards.
        cursorControl.Show(nullptr);
        cursors.Clear();
        // This is a plain pointer, so the surface from the constructor has to be deleted by hand.
        delete drawing;
    }

    MMDrawingSurface* GetDrawingSurface() const override { return drawing; }
    void SetDisplayModeStrategy(MMDisplayModeStrategy* strategy) override { displayMode = strategy; }
    void TakeFocus() override { log.push_back("stage focus"); }
    void SetFocusAct(MMAct* act) override
    {
        // The old act is deactivated while focusAct still names it, and the new one is activated
        // after focusAct has changed, so GetFocusAct called from either step returns the act
        // concerned. Setting the same act again never deactivates it.
        if (focusAct != nullptr && focusAct != act && focusAct->IsActive())
            focusAct->Deactivate();
        focusAct = act;
        // Without stage focus the act is recorded but left inactive. Changing hasFocus later does
        // not activate it; that takes another SetFocusAct call.
        if (act != nullptr && hasFocus && !act->IsActive())
            act->Activate();
    }
    MMAct* GetFocusAct() const override { return focusAct; }
    UUBoxBase GetBounds() const override { return {0, 0, 640, 480}; }
    // Regions pile up in pending over the whole test; no method of the stage empties it.
    void InvalidateRegion(const MMRectangleList& region) override { pending.AddList(region); }
    const MMRectangleList& GetPendingRegion() const override { return pending; }
    // control is held by value and is therefore const inside this const method, so the cast is
    // needed to return a writable pointer. drawing needs none, being a pointer already.
    MMControlSurface* GetControlSurface() const override { return const_cast<MMControlSurface*>(&control); }
    MMCursor* GetCursor(int32_t id) const override { return cursors.Find(id); }
    MMCursorControl* GetCursorControl() override { return &cursorControl; }
    void SetControlCursor(OSCursor* cursor) override
    {
        controlCursor = cursor;
        // The count tells a repeated call with the same cursor from no call at all.
        ++controlCursorCalls;
    }
    bool HasStageControl() const override { return hasControl; }
    MMTaskManager* GetTaskManager() override { return &taskManager; }
    MMTaskGroup* GetRootTaskGroup() override { return &rootGroup; }
    MMSoundManager* GetSoundManager() override { return &soundManager; }

    void HandleMouseEvent(const MMMouseEvent& event) override
    {
        // The list keeps the full event for checking its values, while the shared log shows its
        // order among keys, leaves and other calls.
        mouseEvents.push_back(event);
        log.push_back("mouse");
    }
    void HandleMouseLeave(int32_t time) override { log.push_back("leave " + std::to_string(time)); }
    void HandleKey(const MMKeyEvent& event) override
    {
        keyEvents.push_back(event);
        log.push_back("key");
    }
    void HandleHotKey(int32_t id, int32_t time) override
    {
        // Id 3 at time 250 is logged as "hot 3 250".
        log.push_back("hot " + std::to_string(id) + " " + std::to_string(time));
    }
    void HandleUserMessage(uint64_t wparam, int64_t, int32_t time) override
    {
        log.push_back("user " + std::to_string(wparam) + " " + std::to_string(time));
    }
    void QueueTime(int32_t stageTime, bool run) override
    {
        // Every queued time is kept, but only the latest run flag. hasQueued stays true until the
        // test resets it.
        queued.push_back(stageTime);
        queuedRun = run;
        hasQueued = true;
    }
    bool HasQueuedTime() const override { return hasQueued; }
    // Stage time runs 1000 behind the clock.
    int32_t GetStageTime(int32_t clockTime) const override { return clockTime - 1000; }
    bool IsPaused() const override { return paused; }
    int32_t GetFrameState() const override { return frameState; }
    OSWindowRecord* GetStageControlWindow() const override { return stageControl; }

    MMDisplayModeStrategy* displayMode = nullptr;
    MMAct* focusAct = nullptr;
    bool hasFocus = true;
    MMRectangleList pending;
    OSSurfaceMemoryTarget target;
    MMControlSurface control;
    MMDrawingSurface* drawing;
    MMCursorControl cursorControl;
    MMCursorMap cursors;
    OSCursor* controlCursor = nullptr;
    int32_t controlCursorCalls = 0;
    bool hasControl = true;
    MMTaskManager taskManager;
    MMTaskGroup rootGroup;
    MMSoundManager soundManager;
    std::vector<MMMouseEvent> mouseEvents;
    std::vector<MMKeyEvent> keyEvents;
    std::vector<int32_t> queued;
    bool queuedRun = false;
    bool hasQueued = false;
    bool paused = false;
    int32_t frameState = 0;
    OSWindowRecord* stageControl = nullptr;
    std::vector<std::string> log;
};

// A view of the act without an enclosure; its hit test answers as its
// function says and it counts its draws.
class MMTestView : public MMView {
public:
    using HitFunction = std::function<void(UUPointBase, MMMouseContext&)>;

    // With a null act the view gets no view services. With no hit function it is never hit, though
    // its hit tests are still counted.
    MMTestView(MMAct* act, UUBoxBase box, int32_t layer, HitFunction hit = {})
        : MMView(act != nullptr ? &act->GetViewServices() : nullptr, nullptr, box, layer), hit_(std::move(hit))
    {
    }

    void Draw(const MMRectangleList&) override { ++draws; }
    void HitTest(UUPointBase point, MMMouseContext& context) override
    {
        ++hits;
        if (hit_) {
            // The point arrives in stage coordinates and the function receives it in the view's
            // own.
            hit_(StageToView(point), context);
            // The view adds itself only when the context reports an interpreter hit after the
            // function has run, so a function that leaves another kind keeps the view out of the
            // context.
            if (context.GetHitKind() == kMMHitInterpreter)
                context.AddView(this);
        }
    }

    int32_t draws = 0;
    int32_t hits = 0;

private:
    HitFunction hit_;
};

// A concrete act for tests.
class MMTestAct : public MM2DAct {
public:
    explicit MMTestAct(MMStage* stage) : MM2DAct(stage, nullptr) {}
};
