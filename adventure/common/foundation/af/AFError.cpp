/*
 * Keeps the first error recorded and turns it into the text of a report. The recording calls all
 * end in AFSetError, which fills the record under a lock, publishes the code last and then runs
 * the hook; its constant false lets a failing function return the call directly. The formatting
 * functions read the record without that lock. They share messageText as their result buffer, so a
 * caller must copy one result before asking for the next.
 */
#include "foundation/af/AFError.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/al/ALInitOrder.h"
#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUStringTable.h"
#include "platform/OSError.h"

// Built before every other static object, so that any of them may record.
AFErrorState AFTheErrorState __attribute__((init_priority(AL_INIT_PRIORITY_ERROR_RECORD)));
std::atomic<void (*)()> AFErrorRecordedHook{nullptr};

namespace {

// Guards the test for an empty record together with the write of all four
// fields. A plain static: it must work before any constructor has run.
std::mutex& RecordLock()
{
    static std::mutex lock;
    return lock;
}

// Runs one priority step after the record's own constructor, so it writes to an object that is
// already built.
[[gnu::constructor(AL_INIT_PRIORITY_ERROR_RECORD + 1)]] void EmptyFileName() { AFTheErrorState.fileName[0] = '\0'; }
[[gnu::constructor(AL_INIT_PRIORITY_ERROR_RECORD + 1)]] void EmptyFolder() { AFTheErrorState.folder.Clear(); }

void Notify()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // hook in between.
    void (*hook)() = AFErrorRecordedHook.load();
    if (hook != nullptr)
        hook();
}

} // namespace

bool AFSetError(AFErrorCode code, const UUDirectory& folder, const char* fileName, int32_t systemError)
{
    bool recorded = false;
    {
        std::lock_guard<std::mutex> lock(RecordLock());
        // Relaxed is enough here because writers are ordered by the lock. Passing AFE_NO_ERROR
        // records nothing and leaves the place free for a real error.
        if (AFTheErrorState.code.load(std::memory_order_relaxed) == AFE_NO_ERROR && code != AFE_NO_ERROR) {
            AFTheErrorState.folder = folder;
            UUCopyString(fileName, AFTheErrorState.fileName, kUUMaxPath);
            AFTheErrorState.systemError = systemError;
            // Stored last, with release: a reader that gets a nonzero code from AFGetErrorCode
            // then also sees the folder, name and system error written above.
            AFTheErrorState.code.store(AFProgramErrorCode(code), std::memory_order_release);
            recorded = true;
        }
    }
    // Called after the lock is released, since the mutex is not recursive and a hook that recorded
    // an error itself would otherwise block.
    if (recorded)
        Notify();
    return false;
}

bool AFSetErrorCode(AFErrorCode code, int32_t systemError)
{
    return AFSetError(code, UUDirectory(), "", systemError);
}

bool AFFailWithoutError() { return AFSetErrorCode(AFE_FAILURE_WITHOUT_ERROR, 0); }

const char* AFFormatErrorMessage(int32_t code, const UUDirectory& folder, const char* fileName)
{
    char* out = AFTheErrorState.messageText;
    if (code == AFE_USER_ERROR) {
        // The user's text is shown as it is: outside text is never a format.
        UUCopyString(AFTheErrorState.userText, out, kAFErrorTextSize);
        return out;
    }
    // A number outside the table gives an empty format and so an empty message.
    const char* tableText = AFGetErrorCodeMessage(code);
    char format[256];
    UUCopyString(tableText != nullptr ? tableText : "", format, static_cast<int32_t>(sizeof format));

    char path[kUUMaxPath];
    path[0] = '\0';
    if (folder.IsValid() && fileName != nullptr) {
        // The sum counts the two characters of "%s" but not the terminator, so a sum of exactly
        // 1024 makes 1022 characters and fits. A longer one drops the folder, and the file name
        // alone is used below.
        if (UUMakeFilePath(path, kUUMaxPath, folder, fileName) &&
            std::strlen(path) + std::strlen(format) > static_cast<size_t>(kAFErrorTextSize))
            path[0] = '\0';
    }
    if (path[0] == '\0') {
        if (fileName != nullptr && fileName[0] != '\0')
            UUCopyString(fileName, path, kUUMaxPath);
        else
            UULoadStringOrDefault(426, path, "<unknown file>", kUUMaxPath);
    }
    // The table's texts have at most one "%s", for the file; the plain codes
    // have none. Anything else in a format is printed as it stands.
    const char* placeholder = std::strstr(format, "%s");
    if (placeholder == nullptr) {
        UUCopyString(format, out, kAFErrorTextSize);
        return out;
    }
    const size_t before = static_cast<size_t>(placeholder - format);
    char head[256];
    // The format holds at most 255 characters, so head has room for the part before the
    // placeholder and its terminator.
    std::memcpy(head, format, before);
    head[before] = '\0';
    out[0] = '\0';
    UUAppendString(head, out, kAFErrorTextSize);
    UUAppendString(path, out, kAFErrorTextSize);
    // Skips the "%s" itself: with the path a.dat, "Cannot find script file '%s'." becomes "Cannot
    // find script file 'a.dat'."
    UUAppendString(placeholder + 2, out, kAFErrorTextSize);
    return out;
}

const char* AFFormatSystemError(int32_t systemError)
{
    char* out = AFTheErrorState.messageText;
    out[0] = '\0';
    if (systemError == 0)
        return out;
    const char* text = OSGetSystemErrorText(systemError);
    if (text != nullptr)
        UUCopyString(text, out, kAFErrorTextSize);
    else
        UULoadStringOrDefault(428, out, "Unknown system error.", kAFErrorTextSize);
    return out;
}

void AFFormatErrorReport(char* caption, int32_t captionSize, char* text, int32_t textSize)
{
    if (caption != nullptr && captionSize > 0) {
        char loaded[256];
        UULoadStringOrDefault(425, loaded, "Application Error", static_cast<int32_t>(sizeof loaded));
        UUCopyString(loaded, caption, captionSize);
    }
    if (text == nullptr || textSize <= 0)
        return;
    const int32_t code = AFGetErrorCode();
    // The message is copied out before AFFormatSystemError runs below, because that call
    // overwrites the same messageText.
    UUCopyString(AFFormatErrorMessage(code, AFTheErrorState.folder, AFTheErrorState.fileName), text, textSize);
    if (AFTheErrorState.systemError != 0) {
        UUAppendString("\n\n", text, textSize);
        UUAppendString(AFFormatSystemError(AFTheErrorState.systemError), text, textSize);
    }
}

void AFResetErrorStateForTesting()
{
    // The hook and the chosen code table stay as they are.
    std::lock_guard<std::mutex> lock(RecordLock());
    AFTheErrorState.code.store(AFE_NO_ERROR);
    AFTheErrorState.systemError = 0;
    AFTheErrorState.folder.Clear();
    AFTheErrorState.fileName[0] = '\0';
    AFTheErrorState.userText[0] = '\0';
    AFTheErrorState.messageText[0] = '\0';
}
