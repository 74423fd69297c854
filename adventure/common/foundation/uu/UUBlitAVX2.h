#pragma once
// Row routines on 32-byte vectors: eight 32-bit pixels per step. They are
// installed at run time over the 16-byte and plain ones where the processor
// and the system allow them, and give exactly the plain routines' bytes.
//
// Groups of eight pixels that are all clear are passed over without touching
// the destination; groups that are all drawn (or all opaque, when blending)
// are stored without reading it. Rows shorter than a group go to the plain
// routine; the last part of a longer row is drawn through a staging buffer.
#include <cstdint>

#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUImage.h"

// True when the processor and the system can run these routines.
bool UUAVX2RoutinesSupported();

// The 32-byte routine for one combination; null where the tables keep the
// routine of the level below.
UURowRoutine UUAVX2RowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                              UUStepClass stepClass);
