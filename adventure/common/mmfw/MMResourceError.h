#pragma once
// Error codes of resource files and the one place where resource code
// reports a failure.
//
// Each kind of resource file has a block of codes; a file reports its errors
// relative to its kind's base (the code of a failed open for reading).
#include <cstdint>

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

inline constexpr int32_t kMMPictureErrorBase = 5;
inline constexpr int32_t kMMSoundErrorBase = 16;
inline constexpr int32_t kMMFilmErrorBase = 27;
// The script block follows the film block in the adventure; a build without
// films has it directly after the sound block.
inline constexpr int32_t kMMScriptErrorBaseWithFilms = 38;
inline constexpr int32_t kMMScriptErrorBaseWithoutFilms = 27;

// The base and the wrong-language code of script files for this program
// (38 and 48 unless the program has no films: 27 and 37).
int32_t MMGetScriptErrorBase();
int32_t MMGetScriptWrongLanguageCode();
// Called once at start-up by a program built without films.
void MMSetProgramWithoutFilms(bool withoutFilms);

// Records an error of a resource file: the code, the folder and file name,
// and the system error number. The first error recorded wins. Returns false,
// so a failing operation can return its result directly.
bool MMReportError(int32_t code, const char* folder, const char* fileName, int32_t systemError);

// The most recent report, kept for tests.
struct MMResourceErrorReport {
    int32_t code;
    int32_t systemError;
    char folder[260];
    char fileName[260];
};
const MMResourceErrorReport& MMGetLastResourceError();
// The first report since the last clear (the one that wins).
const MMResourceErrorReport& MMGetFirstResourceError();
void MMClearResourceErrors();
