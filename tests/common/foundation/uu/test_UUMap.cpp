/*
 * Checks UUMap against std::map as a model, then in fixed cases for duplicate keys, keys of
 * another type, bounds and sorted insertion orders. The random test applies the same operation to
 * both containers and compares the results and counts at each step, and at the end the order in
 * both directions. CheckInvariants is asserted besides these comparisons, because a damaged inner
 * structure can go on giving right answers for a while.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/uu/UUMap.h"
#include "foundation/uu/UUString.h"

namespace {

TEST(UUMap, MatchesAReferenceMapUnderRandomOperations)
{
    // The fixed seed makes every run take the same steps, so a step number printed on failure can
    // be reached again.
    std::mt19937 random(12345);
    UUMap<int32_t, int32_t> map;
    std::map<int32_t, int32_t> reference;
    for (int step = 0; step < 20000; ++step) {
        // With 500 keys over 20000 steps a key comes up about 40 times, so duplicate inserts and
        // erasures of absent keys are frequent.
        const int32_t key = static_cast<int32_t>(random() % 500);
        switch (random() % 4) {
        case 0:
        case 1: {
            const int32_t value = static_cast<int32_t>(random());
            auto [it, inserted] = map.Emplace(key, value);
            auto [rit, rinserted] = reference.emplace(key, value);
            ASSERT_EQ(inserted, rinserted);
            // For a held key both containers keep the old value, so this also catches an Emplace
            // that overwrites it.
            ASSERT_EQ(it->second, rit->second);
            break;
        }
        case 2: {
            const bool erased = map.EraseKey(key);
            ASSERT_EQ(erased, reference.erase(key) == 1);
            break;
        }
        default: {
            auto it = map.LowerBound(key);
            auto rit = reference.lower_bound(key);
            if (rit == reference.end()) {
                ASSERT_EQ(it, map.End());
            } else {
                ASSERT_EQ(it->first, rit->first);
                // Erase invalidates the position it is given, so the walk goes on from the
                // returned one, which must be the next larger key or the end.
                it = map.Erase(it);
                rit = reference.erase(rit);
                if (rit == reference.end()) {
                    ASSERT_EQ(it, map.End());
                } else {
                    ASSERT_EQ(it->first, rit->first);
                }
            }
            break;
        }
        }
        // Checking at steps 0, 97, 194 and so on gives 207 checks in the run instead of 20000.
        if (step % 97 == 0) {
            ASSERT_TRUE(map.CheckInvariants()) << step;
        }
        ASSERT_EQ(map.GetCount(), static_cast<int32_t>(reference.size()));
    }
    ASSERT_TRUE(map.CheckInvariants());
    auto rit = reference.begin();
    for (auto it = map.Begin(); it != map.End(); ++it, ++rit) {
        ASSERT_EQ(it->first, rit->first);
        ASSERT_EQ(it->second, rit->second);
    }
    // Backwards from the end position too.
    auto back = map.End();
    for (auto r = reference.rbegin(); r != reference.rend(); ++r) {
        // The step comes before the read because the end position holds no entry.
        --back;
        ASSERT_EQ(back->first, r->first);
    }
}

TEST(UUMap, InsertOfAHeldKeyReturnsTheExistingNode)
{
    UUMap<int32_t, UUString> map;
    auto [first, inserted] = map.Emplace(5, "five");
    EXPECT_TRUE(inserted);
    auto [again, insertedAgain] = map.Emplace(5, "other");
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->second, "five");
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Find(6), map.End());
    EXPECT_FALSE(map.Contains(6));
}

TEST(UUMap, EmplaceWithKeysOfAnotherType)
{
    // Texts for string keys and 32-bit numbers for 64-bit keys are compared
    // as the map's own key type.
    UUMap<UUString, int32_t> names;
    EXPECT_TRUE(names.Emplace("b", 2).second);
    EXPECT_TRUE(names.Emplace("a", 1).second);
    EXPECT_TRUE(names.Emplace("c", 3).second);
    EXPECT_FALSE(names.Emplace("a", 9).second);
    std::vector<std::string> order;
    for (auto& entry : names)
        order.push_back(entry.first.Get());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names.Find(UUString("a"))->second, 1);

    UUMap<int64_t, int32_t> wide;
    // The second 10 adds nothing, so three entries remain. The -1 must be widened with its sign:
    // as 4294967295 it would sort last instead of first.
    for (int32_t k : {10, -1, 20, 10})
        wide.Emplace(k, k);
    EXPECT_EQ(wide.GetCount(), 3);
    EXPECT_EQ(wide.Begin()->first, -1);
    EXPECT_TRUE(wide.Contains(20));
    EXPECT_TRUE(wide.CheckInvariants());
}

TEST(UUMap, BoundsRangesAndIndexing)
{
    UUMap<int32_t, int32_t> map;
    EXPECT_EQ(map.Begin(), map.End());
    for (int32_t k : {10, 20, 30, 40})
        map[k] = k * 2;
    EXPECT_EQ(map[25], 0); // inserts a value-initialised entry
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_EQ(map.LowerBound(20)->first, 20);
    // The indexing above put 25 into the map, so 25 and not 30 follows 20.
    EXPECT_EQ(map.UpperBound(20)->first, 25);
    EXPECT_EQ(map.LowerBound(41), map.End());
    auto [lo, hi] = map.EqualRange(30);
    EXPECT_EQ(map.CountRange(lo, hi), 1);
    EXPECT_EQ(map.CountRange(map.Begin(), map.End()), 5);
    // 31 is not held, so both bounds land on 40 and the range is empty.
    auto [elo, ehi] = map.EqualRange(31);
    EXPECT_EQ(map.CountRange(elo, ehi), 0);
    // The end position's predecessor is the largest key.
    auto last = map.End();
    --last;
    EXPECT_EQ(last->first, 40);
    EXPECT_TRUE(map.CheckInvariants());
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(map.CheckInvariants());
}

TEST(UUMap, AscendingAndDescendingInsertsStayBalanced)
{
    // Sorted input is the worst case for a search tree without rebalancing, which would grow into
    // a chain of 1000 nodes. One map gets 0 to 999 upwards, the other 1000 down to 1.
    UUMap<int32_t, int32_t> up, down;
    for (int32_t i = 0; i < 1000; ++i) {
        up[i] = i;
        down[1000 - i] = i;
    }
    EXPECT_TRUE(up.CheckInvariants());
    EXPECT_TRUE(down.CheckInvariants());
    // Erasing the 500 even keys leaves 1, 3, up to 999.
    for (int32_t i = 0; i < 1000; i += 2)
        up.EraseKey(i);
    EXPECT_TRUE(up.CheckInvariants());
    EXPECT_EQ(up.GetCount(), 500);
    EXPECT_EQ(up.Begin()->first, 1);
}

} // namespace
