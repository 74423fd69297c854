/*
 * Edits a bounded, zero-terminated byte buffer and keeps two visuals in step with it. SetText and
 * HandleKey change buffer_ and length_ together, then call Refresh, which invalidates the text and
 * places the caret anew. Key focus drives the caret thread: gaining it schedules the thread at
 * once, losing it sets an infinite wait and hides the caret. The molecule owns its visuals,
 * thread, interpreter and buffer.
 */
#include "mmfw/text/MM2DTextEditMolecule.h"

#include <climits>
#include <cstring>

#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUDelete.h"
#include "foundation/uu/UUString.h"
#include "mmfw/act/MMAct.h"
#include "mmfw/input/MMCursor.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/stage/MMStageInterface.h"
#include "mmfw/text/MM2DTextEditVisuals.h"
#include "mmfw/view/MMEnclosure.h"

MM2DTextEditMolecule::MM2DTextEditMolecule(MMScene* scene, int32_t maxLength, UUPointBase origin, int32_t fieldWidth,
                                           MMVerticalAlignment verticalAlignment, const MMColor& textColor,
                                           MMFont* font, const MMColor& caretColor, int32_t layer)
    : MMMolecule(scene), maxLength_(maxLength > 0 ? maxLength : 0)
{
    // The visual receives this while buffer_ is still null and length_ is zero; the caret position
    // is asked for only after the buffer exists.
    textVisual_ =
        ALMake<MM2DStandardTEditTextVisual>(this, origin, layer, font, textColor, verticalAlignment, fieldWidth);
    caretVisual_ = ALMake<MM2DStandardTEditCursorVisual>(UUPointBase(0, 0), layer + 1, caretColor, font);

    caretThread_ = ALMake<MM2DTEditCursorThread>(GetTaskGroup(), caretVisual_);
    caretThread_->Start();
    // Started but left waiting without end until GainKeyFocus reschedules it.
    caretThread_->Reschedule(MMAbstractThread::kInfiniteTime);

    MMStage* stage = GetStage();
    interpreter_ = ALMake<MMSingleEventInterpreter>(GetAct(), MakeKeyFocusCallback(),
                                                    stage != nullptr ? stage->GetCursor(kMMCursorArrow) : nullptr);
    textVisual_->SetInterpreter(interpreter_);

    // One byte more than maxLength_ holds the terminating zero, so even a field of length zero has
    // a valid empty string.
    buffer_ = static_cast<char*>(ALNew(static_cast<std::size_t>(maxLength_) + 1, ALApplicationAllocator.load(), true));
    buffer_[0] = '\0';

    if (MMEnclosure* enclosure = GetEnclosure()) {
        enclosure->AddVisual(textVisual_);
        enclosure->AddVisual(caretVisual_);
    }
    caretVisual_->SetVisible(kMMHidden);
    caretVisual_->SetPosition(textVisual_->GetCaretPosition());
}

MM2DTextEditMolecule::~MM2DTextEditMolecule()
{
    // The visuals leave the enclosure before they are destroyed, so it keeps no pointer to them.
    if (MMEnclosure* enclosure = GetEnclosure()) {
        enclosure->RemoveVisual(textVisual_);
        enclosure->RemoveVisual(caretVisual_);
    }
    UUDestroy(interpreter_);
    UUDestroy(caretThread_);
    UUDestroy(caretVisual_);
    UUDestroy(textVisual_);
    ALDelete(buffer_);
}

void MM2DTextEditMolecule::SetText(const char* text)
{
    // The bound passed counts the terminating zero: a maxLength_ of 4 passes 5.
    length_ = UUCopyBounded(buffer_, maxLength_ + 1, text != nullptr ? text : "");
    Refresh();
}

void MM2DTextEditMolecule::Refresh()
{
    textVisual_->Invalidate();
    caretVisual_->SetPosition(textVisual_->GetCaretPosition());
}

void MM2DTextEditMolecule::ApplyVisibility(MMVisibility visibility)
{
    if (visibility == kMMHidden) {
        interpreter_->ReleaseMouseContext();
        MMScene* scene = GetScene();
        // Either sign of focus is enough, the molecule's own state or the scene's record.
        if (scene != nullptr && (HasKeyFocus() || scene->GetKeyFocus() == this))
            scene->SetKeyFocus(nullptr);
    }
    MMMolecule::ApplyVisibility(visibility);
    textVisual_->SetVisible(visibility);
}

void MM2DTextEditMolecule::GainKeyFocus()
{
    MMMolecule::GainKeyFocus();
    caretThread_->Reschedule(0);
}

void MM2DTextEditMolecule::LoseKeyFocus()
{
    // The thread is put to wait first, then the caret is hidden, so a blink phase that left it
    // visible does not remain on screen.
    caretThread_->Reschedule(MMAbstractThread::kInfiniteTime);
    caretVisual_->SetVisible(kMMHidden);
    MMMolecule::LoseKeyFocus();
}

bool MM2DTextEditMolecule::HandleKey(const MMKeyEvent& event)
{
    switch (event.code) {
    case kMMKeyCodeCharacter: {
        // Control characters, and the zero that would end the text early.
        if (event.character < ' ')
            return false;
        const int32_t added = event.secondByte != 0 ? 2 : 1;
        // A character goes in whole or not at all: with 4 of 5 bytes used, a double-byte one would
        // need 6 and is dropped, while a single byte still fits.
        if (length_ + added > maxLength_)
            return true;
        buffer_[length_++] = static_cast<char>(event.character);
        if (event.secondByte != 0)
            buffer_[length_++] = static_cast<char>(event.secondByte);
        buffer_[length_] = '\0';
        Refresh();
        return true;
    }
    case kMMKeyCodeBackspace:
        if (length_ == 0)
            return true;
        // After one single-byte and one double-byte character, length_ goes from 3 to 1.
        length_ = UUPreviousCharOffset(buffer_, length_);
        buffer_[length_] = '\0';
        Refresh();
        return true;
    case kMMKeyCodeReturn:
        // Without a task group the key is left to others; otherwise the callback is posted as a
        // task rather than called inside key handling.
        if (enterCallback_.GetTaskGroup() == nullptr)
            return false;
        enterCallback_.Post();
        return true;
    default:
        return false;
    }
}
