#pragma once
// The process-wide error record. The first error recorded wins: later ones
// change nothing. Recording one makes the window thread's message loop end,
// and the run loop then shows it once.
#include <atomic>
#include <cstdint>

#include "foundation/af/AFErrorCodes.h"
#include "foundation/uu/UUDirectory.h"

constexpr int32_t kAFErrorTextSize = 1024;

struct AFErrorState {
    // The running program's code (AFProgramErrorCode), 0 while nothing is
    // recorded; read directly by the loops and start-up checks.
    std::atomic<int32_t> code{AFE_NO_ERROR};
    int32_t systemError = 0;
    UUDirectory folder;
    char fileName[kUUMaxPath] = {};
    // The message of AFE_USER_ERROR; nothing in the programs fills it.
    char userText[kAFErrorTextSize] = {};
    // The result buffer of AFFormatErrorMessage and AFFormatSystemError.
    char messageText[kAFErrorTextSize] = {};
};

extern AFErrorState AFTheErrorState;

// Records code (a name of AFErrorCode), folder, file name and system error
// when nothing is recorded yet; otherwise changes nothing. Always false.
bool AFSetError(AFErrorCode code, const UUDirectory& folder, const char* fileName, int32_t systemError);
// The same with no folder and no file.
bool AFSetErrorCode(AFErrorCode code, int32_t systemError);
// Records AFE_FAILURE_WITHOUT_ERROR when nothing is recorded. Always false.
bool AFFailWithoutError();
// The recorded code (0: none).
inline int32_t AFGetErrorCode() { return AFTheErrorState.code.load(std::memory_order_acquire); }

// Called once, right after an error was recorded, on the recording thread
// (the application wakes its window thread with it). Null: none.
extern std::atomic<void (*)()> AFErrorRecordedHook;

// The message of a record into messageText, which it returns.
const char* AFFormatErrorMessage(int32_t code, const UUDirectory& folder, const char* fileName);
// The system's text of an error number into messageText, which it returns;
// empty for 0.
const char* AFFormatSystemError(int32_t systemError);
// The caption (at most 255 characters) and text of the report of the
// record: its message and, when it has a system error, a blank line and the
// system's text.
void AFFormatErrorReport(char* caption, int32_t captionSize, char* text, int32_t textSize);

// For tests only: empties the record.
void AFResetErrorStateForTesting();
