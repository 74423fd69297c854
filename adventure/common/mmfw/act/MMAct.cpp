/*
 * Runs what the stage shows: activation and keys go to scenes, mouse events to one interpreter,
 * and changed areas to the screen. Views are sorted by layer, so painting walks the list forwards
 * and hit-testing walks it backwards. Each mouse event first picks its interpreter through
 * SetMouseContext, which pairs the leave and enter calls, unless an interpreter holds the capture.
 * For output, InvalidateRect gathers dirty boxes, Draw paints them and passes the region to the
 * stage, and Present copies the stage's pending region to the control surface. A pending palette
 * is loaded by Draw and dropped at the end of Present.
 */
#include "mmfw/act/MMAct.h"

#include <cstring>

#include "mmfw/act/MMTransition.h"
#include "mmfw/input/MMCursor.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMView.h"

MMAct::MMAct(MMStage* stage, MMDisplayModeStrategy* strategy)
    : stage_(stage), sceneServices_(this), viewServices_(this)
{
    if (stage_ != nullptr)
        stage_->SetDisplayModeStrategy(strategy);
}

MMAct::~MMAct()
{
    scenes_.Clear();
    views_.Clear();
}

void MMAct::Detach()
{
    if (stage_ != nullptr && stage_->GetFocusAct() == this)
        stage_->SetFocusAct(nullptr);
}

void MMAct::TakeFocus()
{
    // Nothing in this method sets active_; that is left to Activate.
    if (active_ || stage_ == nullptr)
        return;
    stage_->TakeFocus();
    stage_->SetFocusAct(this);
}

void MMAct::SetFocusScene(MMScene* scene)
{
    if (scene == focusScene_)
        return;
    if (focusScene_ != nullptr && focusScene_->IsActive())
        focusScene_->Deactivate();
    focusScene_ = scene;
    // An inactive act only remembers the scene; Activate starts it later.
    if (focusScene_ != nullptr && active_)
        focusScene_->Activate();
}

void MMAct::Activate()
{
    active_ = true;
    if (focusScene_ != nullptr)
        focusScene_->Activate();
}

void MMAct::Deactivate()
{
    // focusScene_ is kept, so the next Activate wakes the same scene.
    if (focusScene_ != nullptr)
        focusScene_->Deactivate();
    active_ = false;
}

void MMAct::OnApplicationActivate() { scenes_.ForEach(&MMScene::OnApplicationActivate); }
void MMAct::OnApplicationDeactivate() { scenes_.ForEach(&MMScene::OnApplicationDeactivate); }
void MMAct::OnWindowActivate() { scenes_.ForEach(&MMScene::OnWindowActivate); }
void MMAct::OnWindowDeactivate() { scenes_.ForEach(&MMScene::OnWindowDeactivate); }
void MMAct::OnStagePause() { scenes_.ForEach(&MMScene::OnStagePause); }
void MMAct::OnStageResume() { scenes_.ForEach(&MMScene::OnStageResume); }

bool MMAct::HandleKey(const MMKeyEvent& event)
{
    return focusScene_ != nullptr && focusScene_->HandleKey(event);
}

void MMAct::AddScene(MMScene* scene) { scenes_.PushBack(scene); }

void MMAct::RemoveScene(MMScene* scene)
{
    auto it = scenes_.Find(scene);
    if (it != scenes_.End())
        scenes_.Erase(it);
    // A scene that goes without having detached must not stay the focus.
    if (focusScene_ == scene)
        focusScene_ = nullptr;
}

bool MMAct::CompareViewLayers(MMView* const& a, MMView* const& b) { return a->GetLayer() < b->GetLayer(); }

void MMAct::AddView(MMView* view)
{
    views_.PushBack(view);
    SortViews();
}

void MMAct::RemoveView(MMView* view)
{
    auto it = views_.Find(view);
    if (it != views_.End())
        views_.Erase(it);
}

// Lowest layer first: layers 5, 1, 3 become 1, 3, 5, so 5 is painted last and hit-tested first.
// After a view's layer changes, the list must be sorted again to keep this order.
void MMAct::SortViews() { views_.Sort(&MMAct::CompareViewLayers); }

void MMAct::ShowDefaultCursor()
{
    if (stage_ != nullptr && stage_->GetCursorControl() != nullptr)
        stage_->GetCursorControl()->SetCursor(stage_->GetCursor(kMMCursorArrow));
}

void MMAct::SetMouseContext(const MMMouseContext& context)
{
    MMMouseInterpreter* old = mouseContext_.GetInterpreter();
    if (context.GetInterpreter() == old) {
        // The same interpreter reached through another view: its path is
        // what converts points into its coordinates, so it is taken over.
        mouseContext_ = context;
        return;
    }
    // Context and capture are cleared before OnLeave, so a release that OnLeave causes finds the
    // context already empty and cannot send a second leave.
    mouseContext_ = MMMouseContext();
    captured_ = false;
    if (old != nullptr)
        old->OnLeave();
    mouseContext_ = context;
    if (MMMouseInterpreter* interpreter = mouseContext_.GetInterpreter())
        interpreter->OnEnter();
    else
        ShowDefaultCursor();
}

void MMAct::HandleMouseEvent(const MMMouseEvent& event)
{
    // While captured, the hit test is skipped and the interpreter gets the events even when the
    // point lies outside its view.
    if (!captured_) {
        const UUPointBase point(event.x, event.y);
        MMMouseContext found;
        for (auto it = views_.End(); it != views_.Begin();) {
            --it;
            MMView* view = *it;
            if (!view->IsVisible() || !view->GetBox().Contains(point))
                continue;
            view->HitTest(point, found);
            // A hit of any kind ends the search, so a view on top hides those below it even where
            // no interpreter answers; the context is then emptied.
            if (found.GetHitKind() != kMMHitNothing)
                break;
        }
        SetMouseContext(found.GetHitKind() == kMMHitInterpreter ? found : MMMouseContext());
    }
    MMMouseInterpreter* interpreter = mouseContext_.GetInterpreter();
    if (interpreter == nullptr) {
        ShowDefaultCursor();
        return;
    }
    MMMouseEvent local = event;
    const UUPointBase point = mouseContext_.StageToLocal(UUPointBase(event.x, event.y));
    local.x = point.x;
    local.y = point.y;
    const bool capture = interpreter->HandleEvent(local);
    // The interpreter may have released the context while handling the event;
    // a capture it asks for then would hold nothing and stop every later hit
    // test, so it is not kept.
    if (mouseContext_.GetInterpreter() != interpreter) {
        captured_ = false;
        return;
    }
    // Decided anew by each event: the capture lasts only as long as HandleEvent returns true.
    captured_ = capture;
    if (stage_ != nullptr && stage_->GetCursorControl() != nullptr)
        stage_->GetCursorControl()->SetCursor(interpreter->GetCursor());
}

void MMAct::HandleMouseLeave() { SetMouseContext(MMMouseContext()); }

void MMAct::ReleaseMouseContext(MMView* view)
{
    if (mouseContext_.ContainsView(view))
        SetMouseContext(MMMouseContext());
}

MM2DAct::MM2DAct(MMStage* stage, MMDisplayModeStrategy* strategy) : MMAct(stage, strategy) {}

void MM2DAct::Detach() { MMAct::Detach(); }

void MM2DAct::SetPalette(const MMPaletteEntry* entries)
{
    if (entries == nullptr) {
        palettePending_ = false;
        return;
    }
    // Copies kMMPaletteSize entries whatever the caller holds, so a shorter table must not be
    // passed.
    std::memcpy(palette_, entries, sizeof palette_);
    palettePending_ = true;
}

void MM2DAct::InvalidateRect(const UUBoxBase& box)
{
    if (!box.IsEmpty())
        dirty_.AddRect(box);
}

void MM2DAct::Draw()
{
    if (dirty_.IsEmpty())
        return;
    MMStage* stage = GetStage();
    dirty_.Sort();
    MMDrawingSurface* drawing = stage != nullptr ? stage->GetDrawingSurface() : nullptr;
    if (palettePending_ && drawing != nullptr) {
        uint32_t colours[kMMPaletteSize];
        for (int32_t i = 0; i < kMMPaletteSize; ++i)
            colours[i] = MMPaletteColour(palette_[i]);
        drawing->SetPalette(colours);
    }
    for (MMView* view : GetViews())
        if (view->IsVisible() && dirty_.Intersects(view->GetBox()))
            view->Draw(dirty_);
    if (stage != nullptr) {
        // A new palette alters colours outside the dirty boxes too, so the whole stage has to be
        // copied again.
        if (palettePending_)
            stage->InvalidateRegion(MMRectangleList(stage->GetBounds()));
        else
            stage->InvalidateRegion(dirty_);
    }
    dirty_.Clear();
}

void MM2DAct::Present()
{
    MMStage* stage = GetStage();
    if (stage == nullptr)
        return;
    const MMRectangleList region = stage->GetPendingRegion();
    // With nothing to copy, the pending palette and the next transition are kept for a later call.
    if (region.IsEmpty())
        return;
    MMDrawingSurface* drawing = stage->GetDrawingSurface();
    MMControlSurface* control = stage->GetControlSurface();
    const UUPointBase corner = stage->GetBounds().TopLeft();
    if (drawing != nullptr)
        drawing->SetOrigin(corner.x, corner.y);
    const MMPaletteEntry* palette = GetPalette();
    MM2DTransitionEffect* effect = nextTransition_ != nullptr ? nextTransition_ : defaultTransition_;
    // An effect gets one box around the whole region, the cut gets each box alone: for two 10 by
    // 10 boxes at (0, 0) and (90, 90) the effect covers 100 by 100, the cut just 200 pixels.
    if (effect != nullptr) {
        effect->Run(control, drawing, region.GetBounds(), palette);
    } else {
        MM2DTransitionCut cut;
        for (const UUBoxBase& box : region)
            cut.Run(control, drawing, box, palette);
    }
    // Run was given the surface and may have moved its origin, so the stage corner is set again.
    if (drawing != nullptr)
        drawing->SetOrigin(corner.x, corner.y);
    // Both serve a single presentation; the default transition stays.
    SetPalette(nullptr);
    SetNextTransition(nullptr);
}

// Copies the whole stage without a transition; the dirty region, the pending palette and the next
// transition stay as they are.
void MM2DAct::Repaint()
{
    MMStage* stage = GetStage();
    if (stage == nullptr)
        return;
    MMDrawingSurface* drawing = stage->GetDrawingSurface();
    MMControlSurface* control = stage->GetControlSurface();
    if (drawing == nullptr || control == nullptr)
        return;
    const UUBoxBase bounds = stage->GetBounds();
    drawing->SetOrigin(bounds.left, bounds.top);
    control->CopyFromDrawingSurface(*drawing, bounds);
    drawing->SetOrigin(bounds.left, bounds.top);
}
