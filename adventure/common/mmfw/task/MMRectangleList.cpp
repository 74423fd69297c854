#include "mmfw/task/MMRectangleList.h"

namespace {

// Areas and their differences wrap in 32 bits, as the stage's coordinates
// never come near that; the arithmetic is done unsigned so that it is defined.
int32_t Area(const UUBoxBase& b)
{
    const uint32_t width = static_cast<uint32_t>(b.right) - static_cast<uint32_t>(b.left);
    const uint32_t height = static_cast<uint32_t>(b.bottom) - static_cast<uint32_t>(b.top);
    return static_cast<int32_t>(width * height);
}

int32_t Subtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A piece with no width or no height is used up.
bool IsUsedUp(const UUBoxBase& b)
{
    return b.left == b.right || b.top == b.bottom;
}

// Sides of q that lie within u.
int32_t SidesWithin(const UUBoxBase& q, const UUBoxBase& u)
{
    return (q.left >= u.left ? 1 : 0) + (q.right <= u.right ? 1 : 0) + (q.top >= u.top ? 1 : 0) +
           (q.bottom <= u.bottom ? 1 : 0);
}

// Loop guard of Add: far beyond what any sequence of pieces over ten slots
// needs. Should it ever be reached, the list becomes its bounding box, which
// still covers everything that was asked for.
constexpr int32_t kMaxAddPasses = 4096;

} // namespace

MMRectangleList::MMRectangleList(const UUBoxBase& rectangle)
{
    Add(rectangle);
}

void MMRectangleList::Offset(UUDeltaBase delta)
{
    for (int32_t i = 0; i < count_; ++i)
        rectangles_[i] += delta;
}

void MMRectangleList::AddList(const MMRectangleList& other)
{
    // A copy, so that adding a list to itself walks the original rectangles.
    const MMRectangleList source = other;
    for (int32_t i = 0; i < source.count_; ++i)
        Add(source.rectangles_[i]);
}

void MMRectangleList::AddRect(const UUBoxBase& rectangle)
{
    if (!rectangle.IsEmpty())
        Add(rectangle);
}

void MMRectangleList::RemoveAt(int32_t index)
{
    if (index != count_ - 1)
        rectangles_[index] = rectangles_[count_ - 1];
    --count_;
}

void MMRectangleList::Add(const UUBoxBase& rectangle)
{
    UUBoxBase in = rectangle; // taken before anything on the stack
    UUBoxBase piece;
    UUBoxBase pending[kCapacity];
    int32_t pendingCount = 0;
    bool appended = false;
    int32_t passes = 0;

    for (;;) {
        // Choose the next piece: the input (or a union made by an overflow)
        // first, then the pieces split off earlier.
        if (pendingCount == 0 && in.IsEmpty())
            break;
        if (++passes > kMaxAddPasses) {
            UUBoxBase bounds = GetBounds();
            bounds.Union(piece);
            bounds.Union(in);
            for (int32_t k = 0; k < pendingCount; ++k)
                bounds.Union(pending[k]);
            count_ = 0;
            Append(bounds);
            return;
        }
        if (in.IsEmpty()) {
            piece = pending[--pendingCount];
        } else {
            piece = in;
            in = UUBoxBase();
        }

        // Walk the held rectangles from the last down, trimming the piece or
        // the held rectangle so that they stop overlapping.
        int32_t mergeTarget = -1;
        for (int32_t i = count_ - 1; i >= 0; --i) {
            if (IsUsedUp(piece))
                break;
            UUBoxBase& r = rectangles_[i];
            if (r.left >= piece.right || r.right <= piece.left || r.top >= piece.bottom || r.bottom <= piece.top)
                continue;
            if (piece.left >= r.left && piece.right <= r.right && piece.top >= r.top && piece.bottom <= r.bottom) {
                piece = UUBoxBase();
                continue;
            }
            if (r.left >= piece.left && r.right <= piece.right && r.top >= piece.top && r.bottom <= piece.bottom) {
                RemoveAt(i);
                continue;
            }

            // A set bit: the piece does not stick out of r on that side.
            const int32_t code = (piece.left >= r.left ? 1 : 0) | (piece.right <= r.right ? 2 : 0) |
                                 (piece.top >= r.top ? 4 : 0) | (piece.bottom <= r.bottom ? 8 : 0);
            const bool listRoom = count_ < kCapacity;
            const bool stackRoom = pendingCount < kCapacity;
            UUBoxBase x; // split off the piece, to be pushed
            UUBoxBase z; // what remains of r
            UUBoxBase y; // a second remainder of r
            bool replace = false;
            switch (code) {
            case 1:
                r.right = piece.left;
                break;
            case 2:
                r.left = piece.right;
                break;
            case 3:
                if (!listRoom) {
                    mergeTarget = i;
                    break;
                }
                z = r;
                z.right = piece.left;
                y = r;
                y.left = piece.right;
                replace = true;
                break;
            case 4:
                r.bottom = piece.top;
                break;
            case 5:  // right and bottom
            case 6:  // left and bottom
            case 9:  // right and top
            case 10: // left and top
            {
                // Code 5 asks only for stack room, the others for list room too.
                if (!stackRoom || (code != 5 && !listRoom)) {
                    mergeTarget = i;
                    break;
                }
                // The part of the piece beyond r's bottom or top is split
                // off; the rest widens sideways to r's edge, and r keeps
                // only what lies beyond the piece.
                const bool sticksOutBelow = (code & 8) == 0;
                x = piece;
                if (sticksOutBelow) {
                    x.top = r.bottom;
                    piece.bottom = r.bottom;
                } else {
                    x.bottom = r.top;
                    piece.top = r.top;
                }
                if ((code & 1) != 0)
                    piece.left = r.left;
                else
                    piece.right = r.right;
                z = r;
                if (sticksOutBelow)
                    z.bottom = piece.top;
                else
                    z.top = piece.bottom;
                replace = true;
                break;
            }
            case 7:
                piece.top = r.bottom;
                break;
            case 8:
                r.top = piece.bottom;
                break;
            case 11:
                piece.bottom = r.top;
                break;
            case 12:
                if (!listRoom) {
                    mergeTarget = i;
                    break;
                }
                z = r;
                z.bottom = piece.top;
                y = r;
                y.top = piece.bottom;
                replace = true;
                break;
            case 13:
                piece.left = r.right;
                break;
            case 14:
                piece.right = r.left;
                break;
            default:
                break;
            }
            if (mergeTarget >= 0)
                break;
            if (replace) {
                if (!x.IsEmpty())
                    pending[pendingCount++] = x;
                RemoveAt(i);
                if (!z.IsEmpty())
                    Append(z);
                if (!y.IsEmpty())
                    Append(y);
            }
        }

        if (mergeTarget < 0 && !IsUsedUp(piece)) {
            if (count_ < kCapacity) {
                Append(piece);
                appended = true;
                continue;
            }
            mergeTarget = FindLeastGrowth(piece);
        }
        if (mergeTarget >= 0) {
            // Overflow: the piece and the target become one rectangle, which
            // is added again from scratch before the pending pieces.
            in = piece;
            in.Union(rectangles_[mergeTarget]);
            RemoveAt(mergeTarget);
        }
    }

    if (appended)
        Coalesce();
}

int32_t MMRectangleList::FindLeastGrowth(const UUBoxBase& piece) const
{
    int32_t chosen = -1;
    int32_t chosenCost = 0;
    for (int32_t k = count_ - 1; k >= 0; --k) {
        UUBoxBase u = piece;
        u.Union(rectangles_[k]);
        int32_t cost = Subtract(Area(u), Area(piece));
        int32_t covered = 0;
        for (int32_t j = count_ - 1; j >= 0; --j) {
            const UUBoxBase& q = rectangles_[j];
            if (!q.Overlaps(u))
                continue;
            const int32_t within = SidesWithin(q, u);
            if (within == 4) {
                cost = Subtract(cost, Subtract(Area(q), Area(q & piece)));
                ++covered;
            } else if (within != 0) {
                cost = Subtract(cost, Subtract(Area(q & u), Area(q & piece)));
                if (within == 2)
                    --covered;
            }
        }
        if (chosen < 0 || (covered > 0 && cost < chosenCost)) {
            chosen = k;
            chosenCost = cost;
            if (cost == 0)
                break;
        }
    }
    return chosen;
}

void MMRectangleList::Clip(const UUBoxBase& rectangle)
{
    MMRectangleList clipped;
    for (int32_t i = 0; i < count_; ++i) {
        const UUBoxBase r = rectangles_[i] & rectangle;
        if (!r.IsEmpty())
            clipped.Add(r);
    }
    *this = clipped;
}

bool MMRectangleList::Intersects(const UUBoxBase& rectangle) const
{
    for (int32_t i = 0; i < count_; ++i)
        if (rectangles_[i].Overlaps(rectangle))
            return true;
    return false;
}

UUBoxBase MMRectangleList::GetBounds() const
{
    UUBoxBase bounds;
    for (int32_t i = 0; i < count_; ++i)
        bounds.Union(rectangles_[i]);
    return bounds;
}

void MMRectangleList::Sort()
{
    for (int32_t position = 0; position + 1 < count_; ++position) {
        int32_t smallest = position;
        for (int32_t k = position + 1; k < count_; ++k) {
            const UUBoxBase& a = rectangles_[k];
            const UUBoxBase& b = rectangles_[smallest];
            if (a.top < b.top || (a.top == b.top && a.left < b.left))
                smallest = k;
        }
        if (smallest != position) {
            const UUBoxBase swap = rectangles_[position];
            rectangles_[position] = rectangles_[smallest];
            rectangles_[smallest] = swap;
        }
    }
}

void MMRectangleList::Coalesce()
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (int32_t i = count_ - 1; i >= 0 && !merged; --i) {
            for (int32_t j = i - 1; j >= 0; --j) {
                const UUBoxBase& a = rectangles_[i];
                UUBoxBase& b = rectangles_[j];
                const bool stacked = a.left == b.left && a.right == b.right && (a.top == b.bottom || a.bottom == b.top);
                const bool sideBySide = a.left != b.left && a.top == b.top && a.bottom == b.bottom &&
                                        (a.left == b.right || a.right == b.left);
                if (stacked || sideBySide) {
                    b.Union(a);
                    RemoveAt(i);
                    merged = true;
                    break;
                }
            }
        }
    }
}

bool MMRectangleList::operator==(const MMRectangleList& other) const
{
    if (count_ != other.count_)
        return false;
    for (int32_t i = 0; i < count_; ++i)
        if (!(rectangles_[i] == other.rectangles_[i]))
            return false;
    return true;
}
