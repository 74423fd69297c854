/*
 * Pins the translation from errno to the OSError numbers, the choice of errors that count as
 * trouble with the medium, and the message texts looked up by number. The tables here are the
 * contract: a changed mapping shows up as a failed row with its errno text or error number.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/OSError.h"

TEST(OSError, ErrnoMapsOntoTheSystemNumbers)
{
    struct Case {
        int errnoValue;
        // Several errno values may share one error, as EACCES, EPERM and EISDIR do, so the mapping
        // cannot be turned back into an errno.
        int32_t error;
    } const cases[] = {
        {0, 0},
        {ENOENT, OSErrorFileNotFound},
        {ENOTDIR, OSErrorPathNotFound},
        {EACCES, OSErrorAccessDenied},
        {EPERM, OSErrorAccessDenied},
        {EISDIR, OSErrorAccessDenied},
        {EMFILE, OSErrorTooManyOpenFiles},
        {EROFS, OSErrorWriteProtect},
        {ENOSPC, OSErrorDiskFull},
        {EEXIST, OSErrorAlreadyExists},
        {ENOTEMPTY, OSErrorDirNotEmpty},
        {ENAMETOOLONG, OSErrorFilenameExceedsRange},
        {EIO, OSErrorIODevice},
        {ENOMEDIUM, OSErrorNotReady},
        {ENXIO, OSErrorNotReady},
        {EINVAL, OSErrorInvalidParameter},
        {EOWNERDEAD, OSErrorGenFailure},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSErrorFromErrno(c.errnoValue), c.error) << std::strerror(c.errnoValue);
    // OSLastError reads the current errno, so nothing that might overwrite it may come between
    // these two lines.
    errno = ENOENT;
    EXPECT_EQ(OSLastError(), OSErrorFileNotFound);
}

TEST(OSError, OnlyMediaErrorsAskForTheDisc)
{
    for (int32_t e : {OSErrorIODevice, OSErrorNotReady, OSErrorReadFault, OSErrorCRC, OSErrorGenFailure})
        EXPECT_TRUE(OSIsMediaError(e)) << e;
    // A write fault is not a media error although a read fault is.
    for (int32_t e : {0, int32_t{OSErrorHandleEOF}, int32_t{OSErrorFileNotFound}, int32_t{OSErrorAccessDenied},
                      int32_t{OSErrorBadFormat}, int32_t{OSErrorWriteFault}, int32_t{OSErrorInvalidParameter}})
        EXPECT_FALSE(OSIsMediaError(e)) << e;
}

TEST(OSError, TextsOfOurOwn)
{
    ASSERT_NE(OSGetSystemErrorText(2), nullptr);
    EXPECT_STREQ(OSGetSystemErrorText(2), "The file could not be found.");
    for (int32_t e : {3, 5, 11, 29, 38, 206, 1117})
        EXPECT_NE(OSGetSystemErrorText(e), nullptr) << e;
    // An unknown number gives null, not a general text, so callers need a fallback.
    EXPECT_EQ(OSGetSystemErrorText(99999), nullptr);
}
