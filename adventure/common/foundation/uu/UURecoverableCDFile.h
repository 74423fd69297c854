#pragma once
// A file on the data disc: a read that fails because the medium went away
// asks the user to put the disc back and, when the answer is yes, reads the
// whole request again from where it started.
#include <atomic>
#include <cstdint>

#include "foundation/uu/UUFile.h"

// Asks the user to reinsert the disc; true to retry.
using UUMissingCDPrompt = bool (*)();

// The prompt in use. Its default is UUPromptForMissingCD; the stage puts its
// own in place while its thread runs and puts the default back when it
// stops. Reading threads load it for each prompt.
extern std::atomic<UUMissingCDPrompt> UUMissingCDPromptHook;

// Shows the disc prompt (string 47320, caption 47321) with only an OK
// button; true when it was confirmed. It goes through UUMessageBoxHook.
bool UUPromptForMissingCD();

// Flags of the prompt's box.
enum UUMessageBoxFlags : uint32_t {
    UUMessageBoxOK = 0x0,
    UUMessageBoxIconError = 0x10,
    UUMessageBoxIconInformation = 0x40,
    UUMessageBoxSystemModal = 0x1000,
};
constexpr int32_t kUUMessageBoxResultOK = 1;

// Shows a message box (text and caption in the code page) owned by the
// active window and returns the button chosen (kUUMessageBoxResultOK for OK).
// The window layer installs its own at start-up; without one the box cannot
// be shown and the answer is 0, so the read fails with its error.
using UUMessageBox = int32_t (*)(const char* text, const char* caption, uint32_t flags);
extern std::atomic<UUMessageBox> UUMessageBoxHook;

class UURecoverableCDFile : public UUFile {
public:
    using UUFile::UUFile;

    // Unless the stream already has an error: read; when the read fails with
    // a media error, ask UUMissingCDPromptHook and, while it answers true,
    // clear the error, open the file again, go back to where the read began
    // and read the whole request again. Any other failure (a short read at
    // the end of the file among them) is kept at once.
    bool Read(void* buffer, int32_t n) override;

protected:
    // One plain read of the file.
    virtual bool ReadOnce(void* buffer, int32_t n) { return UUFile::Read(buffer, n); }
};
