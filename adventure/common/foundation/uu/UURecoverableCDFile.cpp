/*
 * Wraps a plain file read in a loop that prompts for the disc, reopens the file and repeats the
 * request. The loop has no limit on attempts: it ends on success, on an error that is not a media
 * error, or when the prompt is missing or declined.
 */
#include "foundation/uu/UURecoverableCDFile.h"

#include "foundation/uu/UUStringTable.h"
#include "platform/OSError.h"

std::atomic<UUMissingCDPrompt> UUMissingCDPromptHook{UUPromptForMissingCD};
std::atomic<UUMessageBox> UUMessageBoxHook{nullptr};

bool UUPromptForMissingCD()
{
    char text[kUUStringBufferSize];
    char caption[kUUStringBufferSize];
    UULoadGroupStringOrDefault(375, 0, text, "Reinsert the CD.");
    UULoadGroupStringOrDefault(375, 1, caption, "Missing CD");
    const UUMessageBox box = UUMessageBoxHook.load();
    if (box == nullptr)
        return false;
    return box(text, caption, UUMessageBoxOK | UUMessageBoxIconError | UUMessageBoxSystemModal) ==
           kUUMessageBoxResultOK;
}

bool UURecoverableCDFile::Read(void* buffer, int32_t n)
{
    if (GetError() != 0)
        return false;
    // Taken before the first attempt, because a failed read may already have moved the position.
    int64_t start = -1;
    if (!Tell(&start))
        return false;
    if (ReadOnce(buffer, n))
        return true;
    for (;;) {
        if (!OSIsMediaError(GetError()))
            return false;
        const UUMissingCDPrompt prompt = UUMissingCDPromptHook.load();
        if (prompt == nullptr || !prompt())
            return false;
        const int32_t error = GetError();
        SetError(0);
        // The disc may have been mounted again: open the file afresh and
        // start the request over.
        if (!Reopen()) {
            // Putting the media error back makes the next pass prompt again instead of judging the
            // error left by Reopen.
            SetError(error);
            continue;
        }
        if (!Seek(start, UUSeekStart))
            continue;
        if (ReadOnce(buffer, n))
            return true;
    }
}
