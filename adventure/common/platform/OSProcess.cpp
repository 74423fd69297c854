/*
 * Hands the exit code to POSIX _exit, which does not return.
 */
#include "platform/OSProcess.h"

#include <unistd.h>

void OSExitProcess(int code)
{
    _exit(code);
}
