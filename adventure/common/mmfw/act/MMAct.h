#pragma once
// An act is what the stage shows at one time: its scenes, the views that show
// their enclosures, the mouse context and (for the 2-D act) the dirty region.
// The act does not own its scenes and views; they add and remove themselves
// through the act's service objects.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUList.h"
#include "mmfw/act/MMActServices.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "mmfw/input/MMMouseContext.h"
#include "mmfw/stage/MMStageInterface.h"
#include "mmfw/task/MMRectangleList.h"

class MM2DTransitionEffect;
class MMDisplayModeStrategy;
class MMMouseInterpreter;
class MMScene;
class MMView;

class MMAct : public ALObject {
public:
    MMAct(MMStage* stage, MMDisplayModeStrategy* strategy);
    virtual ~MMAct();
    MMAct(const MMAct&) = delete;
    MMAct& operator=(const MMAct&) = delete;

    // Run before deletion: the stage forgets the act as its focus act.
    virtual void Detach();

    virtual void SetDefaultTransition(MM2DTransitionEffect* effect) = 0;
    virtual MM2DTransitionEffect* GetDefaultTransition() const = 0;
    virtual void SetNextTransition(MM2DTransitionEffect* effect) = 0;
    virtual MM2DTransitionEffect* GetNextTransition() const = 0;
    virtual void SetPalette(const MMPaletteEntry* entries) = 0;
    virtual const MMPaletteEntry* GetPalette() const = 0;
    virtual void Repaint() = 0;
    virtual void Present() = 0;
    virtual void Draw() = 0;

    virtual void OnApplicationActivate();
    virtual void OnApplicationDeactivate();
    virtual void OnWindowActivate();
    virtual void OnWindowDeactivate();
    virtual void Activate();
    virtual void Deactivate();
    virtual void OnStagePause();
    virtual void OnStageResume();
    virtual void HandleMouseEvent(const MMMouseEvent& event);
    virtual void HandleMouseLeave();
    virtual bool HandleKey(const MMKeyEvent& event);
    virtual void HandleUserMessage(int64_t) {}
    virtual void InvalidateRect(const UUBoxBase& box) = 0;

    void TakeFocus();
    void SetFocusScene(MMScene* scene);
    MMScene* GetFocusScene() const { return focusScene_; }
    void AddScene(MMScene* scene);
    void RemoveScene(MMScene* scene);
    void AddView(MMView* view);
    void RemoveView(MMView* view);
    void SortViews();
    // The first view's layer is below the second's.
    static bool CompareViewLayers(MMView* const& a, MMView* const& b);

    // Leaves the act without a mouse context when its view path holds the
    // view.
    void ReleaseMouseContext(MMView* view);
    // Changes the mouse context: leave for the old interpreter, enter for the
    // new one, capture ended.
    void SetMouseContext(const MMMouseContext& context);
    const MMMouseContext& GetMouseContext() const { return mouseContext_; }
    bool IsCaptured() const { return captured_; }

    MMStage* GetStage() const { return stage_; }
    bool IsActive() const { return active_; }
    MMSceneServices& GetSceneServices() { return sceneServices_; }
    MMViewServices& GetViewServices() { return viewServices_; }
    const UUList<MMScene*>& GetScenes() const { return scenes_; }
    const UUList<MMView*>& GetViews() const { return views_; }

protected:
    // The cursor control shows the stage's cursor 0.
    void ShowDefaultCursor();

private:
    MMStage* stage_;
    bool active_ = false;
    MMScene* focusScene_ = nullptr;
    UUList<MMScene*> scenes_;
    UUList<MMView*> views_;
    bool captured_ = false;
    MMMouseContext mouseContext_;
    MMClassSceneServices<MMAct> sceneServices_;
    MMClassViewServices<MMAct> viewServices_;
};

class MM2DAct : public MMAct {
public:
    MM2DAct(MMStage* stage, MMDisplayModeStrategy* strategy);
    ~MM2DAct() override = default;

    void Detach() override;
    void SetDefaultTransition(MM2DTransitionEffect* effect) override { defaultTransition_ = effect; }
    MM2DTransitionEffect* GetDefaultTransition() const override { return defaultTransition_; }
    void SetNextTransition(MM2DTransitionEffect* effect) override { nextTransition_ = effect; }
    MM2DTransitionEffect* GetNextTransition() const override { return nextTransition_; }
    // 256 entries are copied in and become pending; null clears the pending
    // palette.
    void SetPalette(const MMPaletteEntry* entries) override;
    const MMPaletteEntry* GetPalette() const override { return palettePending_ ? palette_ : nullptr; }
    void Repaint() override;
    void Present() override;
    void Draw() override;
    void InvalidateRect(const UUBoxBase& box) override;

    const MMRectangleList& GetDirtyRegion() const { return dirty_; }

private:
    MMRectangleList dirty_;
    MM2DTransitionEffect* nextTransition_ = nullptr;
    MMPaletteEntry palette_[kMMPaletteSize] = {};
    bool palettePending_ = false;
    MM2DTransitionEffect* defaultTransition_ = nullptr;
};
