#pragma once
// The update region: at most ten disjoint, non-empty rectangles that say which
// parts of the stage must be redrawn and presented. Adding keeps them
// disjoint by trimming and splitting; a full list merges a piece with the
// rectangle whose union adds the least new area. Plain value code: no
// allocation, copied by value.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"

class MMRectangleList {
public:
    static constexpr int32_t kCapacity = 10;

    MMRectangleList() = default;
    // The list holding one rectangle (none when it is empty).
    explicit MMRectangleList(const UUBoxBase& rectangle);

    void Clear() { count_ = 0; }
    int32_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    const UUBoxBase& operator[](int32_t index) const { return rectangles_[index]; }
    const UUBoxBase* begin() const { return rectangles_; }
    const UUBoxBase* end() const { return rectangles_ + count_; }

    // Moves every rectangle by delta.
    void Offset(UUDeltaBase delta);
    // Adds each rectangle of other, first to last.
    void AddList(const MMRectangleList& other);
    // Adds a rectangle that is not empty; an empty one changes nothing.
    void AddRect(const UUBoxBase& rectangle);
    // Adds the part of rectangle not yet covered, keeping the list disjoint.
    void Add(const UUBoxBase& rectangle);
    // Keeps only what lies inside rectangle.
    void Clip(const UUBoxBase& rectangle);
    // True when some rectangle overlaps the given one (touching is not enough).
    bool Intersects(const UUBoxBase& rectangle) const;
    // The union of all rectangles; the all-zero box for an empty list.
    UUBoxBase GetBounds() const;
    // Orders the rectangles by top, then by left.
    void Sort();
    // Joins rectangles that share a whole edge until no such pair is left.
    void Coalesce();
    // Index of the rectangle that piece grows least when merged with it; for
    // a full list.
    int32_t FindLeastGrowth(const UUBoxBase& piece) const;

    bool operator==(const MMRectangleList& other) const;

private:
    void RemoveAt(int32_t index);
    void Append(const UUBoxBase& rectangle) { rectangles_[count_++] = rectangle; }

    int32_t count_ = 0;
    UUBoxBase rectangles_[kCapacity];
};
