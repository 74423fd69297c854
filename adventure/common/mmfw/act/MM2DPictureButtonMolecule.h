#pragma once
// A picture button: an owned button visual with an owned push-button
// interpreter that fires when the button is clicked.
#include "mmfw/act/MMMolecule.h"
#include "mmfw/task/MMTaskCallback.h"

class MM2DPictureButtonVisual;
class MMCursor;
class MMMouseInterpreter;

class MM2DPictureButtonMolecule : public MMMolecule {
public:
    // Takes the visual over with a new push-button interpreter.
    MM2DPictureButtonMolecule(MMScene* scene, MM2DPictureButtonVisual* visual, const MMTaskCallback& action,
                              MMCursor* cursor);
    // Takes the visual and the interpreter over.
    MM2DPictureButtonMolecule(MMScene* scene, MM2DPictureButtonVisual* visual, MMMouseInterpreter* interpreter);
    // The visual leaves the enclosure; the interpreter, then the visual, go.
    ~MM2DPictureButtonMolecule() override;

    // Hiding releases the act's mouse context first, so a hidden button
    // stops tracking and never fires.
    void ApplyVisibility(MMVisibility visibility) override;

    MM2DPictureButtonVisual* GetVisual() const { return visual_; }
    MMMouseInterpreter* GetInterpreter() const { return interpreter_; }

private:
    // The interpreter answers for the visual, which joins the enclosure.
    void AttachVisual();

    MM2DPictureButtonVisual* visual_;
    MMMouseInterpreter* interpreter_;
};
