#pragma once
// A molecule groups the visuals a scene shows and the interpreters that
// answer for them, keeps a visibility and may hold the scene's key focus.
// Scenes own their molecules and destroy them with detach, then delete.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "mmfw/MMInputStrategyEvent.h"
#include "mmfw/MMTaskCallback.h"
#include "mmfw/MMVisual.h"

class MMAct;
class MMEnclosure;
class MMScene;
class MMSceneSoundGroup;
class MMStage;
class MMTaskGroup;

class MMMolecule : public ALObject {
public:
    explicit MMMolecule(MMScene* scene) : scene_(scene) {}
    virtual ~MMMolecule() = default;
    MMMolecule(const MMMolecule&) = delete;
    MMMolecule& operator=(const MMMolecule&) = delete;

    // Run before deletion: gives up the scene's key focus.
    virtual void Detach();
    virtual void GainKeyFocus() { keyFocus_ = true; }
    virtual void LoseKeyFocus() { keyFocus_ = false; }
    // False: not handled.
    virtual bool HandleKey(const MMKeyEvent&) { return false; }
    virtual void ApplyVisibility(MMVisibility visibility) { visibility_ = visibility; }

    // Applies a new visibility only when it differs from the current one.
    void SetVisibility(MMVisibility visibility);
    MMVisibility GetVisibility() const { return visibility_; }
    // Makes the scene the act's focus scene and this its key-focus molecule.
    void TakeKeyFocus();
    bool HasKeyFocus() const { return keyFocus_; }

    // A task of the scene's group that hides the molecule.
    MMTaskCallback MakeHideCallback();
    // A task of the scene's group that gives the molecule the key focus.
    MMTaskCallback MakeKeyFocusCallback();

    MMScene* GetScene() const { return scene_; }
    MMAct* GetAct() const;
    MMStage* GetStage() const;
    MMEnclosure* GetEnclosure() const;
    MMTaskGroup* GetTaskGroup() const;
    MMSceneSoundGroup* GetSoundGroup() const;

private:
    MMVisibility visibility_ = kMMVisible;
    MMScene* scene_;
    bool keyFocus_ = false;
};
