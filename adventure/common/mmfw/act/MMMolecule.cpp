/*
 * Joins visuals and mouse interpreters to a scene's enclosure and parts them again before they are
 * freed. The base class reaches the act, stage, enclosure and task group through its scene, and
 * its getters return null when there is none. Detach must run before deletion, as the destructors
 * here neither give up the key focus nor cancel callbacks themselves. The visual classes pass a
 * visibility to their visual and then to the base, which stores the value that SetVisibility
 * compares with.
 */
#include "mmfw/act/MMMolecule.h"

#include <utility>

#include "foundation/uu/UUOwned.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "mmfw/view/MM2DVisual.h"
#include "mmfw/view/MMEnclosure.h"

void MMMolecule::Detach()
{
    // The scene's pointer decides, not the flag: an inactive scene keeps its
    // key-focus molecule without having given it the focus.
    if (scene_ != nullptr && scene_->GetKeyFocus() == this)
        scene_->SetKeyFocus(nullptr);
    // Cancelled last, so a callback made while the focus is being given up is caught too.
    ownCallbacks_.CancelAll();
}

void MMMolecule::SetVisibility(MMVisibility visibility)
{
    // A new molecule counts as visible, so SetVisibility(kMMVisible) on it does nothing, while a
    // first kMMHidden reaches ApplyVisibility.
    if (visibility != visibility_)
        ApplyVisibility(visibility);
}

void MMMolecule::TakeKeyFocus()
{
    if (keyFocus_ || scene_ == nullptr)
        return;
    scene_->TakeFocus();
    scene_->SetKeyFocus(this);
}

MMTaskCallback MMMolecule::MakeHideCallback()
{
    // Made on the first call and handed out again after that. It goes through SetVisibility, so it
    // does nothing to a molecule that is already hidden.
    if (hideCallback_.IsEmpty()) {
        void (MMMolecule::*set)(MMVisibility) = &MMMolecule::SetVisibility;
        hideCallback_ = MakeOwnCallback(UUMakeCallback(this, set, kMMHidden));
    }
    return hideCallback_;
}

MMTaskCallback MMMolecule::MakeKeyFocusCallback()
{
    if (keyFocusCallback_.IsEmpty())
        keyFocusCallback_ = MakeOwnCallback(UUMakeCallback(this, &MMMolecule::TakeKeyFocus));
    return keyFocusCallback_;
}

MMTaskCallback MMMolecule::MakeOwnCallback(UUCallbackRef callback)
{
    // The group is null when the molecule has no scene.
    return ownCallbacks_.Make(GetTaskGroup(), std::move(callback));
}

MMAct* MMMolecule::GetAct() const { return scene_ != nullptr ? scene_->GetAct() : nullptr; }
MMStage* MMMolecule::GetStage() const { return scene_ != nullptr ? scene_->GetStage() : nullptr; }
MMEnclosure* MMMolecule::GetEnclosure() const { return scene_ != nullptr ? scene_->GetEnclosure() : nullptr; }
MMTaskGroup* MMMolecule::GetTaskGroup() const { return scene_ != nullptr ? scene_->GetTaskGroup() : nullptr; }
MMSoundGroup* MMMolecule::GetSoundGroup() const
{
    return scene_ != nullptr ? scene_->GetSoundGroup() : nullptr;
}

MMPlanarVisualMolecule::MMPlanarVisualMolecule(MMScene* scene, MM2DVisual* visual) : MMMolecule(scene), visual_(visual)
{
    if (visual_ != nullptr && GetEnclosure() != nullptr)
        GetEnclosure()->AddVisual(visual_);
}

MMPlanarVisualMolecule::~MMPlanarVisualMolecule()
{
    if (visual_ == nullptr)
        return;
    // The visual is asked, not the scene, so one that never joined an enclosure is simply deleted.
    if (visual_->GetEnclosure() != nullptr)
        visual_->GetEnclosure()->RemoveVisual(visual_);
    delete visual_;
}

void MMPlanarVisualMolecule::ApplyVisibility(MMVisibility visibility)
{
    if (visual_ != nullptr)
        visual_->SetVisible(visibility);
    MMMolecule::ApplyVisibility(visibility);
}

int32_t MMPlanarVisualMolecule::GetLayer() const { return visual_ != nullptr ? visual_->GetLayer() : 0; }

void MMPlanarVisualMolecule::SetLayer(int32_t layer)
{
    if (visual_ != nullptr)
        visual_->SetLayer(layer);
}

UUPointBase MMPlanarVisualMolecule::GetPosition() const
{
    return visual_ != nullptr ? visual_->GetPosition() : UUPointBase();
}

void MMPlanarVisualMolecule::SetPosition(UUPointBase position)
{
    if (visual_ != nullptr)
        visual_->SetPosition(position);
}

// The scene must not be null: its act is read before the other constructors, which test for null,
// are entered.
MM2DMouseVisualMolecule::MM2DMouseVisualMolecule(MMScene* scene, const MMTaskCallback& action, const UUBoxBase& box,
                                                 int32_t layer, MMCursor* cursor)
    : MM2DMouseVisualMolecule(scene, ALMake<MMSingleEventInterpreter>(scene->GetAct(), action, cursor), box, layer)
{
}

MM2DMouseVisualMolecule::MM2DMouseVisualMolecule(MMScene* scene, MMMouseInterpreter* interpreter,
                                                 const UUBoxBase& box, int32_t layer)
    : MM2DMouseVisualMolecule(scene, interpreter, ALMake<MM2DBoxVisual>(box, layer))
{
}

MM2DMouseVisualMolecule::MM2DMouseVisualMolecule(MMScene* scene, MMMouseInterpreter* interpreter, MM2DVisual* visual)
    : MMPlanarVisualMolecule(scene, visual), interpreter_(interpreter)
{
    if (visual != nullptr)
        visual->SetInterpreter(interpreter_);
}

MM2DMouseVisualMolecule::~MM2DMouseVisualMolecule()
{
    // This runs before the base destructor, so the visual still exists; clearing its pointer keeps
    // it from holding a destroyed interpreter until the base deletes it.
    if (GetVisual() != nullptr)
        GetVisual()->SetInterpreter(nullptr);
    UUOwned<MMMouseInterpreter>::DestroyObject(interpreter_);
}

void MM2DMouseVisualMolecule::Detach()
{
    if (interpreter_ != nullptr)
        interpreter_->ReleaseMouseContext();
    MMPlanarVisualMolecule::Detach();
}

void MM2DMouseVisualMolecule::ApplyVisibility(MMVisibility visibility)
{
    // Other visibilities leave the mouse context alone.
    if (visibility == kMMHidden && interpreter_ != nullptr)
        interpreter_->ReleaseMouseContext();
    MMPlanarVisualMolecule::ApplyVisibility(visibility);
}

// Both constructors make the visual themselves, so the later methods use it without a null test.
MM2DPictureMolecule::MM2DPictureMolecule(MMScene* scene, UUPointBase position, int32_t layer)
    : MMMolecule(scene), visual_(ALMake<MM2DPictureVisual>(position, layer))
{
    Attach();
}

MM2DPictureMolecule::MM2DPictureMolecule(MMScene* scene, const MMResourceReference& picture, UUPointBase position,
                                         int32_t layer)
    : MMMolecule(scene), visual_(ALMake<MM2DPictureVisual>(position, picture, layer))
{
    Attach();
}

void MM2DPictureMolecule::Attach()
{
    if (GetEnclosure() != nullptr)
        GetEnclosure()->AddVisual(visual_);
}

MM2DPictureMolecule::~MM2DPictureMolecule()
{
    // Without this step the enclosure would be left with a pointer to a deleted visual.
    if (visual_->GetEnclosure() != nullptr)
        visual_->GetEnclosure()->RemoveVisual(visual_);
    delete visual_;
}

void MM2DPictureMolecule::ApplyVisibility(MMVisibility visibility)
{
    visual_->SetVisible(visibility);
    MMMolecule::ApplyVisibility(visibility);
}
