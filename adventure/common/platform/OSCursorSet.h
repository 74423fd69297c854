#pragma once
// The system cursors the stage starts with: the arrow, the text I-beam, the
// wait cursor and none.
#include <cstdint>

#include "platform/OSCursor.h"

enum class OSSystemCursor : int32_t { Arrow = 0, IBeam = 1, Wait = 2, None = 3 };

// A cursor of the set. The arrow is the layer's own and never freed; the
// I-beam and the wait cursor are new cursors that the caller frees with
// OSDestroyCursor; None is null (no pointer).
OSCursor* OSCreateSystemCursor(OSSystemCursor which);

// The 32 x 32 image of a cursor of the set (0xAARRGGBB, rows top down) and
// its hot spot; false for the arrow and none, which have no image here.
bool OSGetSystemCursorImage(OSSystemCursor which, uint32_t* pixels32x32, int32_t* hotX, int32_t* hotY);
