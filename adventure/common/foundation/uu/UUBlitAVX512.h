#pragma once
// Row routines on 64-byte vectors with byte permutes (AVX-512 F, BW and
// VBMI): sixteen 32-bit pixels per step. They are installed at run time over
// the 32-byte routines for the 1:1 expansion of 8-bit sources into 32 bits,
// whose palette lookups become in-register permutes of the request's colour
// planes, and for the 1:1 32-bit blend. They give exactly the plain
// routines' bytes; masked loads and stores keep every row inside its pixels.
#include <cstdint>

#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUImage.h"

// True when the processor and the system can run these routines.
bool UUAVX512RoutinesSupported();

// The 64-byte routine for one combination; null where the tables keep the
// routine of the level below.
UURowRoutine UUAVX512RowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                                UUStepClass stepClass);
