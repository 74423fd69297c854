#pragma once
// Drawing surfaces owned for the length of a test, for the surface tests.
#include <cstdint>
#include <memory>

#include "foundation/uu/UUOwned.h"
#include "mmfw/surface/MMDrawingSurface.h"

struct SurfaceDeleter {
    void operator()(MMSurface* s) const { UUOwned<MMSurface>::DestroyObject(s); }
};
using DrawingPtr = std::unique_ptr<MMDrawingSurface, SurfaceDeleter>;

inline DrawingPtr Make(int32_t bits, const UUBoxBase& box, const uint32_t* palette = nullptr)
{
    return DrawingPtr(MMDrawingSurface::Create(bits, box, palette));
}
