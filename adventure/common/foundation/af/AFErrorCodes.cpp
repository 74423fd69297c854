/*
 * Translates between the names of AFErrorCode and the numbers of the running program, and finds
 * the message for such a number. The messages are stored once, in the numbering with films;
 * without films the numbers after the sound codes are shifted by the size of the film block.
 * AFProgramErrorCode takes the block out when an error is recorded and AFGetErrorCodeMessage puts
 * it back for the lookup, so the two must change together.
 */
#include "foundation/af/AFErrorCodes.h"

#include <atomic>

namespace {

// The adventure's table, indexed by code.
const char* const kMessages[kAFErrorCodeCountWithFilms] = {
    "No error.",
    "Could not load cursor.",
    "Failed without error.",
    "User error message.",
    "Cannot find picture resource file '%s'.",
    "Cannot open picture resource file '%s'.",
    "Cannot create picture resource file '%s'.",
    "Cannot save picture resource file '%s'.",
    "Bad header in picture resource file '%s'.",
    "Bad version number in picture resource file '%s'.",
    "Bad time stamp for picture resource file '%s'.",
    "Bad checksum in picture resource file '%s'.",
    "Error reading picture resource file '%s'.",
    "Error writing picture resource file '%s'.",
    "Seek error on picture resource file '%s'.",
    "Cannot find sound resource file '%s'.",
    "Cannot open sound resource file '%s'.",
    "Cannot create sound resource file '%s'.",
    "Cannot save sound resource file '%s'.",
    "Bad header in sound resource file '%s'.",
    "Bad version number in sound resource file '%s'.",
    "Bad time stamp for sound resource file '%s'.",
    "Bad checksum in sound resource file '%s'.",
    "Error reading sound resource file '%s'.",
    "Error writing sound resource file '%s'.",
    "Seek error on sound resource file '%s'.",
    "Cannot find film resource file '%s'.",
    "Cannot open film resource file '%s'.",
    "Cannot create film resource file '%s'.",
    "Cannot save film resource file '%s'.",
    "Bad header in film resource file '%s'.",
    "Bad version number in film resource file '%s'.",
    "Bad time stamp for film resource file '%s'.",
    "Bad checksum in film resource file '%s'.",
    "Error reading film resource file '%s'.",
    "Error writing film resource file '%s'.",
    "Seek error on film resource file '%s'.",
    "Cannot find script file '%s'.",
    "Cannot open script file '%s'.",
    "Cannot create script file '%s'.",
    "Cannot save script file '%s'.",
    "Bad header in script file '%s'.",
    "Bad version number in script file '%s'.",
    "Bad time stamp for script file '%s'.",
    "Bad checksum in script file '%s'.",
    "Error reading script file '%s'.",
    "Error writing script file '%s'.",
    "Seek error on script resource file '%s'.",
    "Incorrect language in script file '%s'.",
};

// 37 - 26 = 11 film codes; the assertion checks that 49 - 11 gives the 38 codes of the table
// without films.
constexpr int32_t kFilmBlockSize = MME_SCRIPT_FILE_NOT_FOUND - MME_FILM_RESOURCE_FILE_NOT_FOUND;
static_assert(kAFErrorCodeCountWithFilms - kFilmBlockSize == kAFErrorCodeCountWithoutFilms);

// Initialized with a constant, so errors recorded by static constructors already find a valid
// table.
std::atomic<int32_t> gTable{static_cast<int32_t>(AFErrorCodeTable::WithFilms)};

bool HasFilms() { return gTable.load(std::memory_order_relaxed) == static_cast<int32_t>(AFErrorCodeTable::WithFilms); }

} // namespace

// Numbers recorded before a switch are not converted: 37, stored with films for a missing script
// file, would afterwards read as the wrong-language message.
void AFSelectErrorCodeTable(AFErrorCodeTable table) { gTable.store(static_cast<int32_t>(table), std::memory_order_relaxed); }

AFErrorCodeTable AFGetErrorCodeTable() { return static_cast<AFErrorCodeTable>(gTable.load(std::memory_order_relaxed)); }

int32_t AFProgramErrorCode(AFErrorCode name)
{
    const int32_t code = static_cast<int32_t>(name);
    // Codes up to 25 are the same in both tables.
    if (HasFilms() || code < MME_FILM_RESOURCE_FILE_NOT_FOUND)
        return code;
    if (code < MME_FILM_RESOURCE_FILE_NOT_FOUND + kFilmBlockSize)
        return AFE_FAILURE_WITHOUT_ERROR;
    // Without films 37 becomes 26 and 48 becomes 37, while 30, a film code, has already become 2
    // above.
    return code - kFilmBlockSize;
}

int32_t AFGetErrorCodeCount() { return HasFilms() ? kAFErrorCodeCountWithFilms : kAFErrorCodeCountWithoutFilms; }

const char* AFGetErrorCodeMessage(int32_t code)
{
    // Checked before the shift, against the running program's own count: without films 37 passes
    // and becomes index 48, the last entry, while 38 gives null.
    if (code < 0 || code >= AFGetErrorCodeCount())
        return nullptr;
    if (!HasFilms() && code >= MME_FILM_RESOURCE_FILE_NOT_FOUND)
        code += kFilmBlockSize;
    return kMessages[code];
}
