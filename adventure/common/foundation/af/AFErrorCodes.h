#pragma once
// The error codes of both programs and their message texts.
//
// The names carry the adventure's numbering. The explore program is built
// without films: its table has no film block, so its script codes come right
// after the sound codes. The table in use is chosen once at start-up with
// AFSelectErrorCodeTable; AFSetError stores the running program's number for
// a name (see AFProgramErrorCode).
#include <cstdint>

enum AFErrorCode : int32_t {
    AFE_NO_ERROR = 0,
    AFE_BAD_CURSOR = 1,
    AFE_FAILURE_WITHOUT_ERROR = 2,
    AFE_USER_ERROR = 3,

    MME_PICTURE_RESOURCE_FILE_NOT_FOUND = 4,
    MME_PICTURE_RESOURCE_FILE_BAD_OPEN_FOR_READ = 5,
    MME_PICTURE_RESOURCE_FILE_BAD_OPEN_FOR_WRITE = 6,
    MME_PICTURE_RESOURCE_FILE_BAD_CLOSE = 7,
    MME_PICTURE_RESOURCE_FILE_BAD_HEADER = 8,
    MME_PICTURE_RESOURCE_FILE_BAD_VERSION_NUMBER = 9,
    MME_PICTURE_RESOURCE_FILE_BAD_TIME_STAMP = 10,
    MME_PICTURE_RESOURCE_FILE_BAD_CHECKSUM = 11,
    MME_PICTURE_RESOURCE_FILE_BAD_READ = 12,
    MME_PICTURE_RESOURCE_FILE_BAD_WRITE = 13,
    MME_PICTURE_RESOURCE_FILE_BAD_SEEK = 14,

    MME_SOUND_RESOURCE_FILE_NOT_FOUND = 15,
    MME_SOUND_RESOURCE_FILE_BAD_OPEN_FOR_READ = 16,
    MME_SOUND_RESOURCE_FILE_BAD_OPEN_FOR_WRITE = 17,
    MME_SOUND_RESOURCE_FILE_BAD_CLOSE = 18,
    MME_SOUND_RESOURCE_FILE_BAD_HEADER = 19,
    MME_SOUND_RESOURCE_FILE_BAD_VERSION_NUMBER = 20,
    MME_SOUND_RESOURCE_FILE_BAD_TIME_STAMP = 21,
    MME_SOUND_RESOURCE_FILE_BAD_CHECKSUM = 22,
    MME_SOUND_RESOURCE_FILE_BAD_READ = 23,
    MME_SOUND_RESOURCE_FILE_BAD_WRITE = 24,
    MME_SOUND_RESOURCE_FILE_BAD_SEEK = 25,

    MME_FILM_RESOURCE_FILE_NOT_FOUND = 26,
    MME_FILM_RESOURCE_FILE_BAD_OPEN_FOR_READ = 27,
    MME_FILM_RESOURCE_FILE_BAD_OPEN_FOR_WRITE = 28,
    MME_FILM_RESOURCE_FILE_BAD_CLOSE = 29,
    MME_FILM_RESOURCE_FILE_BAD_HEADER = 30,
    MME_FILM_RESOURCE_FILE_BAD_VERSION_NUMBER = 31,
    MME_FILM_RESOURCE_FILE_BAD_TIME_STAMP = 32,
    MME_FILM_RESOURCE_FILE_BAD_CHECKSUM = 33,
    MME_FILM_RESOURCE_FILE_BAD_READ = 34,
    MME_FILM_RESOURCE_FILE_BAD_WRITE = 35,
    MME_FILM_RESOURCE_FILE_BAD_SEEK = 36,

    MME_SCRIPT_FILE_NOT_FOUND = 37,
    MME_SCRIPT_FILE_BAD_OPEN_FOR_READ = 38,
    MME_SCRIPT_FILE_BAD_OPEN_FOR_WRITE = 39,
    MME_SCRIPT_FILE_BAD_CLOSE = 40,
    MME_SCRIPT_FILE_BAD_HEADER = 41,
    MME_SCRIPT_FILE_BAD_VERSION_NUMBER = 42,
    MME_SCRIPT_FILE_BAD_TIME_STAMP = 43,
    MME_SCRIPT_FILE_BAD_CHECKSUM = 44,
    MME_SCRIPT_FILE_BAD_READ = 45,
    MME_SCRIPT_FILE_BAD_WRITE = 46,
    MME_SCRIPT_FILE_BAD_SEEK = 47,
    MME_SCRIPT_FILE_WRONG_LANGUAGE = 48,

    // One past the adventure's last code.
    kAFErrorCodeCountWithFilms = 49,
};

// One past the explore program's last code.
constexpr int32_t kAFErrorCodeCountWithoutFilms = 38;

enum class AFErrorCodeTable : int32_t {
    WithFilms = 0,    // the adventure (the default)
    WithoutFilms = 1, // the explore program
};

// Chooses the running program's table. Call before anything records an error.
void AFSelectErrorCodeTable(AFErrorCodeTable table);
AFErrorCodeTable AFGetErrorCodeTable();

// The running program's number of a code name; a film code in the table
// without films has no number of its own and becomes AFE_FAILURE_WITHOUT_ERROR.
int32_t AFProgramErrorCode(AFErrorCode name);

// The number of codes of the running program's table.
int32_t AFGetErrorCodeCount();

// The message text of a code of the running program's table: a printf
// format whose only placeholder is one "%s" for the file (the three plain
// codes have none). Null for a number outside the table.
const char* AFGetErrorCodeMessage(int32_t code);
