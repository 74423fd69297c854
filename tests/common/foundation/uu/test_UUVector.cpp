/*
 * Checks the growth, insertion, ownership and resizing rules of UUVector through its public calls.
 * Each test builds its own vectors and shares nothing with the others. Where an insert has to
 * reallocate, the test first makes sure that count equals capacity, so it cannot pass on spare
 * room. Integers show order and values, while strings and owned nodes show what happens to
 * elements that are more than plain numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uu/UUOwned.h"
#include "foundation/uu/UUString.h"
#include "foundation/uu/UUVector.h"

namespace {

struct GrowthCase {
    int32_t startCapacity; // filled to capacity first
    int32_t inserted;
    int32_t expectedCapacity;
};

TEST(UUVector, GrowthIsTheLargerOfNeedAndDouble)
{
    // The new capacity is the larger of count + inserted and 2 * capacity: 3 full plus 1 needs 4
    // but doubles to 6, 3 plus 10 needs 13 and beats 6, and from 0 doubling gives nothing, so the
    // need decides.
    const GrowthCase cases[] = {{0, 1, 1}, {3, 1, 6}, {3, 10, 13}, {1, 1, 2}, {4, 4, 8}};
    for (const auto& c : cases) {
        UUVector<int> v;
        v.Reserve(c.startCapacity);
        ASSERT_EQ(v.GetCapacity(), c.startCapacity);
        // Count now equals capacity, so the next insert cannot fit and has to grow.
        v.Insert(0, c.startCapacity, 7);
        ASSERT_EQ(v.GetCapacity(), c.startCapacity);
        v.Insert(v.GetCount(), c.inserted, 9);
        EXPECT_EQ(v.GetCapacity(), c.expectedCapacity) << c.startCapacity << "+" << c.inserted;
        EXPECT_EQ(v.GetCount(), c.startCapacity + c.inserted);
    }
}

TEST(UUVector, InsertPlacesCopiesAndMovesTheRest)
{
    UUVector<int> v;
    for (int i = 0; i < 5; ++i)
        v.PushBack(i);
    v.Insert(2, 3, 42);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{0, 1, 42, 42, 42, 2, 3, 4}));
    v.Insert(v.GetCount(), 1, 5); // at count: appends
    v.Insert(0, 0, 99);           // nothing
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{0, 1, 42, 42, 42, 2, 3, 4, 5}));
}

TEST(UUVector, InsertOfOwnElementSurvivesReallocation)
{
    UUVector<UUString> v;
    v.PushBack(UUString("first"));
    v.PushBack(UUString("second"));
    // With a spare slot the insert could shift in place, and the reallocating path would go
    // untested.
    ASSERT_EQ(v.GetCapacity(), v.GetCount());
    // The value lives in the storage that the insert replaces.
    v.Insert(0, 3, v[1]);
    ASSERT_EQ(v.GetCount(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v[i], "second");
    EXPECT_EQ(v[3], "first");
    EXPECT_EQ(v[4], "second");
    // And without reallocation, when the element moves up.
    v.Reserve(20);
    // v[3] moves to index 5 here and index 3 then holds "second", so reading the value after the
    // shift would insert the wrong string.
    v.Insert(0, 2, v[3]);
    EXPECT_EQ(v[0], "first");
    EXPECT_EQ(v[1], "first");
    EXPECT_EQ(v[5], "first");
}

struct Node : ALObject {
    explicit Node(int* deletes) : deletes_(deletes) {}
    virtual ~Node() { ++*deletes_; }
    int* deletes_;
};

TEST(UUVector, OwnedElementsAreDestroyedOnEraseAndMoveOnly)
{
    static_assert(!std::is_copy_constructible_v<UUVector<UUOwned<Node>>>);
    static_assert(std::is_move_constructible_v<UUVector<UUOwned<Node>>>);
    int deletes = 0;
    {
        UUVector<UUOwned<Node>> v;
        for (int i = 0; i < 6; ++i)
            v.PushBack(UUOwned<Node>(ALMake<Node>(&deletes)));
        Node* survivor = v[4].Get();
        // Removes indexes 1 to 3, so the node from index 4 lands at 1 with its address unchanged:
        // its owner moves, not the node.
        v.Erase(v.Begin() + 1, v.Begin() + 4);
        EXPECT_EQ(deletes, 3);
        ASSERT_EQ(v.GetCount(), 3);
        EXPECT_EQ(v[1].Get(), survivor);
        UUVector<UUOwned<Node>> moved(std::move(v));
        EXPECT_EQ(v.GetCount(), 0);
        EXPECT_EQ(moved.GetCount(), 3);
    }
    // Three nodes went with the erase and three with moved; the emptied v deletes nothing more.
    EXPECT_EQ(deletes, 6);
}

TEST(UUVector, FindSwapResizeAndCopy)
{
    UUVector<int> a;
    for (int i : {4, 8, 15, 16, 23, 42})
        a.PushBack(i);
    EXPECT_EQ(a.Find(15) - a.Begin(), 2);
    EXPECT_EQ(a.Find(99), a.End());
    UUVector<int> b(a);
    b[0] = 0;
    EXPECT_EQ(a[0], 4);
    UUVector<int> c;
    c.Swap(b);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(c.GetCount(), 6);
    c.Resize(8);
    EXPECT_EQ(c[7], 0);
    c.Resize(2);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_GE(c.GetCapacity(), 8); // storage never shrinks
    a = c;
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 8}));
}

TEST(UUVector, ResizeToANegativeCountIsRefused)
{
    UUVector<int> v;
    for (int i : {1, 2, 3})
        v.PushBack(i);
    v.Resize(-1);
    v.Resize(INT32_MIN);
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{1, 2, 3}));
    v.PushBack(4);
    EXPECT_EQ(v.Back(), 4);
}

} // namespace
