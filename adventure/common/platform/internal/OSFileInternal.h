#pragma once
// Shared by the file and folder calls of the layer.
#include <cstdint>

#include "platform/OSFile.h"

// The error a test asked this call to fail with, or 0 to go on.
int32_t OSTakeFileFault(OSFileCall call);
