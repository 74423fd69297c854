/*
 * Keeps two error reports, the first since the last clear and the latest, and derives the script
 * error codes from a start-up flag. A lock keeps each recording or clearing of the pair in one
 * piece.
 */
#include "mmfw/MMResourceError.h"

#include <mutex>

#include "foundation/uu/UUString.h"

namespace {

bool gWithoutFilms = false;

std::mutex gReportLock;
MMResourceErrorReport gFirst = {};
MMResourceErrorReport gLast = {};

void Fill(MMResourceErrorReport& report, int32_t code, const char* folder, const char* fileName,
          int32_t systemError)
{
    report.code = code;
    report.systemError = systemError;
    UUCopyBounded(report.folder, sizeof report.folder, folder != nullptr ? folder : "");
    UUCopyBounded(report.fileName, sizeof report.fileName, fileName != nullptr ? fileName : "");
}

} // namespace

int32_t MMGetScriptErrorBase()
{
    return gWithoutFilms ? kMMScriptErrorBaseWithoutFilms : kMMScriptErrorBaseWithFilms;
}

int32_t MMGetScriptWrongLanguageCode()
{
    // One past the last shared offset, kMMErrorBadSeek (9): 38 + 10 = 48.
    return MMGetScriptErrorBase() + 10;
}

void MMSetProgramWithoutFilms(bool withoutFilms)
{
    gWithoutFilms = withoutFilms;
}

bool MMReportError(int32_t code, const char* folder, const char* fileName, int32_t systemError)
{
    std::lock_guard<std::mutex> lock(gReportLock);
    // Code 0 marks the slot as empty, so only a nonzero code holds the first place.
    if (gFirst.code == 0)
        Fill(gFirst, code, folder, fileName, systemError);
    Fill(gLast, code, folder, fileName, systemError);
    return false;
}

const MMResourceErrorReport& MMGetLastResourceError()
{
    // The caller gets the live record, not a copy: a later report or clear changes what it sees.
    return gLast;
}

const MMResourceErrorReport& MMGetFirstResourceError()
{
    return gFirst;
}

void MMClearResourceErrors()
{
    std::lock_guard<std::mutex> lock(gReportLock);
    gFirst = {};
    gLast = {};
}
