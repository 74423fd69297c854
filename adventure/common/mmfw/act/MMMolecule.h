#pragma once
// A molecule groups the visuals a scene shows and the interpreters that
// answer for them, keeps a visibility and may hold the scene's key focus.
// Scenes own their molecules and destroy them with detach, then delete.
//
// The callbacks a molecule posts to itself run in a later frame; it makes
// them through MakeOwnCallback (as MakeHideCallback and MakeKeyFocusCallback
// do), and Detach cancels every one, so none runs on a molecule that has
// gone. Every molecule class that posts callbacks to itself does the same.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "mmfw/task/MMSelfCallbacks.h"
#include "mmfw/task/MMTaskCallback.h"
#include "mmfw/view/MMVisual.h"

class MM2DPictureVisual;
class MM2DVisual;
class MMAct;
class MMCursor;
class MMEnclosure;
class MMMouseInterpreter;
class MMResourceReference;
class MMScene;
class MMSoundGroup;
class MMStage;
class MMTaskGroup;

class MMMolecule : public ALObject {
public:
    explicit MMMolecule(MMScene* scene) : scene_(scene) {}
    virtual ~MMMolecule() = default;
    MMMolecule(const MMMolecule&) = delete;
    MMMolecule& operator=(const MMMolecule&) = delete;

    // Run before deletion: gives up the scene's key focus and cancels the
    // callbacks the molecule made to itself.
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
    // A task of the scene's group that calls a callback bound to this
    // molecule, until the molecule detaches.
    MMTaskCallback MakeOwnCallback(UUCallbackRef callback);

    MMScene* GetScene() const { return scene_; }
    MMAct* GetAct() const;
    MMStage* GetStage() const;
    MMEnclosure* GetEnclosure() const;
    MMTaskGroup* GetTaskGroup() const;
    MMSoundGroup* GetSoundGroup() const;

private:
    MMVisibility visibility_ = kMMVisible;
    MMScene* scene_;
    bool keyFocus_ = false;
    MMSelfCallbacks ownCallbacks_;
    // Made once each.
    MMTaskCallback hideCallback_;
    MMTaskCallback keyFocusCallback_;
};

// A molecule of one owned 2-D visual, kept in the scene's enclosure.
class MMPlanarVisualMolecule : public MMMolecule {
public:
    // Takes the visual over and adds it to the scene's enclosure.
    MMPlanarVisualMolecule(MMScene* scene, MM2DVisual* visual);
    // Takes the visual out of the enclosure and deletes it.
    ~MMPlanarVisualMolecule() override;

    void ApplyVisibility(MMVisibility visibility) override;
    virtual int32_t GetLayer() const;
    virtual void SetLayer(int32_t layer);
    virtual UUPointBase GetPosition() const;
    virtual void SetPosition(UUPointBase position);

    MM2DVisual* GetVisual() const { return visual_; }

private:
    MM2DVisual* visual_;
};

// A visual with an owned interpreter that answers for it.
class MM2DMouseVisualMolecule : public MMPlanarVisualMolecule {
public:
    // An invisible box that fires the action on a press.
    MM2DMouseVisualMolecule(MMScene* scene, const MMTaskCallback& action, const UUBoxBase& box, int32_t layer,
                            MMCursor* cursor);
    MM2DMouseVisualMolecule(MMScene* scene, MMMouseInterpreter* interpreter, const UUBoxBase& box, int32_t layer);
    MM2DMouseVisualMolecule(MMScene* scene, MMMouseInterpreter* interpreter, MM2DVisual* visual);
    // The interpreter goes first (it releases the act's mouse context).
    ~MM2DMouseVisualMolecule() override;

    // Releases the act's mouse context first, so that what the interpreter
    // posts on leaving is cancelled with the molecule's own callbacks.
    void Detach() override;
    // Hiding releases the act's mouse context first.
    void ApplyVisibility(MMVisibility visibility) override;

    MMMouseInterpreter* GetInterpreter() const { return interpreter_; }

private:
    MMMouseInterpreter* interpreter_;
};

// A molecule of one picture visual.
class MM2DPictureMolecule : public MMMolecule {
public:
    // Without a picture yet.
    MM2DPictureMolecule(MMScene* scene, UUPointBase position, int32_t layer);
    MM2DPictureMolecule(MMScene* scene, const MMResourceReference& picture, UUPointBase position, int32_t layer);
    ~MM2DPictureMolecule() override;

    void ApplyVisibility(MMVisibility visibility) override;

    MM2DPictureVisual* GetVisual() const { return visual_; }

private:
    void Attach();

    MM2DPictureVisual* visual_;
};
