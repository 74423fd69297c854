#pragma once
// Points, offsets and boxes in integer stage coordinates (y downwards).
// Boxes are half-open: a box covers left <= x < right and top <= y < bottom,
// and is empty when left >= right or top >= bottom.
#include <cstdint>

struct UUDefaultGeometryTraits {
    using Coordinate = int32_t;
};

using UUCoordinate = UUDefaultGeometryTraits::Coordinate;

struct UUDeltaBase {
    UUCoordinate dx = 0;
    UUCoordinate dy = 0;

    constexpr UUDeltaBase() = default;
    constexpr UUDeltaBase(UUCoordinate x, UUCoordinate y) : dx(x), dy(y) {}
    constexpr UUDeltaBase operator+(UUDeltaBase o) const { return {dx + o.dx, dy + o.dy}; }
    constexpr UUDeltaBase operator-(UUDeltaBase o) const { return {dx - o.dx, dy - o.dy}; }
    constexpr UUDeltaBase operator-() const { return {-dx, -dy}; }
    constexpr UUDeltaBase& operator+=(UUDeltaBase o)
    {
        dx += o.dx;
        dy += o.dy;
        return *this;
    }
    constexpr UUDeltaBase& operator-=(UUDeltaBase o)
    {
        dx -= o.dx;
        dy -= o.dy;
        return *this;
    }
    constexpr bool operator==(const UUDeltaBase&) const = default;
};

struct UUPointBase {
    UUCoordinate x = 0;
    UUCoordinate y = 0;

    constexpr UUPointBase() = default;
    constexpr UUPointBase(UUCoordinate px, UUCoordinate py) : x(px), y(py) {}
    constexpr UUPointBase operator+(UUDeltaBase d) const { return {x + d.dx, y + d.dy}; }
    constexpr UUPointBase operator-(UUDeltaBase d) const { return {x - d.dx, y - d.dy}; }
    constexpr UUDeltaBase operator-(UUPointBase o) const { return {x - o.x, y - o.y}; }
    constexpr UUPointBase& operator+=(UUDeltaBase d)
    {
        x += d.dx;
        y += d.dy;
        return *this;
    }
    constexpr UUPointBase& operator-=(UUDeltaBase d)
    {
        x -= d.dx;
        y -= d.dy;
        return *this;
    }
    constexpr bool operator==(const UUPointBase&) const = default;
};

struct UUBoxBase {
    UUCoordinate left = 0;
    UUCoordinate top = 0;
    UUCoordinate right = 0;
    UUCoordinate bottom = 0;

    constexpr UUBoxBase() = default;
    constexpr UUBoxBase(UUCoordinate l, UUCoordinate t, UUCoordinate r, UUCoordinate b)
        : left(l), top(t), right(r), bottom(b)
    {
    }
    // A box from its top-left corner and its size.
    constexpr UUBoxBase(UUPointBase origin, UUDeltaBase size)
        : left(origin.x), top(origin.y), right(origin.x + size.dx), bottom(origin.y + size.dy)
    {
    }

    constexpr UUCoordinate Width() const { return right - left; }
    constexpr UUCoordinate Height() const { return bottom - top; }
    constexpr UUPointBase TopLeft() const { return {left, top}; }
    constexpr UUPointBase BottomRight() const { return {right, bottom}; }
    constexpr UUDeltaBase Size() const { return {right - left, bottom - top}; }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr bool Contains(UUPointBase p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // True when the boxes share a point; boxes that only touch along an edge
    // do not overlap.
    constexpr bool Overlaps(const UUBoxBase& o) const
    {
        return o.left < right && left < o.right && o.top < bottom && top < o.bottom;
    }

    constexpr UUBoxBase& operator+=(UUDeltaBase d)
    {
        left += d.dx;
        right += d.dx;
        top += d.dy;
        bottom += d.dy;
        return *this;
    }
    constexpr UUBoxBase& operator-=(UUDeltaBase d) { return *this += -d; }
    constexpr UUBoxBase operator+(UUDeltaBase d) const
    {
        UUBoxBase b = *this;
        b += d;
        return b;
    }
    constexpr UUBoxBase operator-(UUDeltaBase d) const { return *this + -d; }
    constexpr bool operator==(const UUBoxBase&) const = default;

    // Intersection. A result whose right is left of its left or whose bottom
    // is above its top becomes all zero; a zero width or height is kept.
    constexpr UUBoxBase& operator&=(const UUBoxBase& o)
    {
        left = left > o.left ? left : o.left;
        top = top > o.top ? top : o.top;
        right = right < o.right ? right : o.right;
        bottom = bottom < o.bottom ? bottom : o.bottom;
        if (right < left || bottom < top)
            *this = UUBoxBase();
        return *this;
    }
    constexpr UUBoxBase operator&(const UUBoxBase& o) const
    {
        UUBoxBase b = *this;
        b &= o;
        return b;
    }

    // The smallest box holding both: an empty box takes the other's edges;
    // an empty other adds nothing.
    constexpr UUBoxBase& Union(const UUBoxBase& o)
    {
        if (IsEmpty()) {
            *this = o;
            return *this;
        }
        if (o.IsEmpty())
            return *this;
        left = left < o.left ? left : o.left;
        top = top < o.top ? top : o.top;
        right = right > o.right ? right : o.right;
        bottom = bottom > o.bottom ? bottom : o.bottom;
        return *this;
    }

    // Integer division truncating towards zero.
    constexpr UUPointBase GetCenter() const { return {left + (right - left) / 2, top + (bottom - top) / 2}; }
};

// A point packs into a file word as x in the low and y in the high 16 bits.
constexpr uint32_t UUPackPoint(UUPointBase p)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x);
}
constexpr UUPointBase UUUnpackPoint(uint32_t word)
{
    return {static_cast<int16_t>(word & 0xFFFFu), static_cast<int16_t>(word >> 16)};
}
