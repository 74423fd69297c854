#pragma once
// Error codes of resource files and the one place where resource code
// reports a failure.
//
// Each kind of resource file has a block of codes; a file reports its errors
// relative to its kind's base (the code of a failed open for reading). The
// codes are the names of the adventure's numbering; the error record turns
// them into the running program's numbers.
#include <cstdint>

#include "foundation/af/AFErrorCodes.h"
#include "foundation/uu/UUDirectory.h"

enum MMResourceErrorOffset : int32_t {
    kMMErrorNotFound = -1,
    kMMErrorBadOpenForRead = 0,
    kMMErrorBadOpenForWrite = 1,
    kMMErrorBadClose = 2,
    kMMErrorBadHeader = 3,
    kMMErrorBadVersionNumber = 4,
    kMMErrorBadTimeStamp = 5,
    kMMErrorBadChecksum = 6,
    kMMErrorBadRead = 7,
    kMMErrorBadWrite = 8,
    kMMErrorBadSeek = 9,
};

inline constexpr int32_t kMMPictureErrorBase = MME_PICTURE_RESOURCE_FILE_BAD_OPEN_FOR_READ;
inline constexpr int32_t kMMSoundErrorBase = MME_SOUND_RESOURCE_FILE_BAD_OPEN_FOR_READ;
inline constexpr int32_t kMMFilmErrorBase = MME_FILM_RESOURCE_FILE_BAD_OPEN_FOR_READ;
inline constexpr int32_t kMMScriptErrorBase = MME_SCRIPT_FILE_BAD_OPEN_FOR_READ;

// Records an error of a resource file in the error record (the first error
// recorded wins): the code, the folder and file name, and the system error
// number. Returns false, so a failing operation can return its result.
bool MMReportError(int32_t code, const UUDirectory& folder, const char* fileName, int32_t systemError);

// The most recent report, whether or not it was the one recorded; for tests.
struct MMResourceErrorReport {
    int32_t code;
    int32_t systemError;
    char folder[kUUMaxPath];
    char fileName[kUUMaxPath];
};
MMResourceErrorReport MMGetLastResourceError();
void MMClearLastResourceError();
