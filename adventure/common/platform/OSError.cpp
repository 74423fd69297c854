/*
 * Translates errno values into the layer's own error numbers, tells the failures of a storage
 * medium from the rest, and looks up a text for a number. A caller turns errno into a number at
 * once, through OSLastError or with a saved value through OSErrorFromErrno. From then on only the
 * number is passed along, and it can be given to OSIsMediaError or OSGetSystemErrorText. Nothing
 * is stored here; the only state read is the calling thread's errno.
 */
#include "platform/OSError.h"

#include <cerrno>

// Several errno values share one number, so the mapping cannot be turned back. EACCES, EPERM and
// EISDIR, for example, all become 5. Code that must tell them apart has to look at errno before it
// calls this.
int32_t OSErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return OSErrorNone;
    case ENOENT:
        return OSErrorFileNotFound;
    case ENOTDIR:
        return OSErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return OSErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return OSErrorAccessDenied;
    case EBADF:
        return OSErrorInvalidHandle;
    case ENOMEM:
        return OSErrorNotEnoughMemory;
    case EXDEV:
        return OSErrorNotSameDevice;
    case EROFS:
        return OSErrorWriteProtect;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
        return OSErrorNotReady;
    case EIO:
        return OSErrorIODevice;
    case ETXTBSY:
        return OSErrorSharingViolation;
    case ENOTSUP:
        return OSErrorNotSupported;
    case EEXIST:
        return OSErrorAlreadyExists;
    // OSSeekFile tests for EINVAL itself, because there it means a position before the start of
    // the file.
    case EINVAL:
    case ESPIPE:
        return OSErrorInvalidParameter;
    case EPIPE:
        return OSErrorBrokenPipe;
    case ENOSPC:
    case EDQUOT:
        return OSErrorDiskFull;
    case EFBIG:
    case EOVERFLOW:
        return OSErrorInvalidParameter;
    case ENOTEMPTY:
        return OSErrorDirNotEmpty;
    case EBUSY:
        return OSErrorBusy;
    case ENAMETOOLONG:
        return OSErrorFilenameExceedsRange;
    case ELOOP:
        return OSErrorCantResolveFilename;
    // The fallback number, 31, is one that OSIsMediaError accepts, so giving an errno its own case
    // here can also change whether it counts as a media error.
    default:
        return OSErrorGenFailure;
    }
}

// Call it directly after the failed call: a close or another library call in between may overwrite
// errno.
int32_t OSLastError()
{
    return OSErrorFromErrno(errno);
}

// Of these numbers OSErrorFromErrno yields just three: not ready, general failure and I/O device
// error. The others count when a caller gets them from somewhere else.
bool OSIsMediaError(int32_t error)
{
    switch (error) {
    case OSErrorNotReady:
    case OSErrorCRC:
    case OSErrorSeek:
    case OSErrorSectorNotFound:
    case OSErrorReadFault:
    case OSErrorGenFailure:
    case OSErrorFileInvalid:
    case OSErrorIODevice:
        return true;
    default:
        return false;
    }
}

namespace {
struct ErrorText {
    int32_t error;
    const char* text;
};

// The search goes by number, so the order of the rows is free; if a number stood here twice, the
// first row would win.
const ErrorText kErrorTexts[] = {
    {OSErrorNone, "The operation completed."},
    {OSErrorInvalidFunction, "The function is not valid here."},
    {OSErrorFileNotFound, "The file could not be found."},
    {OSErrorPathNotFound, "The folder could not be found."},
    {OSErrorTooManyOpenFiles, "Too many files are open."},
    {OSErrorAccessDenied, "Access was refused."},
    {OSErrorInvalidHandle, "The file handle is not valid."},
    {OSErrorNotEnoughMemory, "There is not enough memory for this operation."},
    {OSErrorBadFormat, "The file is not in the expected format."},
    {OSErrorInvalidAccess, "The access code is not valid."},
    {OSErrorInvalidData, "The data are not valid."},
    {OSErrorNotSameDevice, "The file cannot be moved to another disk."},
    {OSErrorNoMoreFiles, "There are no more files."},
    {OSErrorWriteProtect, "The medium is write-protected."},
    {OSErrorNotReady, "The device is not ready."},
    {OSErrorCRC, "Data error (cyclic redundancy check)."},
    {OSErrorSeek, "The drive cannot find the area asked for on the disk."},
    {OSErrorSectorNotFound, "The drive cannot find the sector asked for."},
    {OSErrorWriteFault, "The device cannot be written to."},
    {OSErrorReadFault, "The device cannot be read from."},
    {OSErrorGenFailure, "A device is not working."},
    {OSErrorSharingViolation, "The file is in use by another process."},
    {OSErrorHandleEOF, "The end of the file was reached."},
    {OSErrorNotSupported, "The request is not supported."},
    {OSErrorFileExists, "The file exists."},
    {OSErrorInvalidParameter, "A parameter is not valid."},
    {OSErrorBrokenPipe, "The pipe has been ended."},
    {OSErrorDiskFull, "There is not enough space on the disk."},
    {OSErrorInvalidName, "The file name, folder name or volume label is not valid."},
    {OSErrorNegativeSeek, "The file position would lie before the start of the file."},
    {OSErrorDirNotEmpty, "The folder is not empty."},
    {OSErrorBusy, "The resource is in use."},
    {OSErrorAlreadyExists, "The file already exists."},
    {OSErrorFilenameExceedsRange, "The file name is too long."},
    {OSErrorDirectory, "The folder name is not valid."},
    {OSErrorFileInvalid, "The volume of the file was changed from outside; the file is no longer valid."},
    {OSErrorIODevice, "The device reported an input/output error."},
    {OSErrorCantResolveFilename, "The name of the file cannot be resolved."},
};
} // namespace

// The text is a string literal that lives as long as the program, so the caller must not free it.
const char* OSGetSystemErrorText(int32_t error)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.error == error)
            return entry.text;
    return nullptr;
}
