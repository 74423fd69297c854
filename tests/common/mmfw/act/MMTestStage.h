/*
 * Lets act code run without a window or real drawing and leaves a trace that tests can read.
 * MMTestStage is the hub: it owns the task manager, cursors and surface operations, hands them out
 * through the MMStage calls, and has public fields so that a test can set answers such as hasFocus
 * and read the logs. Sound groups enter themselves in the stage's list, and views register with
 * their act when made and leave it when destroyed. The stage therefore has to outlive its sound
 * groups, and an act its views.
 */
#pragma once
// Stand-ins for the stage, its views, sound groups and surfaces, recording
// what the act, scenes, cursors and input strategies ask of them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mmfw/MMAct.h"
#include "mmfw/MMActViews.h"
#include "mmfw/MMCursor.h"
#include "mmfw/MMStageInterface.h"
#include "mmfw/MMTaskManager.h"
#include "mmfw/MMView.h"

// The surfaces are only passed along, so any addresses serve.
inline char gTestDrawingStandIn;
inline char gTestControlStandIn;
// These are addresses of single chars cast to surface types, so they may be compared and handed on
// but never read through.
inline MMDrawingSurface* const kTestDrawingSurface = reinterpret_cast<MMDrawingSurface*>(&gTestDrawingStandIn);
inline MMControlSurface* const kTestControlSurface = reinterpret_cast<MMControlSurface*>(&gTestControlStandIn);

class MMTestSoundGroup : public MMSceneSoundGroup, public ALObject {
public:
    explicit MMTestSoundGroup(std::vector<MMTestSoundGroup*>* made) : made_(made) { made_->push_back(this); }
    // Blanks its slot instead of erasing it, so the other groups keep their indexes and a test can
    // tell from the null that this one is gone.
    ~MMTestSoundGroup() override
    {
        for (auto& group : *made_)
            if (group == this)
                group = nullptr;
    }
    // Pauses nest: after two calls to Pause, one Resume leaves the group paused and the second
    // frees it. A Resume needs an earlier Pause, since from a count below zero the next Pause
    // would not reach 1.
    void Pause() override
    {
        if (++pauseCount == 1)
            paused = true;
    }
    void Resume() override
    {
        if (--pauseCount == 0)
            paused = false;
    }
    int32_t pauseCount = 0;
    bool paused = false;

private:
    // Not owned. The list must outlive the group, because the destructor walks it.
    std::vector<MMTestSoundGroup*>* made_;
};

class MMTestSurfaces : public MMStageSurfaceOperations {
public:
    void SetDrawingPalette(MMDrawingSurface*, const MMPaletteEntry* palette) override
    {
        log.push_back("palette");
        lastPalette = palette;
    }
    void SetDrawingOrigin(MMDrawingSurface*, UUPointBase origin) override
    {
        log.push_back("origin " + std::to_string(origin.x) + "," + std::to_string(origin.y));
    }
    void CopyFromDrawingSurface(MMControlSurface*, MMDrawingSurface*, const UUBoxBase& box) override
    {
        copies.push_back(box);
        log.push_back("copy");
    }
    void SelectPalette(MMControlSurface*, const MMPaletteEntry*) override { log.push_back("select"); }

    // One list serves all four calls, so a test can check their order, such as an origin set
    // before a copy.
    std::vector<std::string> log;
    std::vector<UUBoxBase> copies;
    // The pointer as last passed, not a copy, so it is good only while the caller's palette lives.
    // SelectPalette does not touch it.
    const MMPaletteEntry* lastPalette = nullptr;
};

class MMTestStage : public MMStage {
public:
    // Only ids 0 to 3 get a cursor. They are added in the body, when all members, including the
    // control they refer to, are built.
    MMTestStage() : cursorControl(this), rootGroup(&taskManager)
    {
        for (int32_t id = 0; id < 4; ++id)
            cursors.Add(id, UUOwned<MMCursor>(ALMake<MMCursor>(&cursorControl, nullptr)));
    }
    ~MMTestStage() override
    {
        // Lets go of the shown cursor before the cursors are destroyed, while the control they
        // were made with still exists.
        cursorControl.Show(nullptr);
        cursors.Clear();
    }

    MMDrawingSurface* GetDrawingSurface() const override { return kTestDrawingSurface; }
    void SetDisplayModeStrategy(MMDisplayModeStrategy* strategy) override { displayMode = strategy; }
    void TakeFocus() override { log.push_back("stage focus"); }
    // The old act is deactivated before the new one is stored and activated. Setting the same act
    // again does not deactivate it, null only drops the old one, and with hasFocus false the new
    // act is kept but not activated.
    void SetFocusAct(MMAct* act) override
    {
        if (focusAct != nullptr && focusAct != act && focusAct->IsActive())
            focusAct->Deactivate();
        focusAct = act;
        if (act != nullptr && hasFocus && !act->IsActive())
            act->Activate();
    }
    MMAct* GetFocusAct() const override { return focusAct; }
    UUBoxBase GetBounds() const override { return {0, 0, 640, 480}; }
    // Regions add up here; the stage never clears them, so a test that wants a clean start clears
    // pending itself.
    void InvalidateRegion(const MMRectangleList& region) override { pending.AddList(region); }
    const MMRectangleList& GetPendingRegion() const override { return pending; }
    MMControlSurface* GetControlSurface() const override { return kTestControlSurface; }
    MMStageSurfaceOperations* GetSurfaceOperations() override { return &surfaces; }
    MMCursor* GetCursor(int32_t id) const override { return cursors.Find(id); }
    MMCursorControl* GetCursorControl() override { return &cursorControl; }
    void SetControlCursor(OSCursor* cursor) override
    {
        controlCursor = cursor;
        ++controlCursorCalls;
    }
    bool HasStageControl() const override { return hasControl; }
    MMTaskManager* GetTaskManager() override { return &taskManager; }
    MMTaskGroup* GetRootTaskGroup() override { return &rootGroup; }
    // The group enters itself in soundGroups. The stage does not delete it.
    MMSceneSoundGroup* MakeSoundGroup() override { return ALMake<MMTestSoundGroup>(&soundGroups); }

    void HandleMouseEvent(const MMMouseEvent& event) override
    {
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
        log.push_back("hot " + std::to_string(id) + " " + std::to_string(time));
    }
    // The second argument is left out of the log.
    void HandleUserMessage(uint64_t wparam, int64_t, int32_t time) override
    {
        log.push_back("user " + std::to_string(wparam) + " " + std::to_string(time));
    }
    // Nothing in the stage runs the queued time or resets hasQueued, so a test that wants it false
    // again has to clear it.
    void QueueTime(int32_t stageTime, bool run) override
    {
        queued.push_back(stageTime);
        queuedRun = run;
        hasQueued = true;
    }
    bool HasQueuedTime() const override { return hasQueued; }
    // Stage time runs 1000 behind the clock.
    int32_t GetStageTime(int32_t clockTime) const override { return clockTime - 1000; }
    bool IsPaused() const override { return paused; }
    int32_t GetFrameState() const override { return frameState; }
    OSWindowRecord* GetStageControlWindow() const override { return nullptr; }

    MMDisplayModeStrategy* displayMode = nullptr;
    MMAct* focusAct = nullptr;
    bool hasFocus = true;
    MMRectangleList pending;
    MMTestSurfaces surfaces;
    MMCursorControl cursorControl;
    MMCursorMap cursors;
    OSCursor* controlCursor = nullptr;
    int32_t controlCursorCalls = 0;
    bool hasControl = true;
    // Must stay declared before rootGroup, whose constructor takes its address; members are built
    // in the order of declaration.
    MMTaskManager taskManager;
    MMTaskGroup rootGroup;
    std::vector<MMTestSoundGroup*> soundGroups;
    std::vector<MMMouseEvent> mouseEvents;
    std::vector<MMKeyEvent> keyEvents;
    std::vector<int32_t> queued;
    bool queuedRun = false;
    bool hasQueued = false;
    bool paused = false;
    int32_t frameState = 0;
    std::vector<std::string> log;
};

// A view with a box, layer, origin and scroll offset; its hit test answers as
// its function says.
class MMTestView : public MMView, public MMViewGeometry {
public:
    using HitFunction = std::function<void(UUPointBase, MMMouseContext&)>;

    // The act is told last, when box and layer are already set, because it orders its views by
    // layer. With a null act the view stands alone.
    MMTestView(MMAct* act, UUBoxBase box, int32_t layer, HitFunction hit = {})
        : act_(act), box_(box), layer_(layer), hit_(std::move(hit))
    {
        if (act_ != nullptr)
            act_->GetViewServices().AddView(this);
    }
    // The act must still be alive here, so a test declares it before its views.
    ~MMTestView() override
    {
        if (act_ != nullptr)
            act_->GetViewServices().RemoveView(this);
    }

    void Detach() override {}
    void Draw(const MMRectangleList&) override { ++draws; }
    void HitTest(UUPointBase point, MMMouseContext& context) override
    {
        // Counted even without a hit function, so a view that is asked and answers nothing shows
        // up too.
        ++hits;
        if (hit_) {
            hit_(point, context);
            // The view joins the context only when an interpreter was hit; an opaque answer or a
            // miss leaves it out.
            if (context.GetHitKind() == kMMHitInterpreter)
                context.AddView(this);
        }
    }
    void Invalidate(const UUBoxBase&) override {}
    void ApplyVisibility(MMVisibility visibility) override { visibility_ = visibility; }
    void SetBox(const UUBoxBase& box) override { box_ = box; }
    void SetLayer(int32_t layer) override { layer_ = layer; }
    void ApplyScrollOffset(UUPointBase offset) override { scroll_ = offset; }

    MMVisibility GetViewVisibility() const override { return visibility_; }
    UUBoxBase GetViewBox() const override { return box_; }
    int32_t GetViewLayer() const override { return layer_; }
    // With the box at (100, 50) and a scroll offset of (0, 20), stage point (130, 60) becomes (30,
    // 30).
    UUPointBase StageToView(UUPointBase point) const override
    {
        return {point.x - box_.left + scroll_.x, point.y - box_.top + scroll_.y};
    }

    int32_t draws = 0;
    int32_t hits = 0;

private:
    MMAct* act_;
    UUBoxBase box_;
    int32_t layer_;
    HitFunction hit_;
    MMVisibility visibility_ = kMMVisible;
    UUPointBase scroll_;
};

// A concrete act for tests.
class MMTestAct : public MM2DAct {
public:
    explicit MMTestAct(MMStage* stage) : MM2DAct(stage, nullptr) {}
};
