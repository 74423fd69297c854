/*
 * Ties a molecule to its scene: focus changes and the getters go through the scene pointer, and
 * the getters give null without one. The callbacks pair a member call with the scene's task group.
 */
#include "mmfw/MMMolecule.h"

#include "mmfw/MMScene.h"

void MMMolecule::Detach()
{
    // The scene's pointer decides, not the flag: an inactive scene keeps its
    // key-focus molecule without having given it the focus.
    if (scene_ != nullptr && scene_->GetKeyFocus() == this)
        scene_->SetKeyFocus(nullptr);
}

void MMMolecule::SetVisibility(MMVisibility visibility)
{
    // ApplyVisibility is virtual and is what stores the value, so an override that skips the base
    // version leaves visibility_ as it was, and the same request is applied again next time.
    if (visibility != visibility_)
        ApplyVisibility(visibility);
}

void MMMolecule::TakeKeyFocus()
{
    if (keyFocus_ || scene_ == nullptr)
        return;
    // The scene takes the act's focus before it names its molecule, as a scene without it only
    // remembers the choice.
    scene_->TakeFocus();
    scene_->SetKeyFocus(this);
}

MMTaskCallback MMMolecule::MakeHideCallback()
{
    void (MMMolecule::*set)(MMVisibility) = &MMMolecule::SetVisibility;
    return MMTaskCallback(GetTaskGroup(), UUMakeCallback(this, set, kMMHidden));
}

MMTaskCallback MMMolecule::MakeKeyFocusCallback()
{
    return MMTaskCallback(GetTaskGroup(), UUMakeCallback(this, &MMMolecule::TakeKeyFocus));
}

MMAct* MMMolecule::GetAct() const { return scene_ != nullptr ? scene_->GetAct() : nullptr; }
MMStage* MMMolecule::GetStage() const { return scene_ != nullptr ? scene_->GetStage() : nullptr; }
MMEnclosure* MMMolecule::GetEnclosure() const { return scene_ != nullptr ? scene_->GetEnclosure() : nullptr; }
MMTaskGroup* MMMolecule::GetTaskGroup() const { return scene_ != nullptr ? scene_->GetTaskGroup() : nullptr; }
MMSceneSoundGroup* MMMolecule::GetSoundGroup() const
{
    return scene_ != nullptr ? scene_->GetSoundGroup() : nullptr;
}
