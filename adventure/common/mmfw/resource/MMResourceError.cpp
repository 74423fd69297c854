/*
 * Passes each failure on to the error record and keeps a copy of the latest one, guarded by a
 * mutex because reports may come from several threads.
 */
#include "mmfw/resource/MMResourceError.h"

#include <mutex>

#include "foundation/af/AFError.h"
#include "foundation/uu/UUString.h"

namespace {

std::mutex gLastLock;
MMResourceErrorReport gLast = {};

} // namespace

bool MMReportError(int32_t code, const UUDirectory& folder, const char* fileName, int32_t systemError)
{
    {
        std::lock_guard<std::mutex> lock(gLastLock);
        gLast.code = code;
        gLast.systemError = systemError;
        UUCopyBounded(gLast.folder, sizeof gLast.folder, folder.Get());
        UUCopyBounded(gLast.fileName, sizeof gLast.fileName, fileName != nullptr ? fileName : "");
    }
    // The mutex is already released here, so it is not held while the error record works.
    return AFSetError(static_cast<AFErrorCode>(code), folder, fileName != nullptr ? fileName : "", systemError);
}

MMResourceErrorReport MMGetLastResourceError()
{
    std::lock_guard<std::mutex> lock(gLastLock);
    // The copy is made while the lock is held, so its fields belong to one report.
    return gLast;
}

void MMClearLastResourceError()
{
    std::lock_guard<std::mutex> lock(gLastLock);
    gLast = {};
}
