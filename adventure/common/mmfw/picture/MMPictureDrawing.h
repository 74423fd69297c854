#pragma once
// Drawing pictures into surfaces.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"

class MMResourceReference;
class MMSurface;

// The colours an 8-bit picture without a palette of its own is drawn with
// on a surface that has none either: a grey ramp (entry i is i, i, i).
const uint32_t* MMGetDefaultPicturePalette();

// Draws the source box of the picture scaled into the destination box of
// the surface (a source box with exchanged edges mirrors). Nothing for an
// empty reference or a picture that cannot be locked; the picture is
// unlocked again in every case. 8-bit pictures without a palette use the
// surface's palette on deeper surfaces. False when nothing was drawn.
bool MMDrawPicture(MMSurface& surface, const MMResourceReference& picture, const UUBoxBase& sourceBox,
                   const UUBoxBase& destinationBox);
