#pragma once
// The error record as the resource tests read it.
#include <cstdint>

#include "foundation/af/AFError.h"
#include "foundation/uu/UUString.h"
#include "mmfw/resource/MMResourceError.h"

// Empties the error record and the last report.
inline void ClearErrors()
{
    AFResetErrorStateForTesting();
    MMClearLastResourceError();
}

// A copy of the recorded (first) error.
inline MMResourceErrorReport FirstError()
{
    MMResourceErrorReport r = {};
    r.code = AFGetErrorCode();
    r.systemError = AFTheErrorState.systemError;
    UUCopyBounded(r.folder, sizeof r.folder, AFTheErrorState.folder.Get());
    UUCopyBounded(r.fileName, sizeof r.fileName, AFTheErrorState.fileName);
    return r;
}
