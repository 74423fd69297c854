#pragma once
// How test failures print the geometry types.
#include <ostream>

#include "foundation/uu/UUGeometry.h"

inline void PrintTo(const UUBoxBase& b, std::ostream* os)
{
    *os << "(" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

inline void PrintTo(const UUPointBase& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}
