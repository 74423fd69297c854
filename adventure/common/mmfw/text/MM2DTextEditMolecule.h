#pragma once
// A one-line text entry field: a text visual showing the buffer, a caret at
// the end of the text that blinks while the field has the key focus, and a
// click interpreter that gives the field the key focus. Characters are
// appended at the end, Backspace removes the last character (a double-byte
// character whole) and Return posts the enter callback; there is no caret
// movement and no selection.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "mmfw/act/MMMolecule.h"
#include "mmfw/task/MMTaskCallback.h"
#include "mmfw/text/MMFont.h"

class MM2DStandardTEditCursorVisual;
class MM2DStandardTEditTextVisual;
class MM2DTEditCursorThread;
class MMSingleEventInterpreter;

// Key codes the field answers (others are left to the scene and act).
enum : MMKeyCode {
    kMMKeyCodeCharacter = 0,
    kMMKeyCodeBackspace = 2,
    kMMKeyCodeReturn = 6,
};

class MM2DTextEditMolecule : public MMMolecule {
public:
    // maxLength: bytes the buffer holds besides its terminating zero (a
    // negative value holds none). The text is drawn at origin with the
    // vertical alignment in a field fieldWidth pixels wide; the caret is one
    // layer above the text.
    MM2DTextEditMolecule(MMScene* scene, int32_t maxLength, UUPointBase origin, int32_t fieldWidth,
                         MMVerticalAlignment verticalAlignment, const MMColor& textColor, MMFont* font,
                         const MMColor& caretColor, int32_t layer);
    ~MM2DTextEditMolecule() override;

    void GainKeyFocus() override;
    void LoseKeyFocus() override;
    // True when the key was used (or swallowed because the field is full).
    bool HandleKey(const MMKeyEvent& event) override;
    // Hiding releases the act's mouse context when the field's interpreter
    // has it, and the scene's key focus when the field holds it.
    void ApplyVisibility(MMVisibility visibility) override;
    // Redraws the text and moves the caret to its end.
    virtual void Refresh();

    // Copies as much of text as fits, never splitting a double-byte
    // character; null empties the field.
    void SetText(const char* text);
    const char* GetText() const { return buffer_; }
    int32_t GetLength() const { return length_; }
    int32_t GetMaxLength() const { return maxLength_; }
    void SetEnterCallback(const MMTaskCallback& callback) { enterCallback_ = callback; }

    MM2DStandardTEditTextVisual* GetTextVisual() const { return textVisual_; }
    MM2DStandardTEditCursorVisual* GetCaretVisual() const { return caretVisual_; }
    MM2DTEditCursorThread* GetCaretThread() const { return caretThread_; }
    MMSingleEventInterpreter* GetInterpreter() const { return interpreter_; }

private:
    int32_t maxLength_;
    int32_t length_ = 0;
    char* buffer_ = nullptr;
    MMTaskCallback enterCallback_;
    MM2DStandardTEditTextVisual* textVisual_ = nullptr;
    MM2DStandardTEditCursorVisual* caretVisual_ = nullptr;
    MM2DTEditCursorThread* caretThread_ = nullptr;
    MMSingleEventInterpreter* interpreter_ = nullptr;
};
