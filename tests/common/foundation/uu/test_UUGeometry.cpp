/*
 * Compares box and point arithmetic with results worked out by hand. A box is given as left, top,
 * right, bottom, with the right and bottom edges outside it. That one convention decides
 * emptiness, containment and what intersection and union return, so changing it would break
 * several of these tests together.
 */
#include <gtest/gtest.h>

#include "foundation/uu/UUGeometry.h"

namespace {

struct IntersectCase {
    UUBoxBase a, b, expected;
};

TEST(UUBoxBase, Intersection)
{
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
        // Touching on an edge keeps a zero-width box, not the all-zero box.
        {{0, 0, 10, 10}, {10, 2, 20, 8}, {10, 2, 10, 8}},
        {{0, 0, 10, 10}, {2, 10, 8, 20}, {2, 10, 8, 10}},
        // Disjoint boxes give the all-zero box.
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 12, 10, 20}, {0, 0, 0, 0}},
        {{3, 4, 7, 9}, {0, 0, 100, 100}, {3, 4, 7, 9}},
    };
    for (const auto& c : cases) {
        // The in-place form and the operator that returns a new box must agree on each case.
        UUBoxBase r = c.a;
        r &= c.b;
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(c.a & c.b, c.expected);
    }
}

TEST(UUBoxBase, UnionAndEmptiness)
{
    UUBoxBase empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(UUBoxBase(empty).Union({10, 10, 20, 20}), UUBoxBase(10, 10, 20, 20));
    EXPECT_EQ(UUBoxBase(10, 10, 20, 20).Union(empty), UUBoxBase(10, 10, 20, 20));
    // Inverted boxes are empty too: they add nothing and are replaced.
    EXPECT_TRUE(UUBoxBase(5, 5, 4, 9).IsEmpty());
    EXPECT_TRUE(UUBoxBase(5, 5, 9, 4).IsEmpty());
    EXPECT_EQ(UUBoxBase(10, 10, 20, 20).Union({30, 30, 25, 40}), UUBoxBase(10, 10, 20, 20));
    EXPECT_EQ(UUBoxBase(30, 30, 25, 40).Union({1, 2, 3, 4}), UUBoxBase(1, 2, 3, 4));
    // Takes the smaller left and top and the larger right and bottom: 0, -3, 12, 5.
    EXPECT_EQ(UUBoxBase(0, 0, 5, 5).Union({10, -3, 12, 2}), UUBoxBase(0, -3, 12, 5));
}

TEST(UUBoxBase, HalfOpenContainment)
{
    const UUBoxBase box(2, 3, 6, 8);
    EXPECT_TRUE(box.Contains({2, 3}));
    EXPECT_TRUE(box.Contains({5, 7}));
    EXPECT_FALSE(box.Contains({6, 7}));
    EXPECT_FALSE(box.Contains({5, 8}));
    EXPECT_FALSE(box.Contains({1, 3}));
    // A zero-width box contains nothing, not even its own corner.
    EXPECT_FALSE(UUBoxBase(2, 2, 2, 9).Contains({2, 2}));
}

TEST(UUBoxBase, CenterMoveAndConstruction)
{
    EXPECT_EQ(UUBoxBase(0, 0, 5, 5).GetCenter(), UUPointBase(2, 2));
    // Halves round down and not towards zero: -2.5 becomes -3, while 2.5 above becomes 2.
    EXPECT_EQ(UUBoxBase(-5, -5, 0, 0).GetCenter(), UUPointBase(-3, -3));
    EXPECT_EQ(UUBoxBase(UUPointBase(3, 4), UUDeltaBase(10, 20)), UUBoxBase(3, 4, 13, 24));
    UUBoxBase b(1, 2, 3, 4);
    b += UUDeltaBase(10, -2);
    EXPECT_EQ(b, UUBoxBase(11, 0, 13, 2));
    EXPECT_EQ(b + UUDeltaBase(-11, 0), UUBoxBase(0, 0, 2, 2));
    EXPECT_TRUE(b != UUBoxBase(11, 0, 13, 3));
    EXPECT_FALSE(b != UUBoxBase(11, 0, 13, 2));
}

TEST(UUPointBase, Arithmetic)
{
    const UUPointBase p(7, -3);
    EXPECT_EQ(p + UUDeltaBase(1, 2), UUPointBase(8, -1));
    EXPECT_EQ(p - UUDeltaBase(1, 2), UUPointBase(6, -5));
    EXPECT_EQ(p - UUPointBase(2, 2), UUDeltaBase(5, -5));
    EXPECT_EQ(UUDeltaBase(1, 2) + UUDeltaBase(3, 4), UUDeltaBase(4, 6));
}

TEST(UUPointBase, FileWordPacking)
{
    // The low word holds x and the high word y, both as signed 16-bit values: 0x0001 is 1 and
    // 0xFFFF is -1.
    EXPECT_EQ(UUUnpackPoint(0xFFFF0001u), UUPointBase(1, -1));
    EXPECT_EQ(UUPackPoint({-1, 2}), 0x0002FFFFu);
    // These are the two ends of the signed 16-bit range, which must survive the round trip.
    EXPECT_EQ(UUUnpackPoint(UUPackPoint({-32768, 32767})), UUPointBase(-32768, 32767));
}

} // namespace
