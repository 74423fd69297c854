/*
 * Keeps a button visual and the mouse interpreter that answers for it together for the life of the
 * molecule. Both constructors end in AttachVisual, which links the two and puts the visual into
 * the scene's enclosure; the destructor undoes these steps before it frees either object.
 */
#include "mmfw/act/MM2DPictureButtonMolecule.h"

#include "foundation/uu/UUOwned.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "mmfw/view/MMEnclosure.h"

// The scene must not be null here, since its act is read to make the interpreter.
MM2DPictureButtonMolecule::MM2DPictureButtonMolecule(MMScene* scene, MM2DPictureButtonVisual* visual,
                                                     const MMTaskCallback& action, MMCursor* cursor)
    : MMMolecule(scene), visual_(visual),
      interpreter_(ALMake<MM2DPushButtonInterpreter>(scene->GetAct(), action, visual, cursor))
{
    AttachVisual();
}

MM2DPictureButtonMolecule::MM2DPictureButtonMolecule(MMScene* scene, MM2DPictureButtonVisual* visual,
                                                     MMMouseInterpreter* interpreter)
    : MMMolecule(scene), visual_(visual), interpreter_(interpreter)
{
    AttachVisual();
}

void MM2DPictureButtonMolecule::AttachVisual()
{
    if (visual_ == nullptr)
        return;
    visual_->SetInterpreter(interpreter_);
    if (GetEnclosure() != nullptr)
        GetEnclosure()->AddVisual(visual_);
}

MM2DPictureButtonMolecule::~MM2DPictureButtonMolecule()
{
    if (visual_ != nullptr && visual_->GetEnclosure() != nullptr)
        visual_->GetEnclosure()->RemoveVisual(visual_);
    // The visual outlives the interpreter by one step, so its pointer to it is cleared before the
    // interpreter is destroyed.
    if (visual_ != nullptr)
        visual_->SetInterpreter(nullptr);
    UUOwned<MMMouseInterpreter>::DestroyObject(interpreter_);
    delete visual_;
}

void MM2DPictureButtonMolecule::ApplyVisibility(MMVisibility visibility)
{
    if (visibility == kMMHidden && interpreter_ != nullptr)
        interpreter_->ReleaseMouseContext();
    if (visual_ != nullptr)
        visual_->SetVisible(visibility);
    MMMolecule::ApplyVisibility(visibility);
}
