#pragma once
// System error numbers. The system keeps the numbering of its original host
// (2 file not found, 3 path not found, 5 access denied, ...); the layer maps
// errno onto these numbers, and their texts come from a table of our own.
#include <cstdint>

enum OSErrorNumber : int32_t {
    OSErrorNone = 0,
    OSErrorInvalidFunction = 1,
    OSErrorFileNotFound = 2,
    OSErrorPathNotFound = 3,
    OSErrorTooManyOpenFiles = 4,
    OSErrorAccessDenied = 5,
    OSErrorInvalidHandle = 6,
    OSErrorNotEnoughMemory = 8,
    OSErrorBadFormat = 11,
    OSErrorInvalidAccess = 12,
    OSErrorInvalidData = 13,
    OSErrorNotSameDevice = 17,
    OSErrorNoMoreFiles = 18,
    OSErrorWriteProtect = 19,
    OSErrorNotReady = 21,
    OSErrorCRC = 23,
    OSErrorSeek = 25,
    OSErrorSectorNotFound = 27,
    OSErrorWriteFault = 29,
    OSErrorReadFault = 30,
    OSErrorGenFailure = 31,
    OSErrorSharingViolation = 32,
    OSErrorHandleEOF = 38,
    OSErrorNotSupported = 50,
    OSErrorFileExists = 80,
    OSErrorInvalidParameter = 87,
    OSErrorBrokenPipe = 109,
    OSErrorDiskFull = 112,
    OSErrorInvalidName = 123,
    OSErrorNegativeSeek = 131,
    OSErrorDirNotEmpty = 145,
    OSErrorBusy = 170,
    OSErrorAlreadyExists = 183,
    OSErrorFilenameExceedsRange = 206,
    OSErrorDirectory = 267,
    OSErrorFileInvalid = 1006,
    OSErrorIODevice = 1117,
    OSErrorCantResolveFilename = 1921,
};

// The error number of an errno value (0 gives 0; an errno without a closer
// match gives OSErrorGenFailure).
int32_t OSErrorFromErrno(int errnoValue);

// The error number of the calling thread's current errno.
int32_t OSLastError();

// True for the errors of a storage medium that went away or cannot be read
// (a disc taken out, a device error): the ones worth asking the user to put
// the disc back for.
bool OSIsMediaError(int32_t error);

// Our own text of a system error number (in the system code page), or null
// when the number has none.
const char* OSGetSystemErrorText(int32_t error);
