#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mmfw/task/MMRectangleList.h"
#include "support/mmfw/MMTestPrinting.h"

namespace {

std::vector<UUBoxBase> Boxes(const MMRectangleList& list)
{
    return std::vector<UUBoxBase>(list.begin(), list.end());
}

MMRectangleList Build(const std::vector<UUBoxBase>& boxes)
{
    MMRectangleList list;
    for (const auto& b : boxes)
        list.Add(b);
    return list;
}

// Ten 10 x 10 squares in a row, 100 apart, none touching another.
std::vector<UUBoxBase> TenSquares()
{
    std::vector<UUBoxBase> boxes;
    for (int32_t k = 0; k < 10; ++k)
        boxes.push_back({100 * k, 0, 100 * k + 10, 10});
    return boxes;
}

struct AddCase {
    const char* name;
    std::vector<UUBoxBase> held;
    UUBoxBase added;
    std::vector<UUBoxBase> expected;
};

// Each row holds what the list must be after one more Add, in list order.
TEST(MMRectangleList, AddSplitsTrimsAndJoinsInOrder)
{
    const AddCase cases[] = {
        {"into empty", {}, {1, 2, 3, 4}, {{1, 2, 3, 4}}},
        {"equal to held", {{0, 0, 10, 10}}, {0, 0, 10, 10}, {{0, 0, 10, 10}}},
        {"inside held", {{0, 0, 10, 10}}, {2, 3, 4, 5}, {{0, 0, 10, 10}}},
        {"covers held", {{2, 2, 4, 4}, {6, 6, 8, 8}}, {0, 0, 10, 10}, {{0, 0, 10, 10}}},
        {"touching is not overlap", {{0, 0, 10, 10}}, {10, 2, 15, 8}, {{0, 0, 10, 10}, {10, 2, 15, 8}}},
        // Code 13: the new piece is cut to the part right of the held one,
        // then joined with it when top and bottom agree.
        {"right half, joined", {{0, 0, 10, 10}}, {5, 0, 15, 10}, {{0, 0, 15, 10}}},
        {"right half, kept apart", {{0, 0, 10, 10}}, {5, 2, 15, 8}, {{0, 0, 10, 10}, {10, 2, 15, 8}}},
        {"code 14 left only", {{0, 0, 10, 10}}, {-5, 2, 5, 8}, {{0, 0, 10, 10}, {-5, 2, 0, 8}}},
        {"code 7 bottom only", {{0, 0, 10, 10}}, {2, 5, 8, 15}, {{0, 0, 10, 10}, {2, 10, 8, 15}}},
        {"code 11 top only", {{0, 0, 10, 10}}, {2, -5, 8, 5}, {{0, 0, 10, 10}, {2, -5, 8, 0}}},
        {"code 1 trims held right", {{0, 0, 10, 10}}, {5, -5, 15, 15}, {{0, 0, 5, 10}, {5, -5, 15, 15}}},
        {"code 2 trims held left", {{0, 0, 10, 10}}, {-5, -5, 5, 15}, {{5, 0, 10, 10}, {-5, -5, 5, 15}}},
        {"code 4 trims held bottom", {{0, 0, 10, 10}}, {-5, 5, 15, 15}, {{0, 0, 10, 5}, {-5, 5, 15, 15}}},
        {"code 8 trims held top", {{0, 0, 10, 10}}, {-5, -5, 15, 5}, {{0, 5, 10, 10}, {-5, -5, 15, 5}}},
        // Code 12: the held one splits into its parts above and below.
        {"code 12 crosses horizontally",
         {{0, 0, 10, 10}},
         {-5, 3, 15, 6},
         {{0, 0, 10, 3}, {0, 6, 10, 10}, {-5, 3, 15, 6}}},
        {"code 3 crosses vertically",
         {{0, 0, 10, 10}},
         {3, -5, 6, 15},
         {{0, 0, 3, 10}, {6, 0, 10, 10}, {3, -5, 6, 15}}},
        // Codes 5, 6, 9, 10: the piece widens over the held one, the rest of
        // the held one stays, and the split-off part is added afterwards.
        {"code 5 right and bottom",
         {{0, 0, 10, 10}},
         {5, 5, 15, 15},
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"code 6 left and bottom",
         {{10, 0, 20, 10}},
         {5, 5, 15, 15},
         {{10, 0, 20, 5}, {5, 5, 20, 10}, {5, 10, 15, 15}}},
        {"code 9 right and top",
         {{0, 10, 10, 20}},
         {5, 5, 15, 15},
         {{0, 15, 10, 20}, {0, 10, 15, 15}, {5, 5, 15, 10}}},
        {"code 10 left and top",
         {{10, 10, 20, 20}},
         {5, 5, 15, 15},
         {{10, 15, 20, 20}, {5, 10, 20, 15}, {5, 5, 15, 10}}},
        {"stacked halves join", {{0, 0, 10, 5}}, {0, 5, 10, 10}, {{0, 0, 10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MMRectangleList list = Build(c.held);
        ASSERT_EQ(Boxes(list), c.held);
        list.Add(c.added);
        EXPECT_EQ(Boxes(list), c.expected);
    }
}

TEST(MMRectangleList, EmptyInputChangesNothing)
{
    const UUBoxBase empties[] = {{0, 0, 0, 0}, {5, 5, 5, 9}, {5, 5, 9, 5}, {9, 9, 5, 5}, {9, 0, 5, 10}};
    for (const auto& e : empties) {
        MMRectangleList list(UUBoxBase{0, 0, 10, 10});
        const MMRectangleList before = list;
        list.AddRect(e);
        EXPECT_EQ(list, before);
        list.Add(e);
        EXPECT_EQ(list, before);
        EXPECT_EQ(MMRectangleList(e).GetCount(), 0);
    }
}

TEST(MMRectangleList, FullListMergesElevenDisjointWithLeastGrowth)
{
    MMRectangleList list = Build(TenSquares());
    ASSERT_EQ(list.GetCount(), 10);
    // Below the first square: the union with it grows least; the first slot
    // takes the last square when the target leaves.
    list.Add({0, 50, 10, 60});
    std::vector<UUBoxBase> expected = {{900, 0, 910, 10}};
    for (int32_t k = 1; k <= 8; ++k)
        expected.push_back({100 * k, 0, 100 * k + 10, 10});
    expected.push_back({0, 0, 10, 60});
    EXPECT_EQ(Boxes(list), expected);
}

TEST(MMRectangleList, FindLeastGrowthPrefersCoveringCheapUnion)
{
    const MMRectangleList list = Build(TenSquares());
    EXPECT_EQ(list.FindLeastGrowth({0, 50, 10, 60}), 0);
    EXPECT_EQ(list.FindLeastGrowth({905, 20, 915, 30}), 9);
    EXPECT_EQ(list.FindLeastGrowth({420, 0, 430, 10}), 4);
    // A piece touching a square merges with it at no cost.
    EXPECT_EQ(list.FindLeastGrowth({310, 0, 320, 10}), 3);

    // The union with the square below (index 8) would be cheapest, but a bar
    // crosses that union from side to side, so it covers no more than it
    // cuts and is passed over for the bar itself.
    std::vector<UUBoxBase> held;
    for (int32_t k = 0; k < 7; ++k)
        held.push_back({1000 + 100 * k, 0, 1010 + 100 * k, 10});
    held.push_back({-5, 12, 15, 15});
    held.push_back({0, 20, 10, 30});
    held.push_back({2000, 0, 2010, 10});
    EXPECT_EQ(Build(held).FindLeastGrowth({0, 0, 10, 10}), 7);
}

TEST(MMRectangleList, FullListSendsCode6ToMergeButSplitsCode5)
{
    // Code 6 needs list room: with ten held, the piece and the held square
    // merge and the union is added again.
    MMRectangleList list = Build(TenSquares());
    list.Add({895, 5, 905, 15});
    std::vector<UUBoxBase> expected;
    for (int32_t k = 0; k <= 8; ++k)
        expected.push_back({100 * k, 0, 100 * k + 10, 10});
    expected.push_back({895, 0, 910, 15});
    EXPECT_EQ(Boxes(list), expected);

    // Code 5 needs only stack room: it splits, and the pieces that find no
    // room are merged with their least-growth neighbours one by one.
    list = Build(TenSquares());
    list.Add({905, 5, 915, 15});
    expected.back() = {900, 0, 915, 15};
    EXPECT_EQ(Boxes(list), expected);

    // With a rectangle just below the split-off part, the split pieces merge
    // at no extra cost and the cover stays exact; a merge of the piece with
    // the held square would have grown it.
    std::vector<UUBoxBase> held;
    for (int32_t k = 1; k <= 8; ++k)
        held.push_back({100 * k, 0, 100 * k + 10, 10});
    held.push_back({905, 15, 915, 25});
    held.push_back({900, 0, 910, 10});
    list = Build(held);
    ASSERT_EQ(list.GetCount(), 10);
    list.Add({905, 5, 915, 15});
    expected.assign(held.begin(), held.begin() + 8);
    expected.push_back({900, 0, 915, 10});
    expected.push_back({905, 10, 915, 25});
    EXPECT_EQ(Boxes(list), expected);
}

TEST(MMRectangleList, OverflowUnionSwallowsFurtherRectangles)
{
    // A small rectangle above the last one; the vertical crossing (code 3)
    // finds no list room, and the union of piece and target covers it.
    std::vector<UUBoxBase> held = {{0, -5, 2, -1}};
    for (int32_t k = 1; k <= 8; ++k)
        held.push_back({100 * k, 0, 100 * k + 10, 10});
    held.push_back({0, 0, 10, 10});
    MMRectangleList list = Build(held);
    ASSERT_EQ(list.GetCount(), 10);
    list.Add({3, -5, 6, 15});
    std::vector<UUBoxBase> expected = {{800, 0, 810, 10}};
    for (int32_t k = 1; k <= 7; ++k)
        expected.push_back({100 * k, 0, 100 * k + 10, 10});
    expected.push_back({0, -5, 10, 15});
    EXPECT_EQ(Boxes(list), expected);
}

TEST(MMRectangleList, IntersectsNeedsSharedPoints)
{
    const MMRectangleList list = Build({{0, 0, 10, 10}, {20, 0, 30, 10}});
    EXPECT_TRUE(list.Intersects({9, 9, 11, 11}));
    EXPECT_TRUE(list.Intersects({25, 5, 26, 6}));
    EXPECT_FALSE(list.Intersects({10, 0, 20, 10})); // touches both along edges
    EXPECT_FALSE(list.Intersects({0, 10, 30, 20}));
    EXPECT_FALSE(MMRectangleList().Intersects({0, 0, 100, 100}));
}

TEST(MMRectangleList, BoundsSortOffset)
{
    EXPECT_EQ(MMRectangleList().GetBounds(), UUBoxBase(0, 0, 0, 0));
    MMRectangleList list = Build({{20, 0, 30, 5}, {0, 10, 5, 15}, {0, 0, 10, 5}});
    EXPECT_EQ(list.GetBounds(), UUBoxBase(0, 0, 30, 15));
    list.Sort();
    EXPECT_EQ(Boxes(list), (std::vector<UUBoxBase>{{0, 0, 10, 5}, {20, 0, 30, 5}, {0, 10, 5, 15}}));
    list.Offset({3, -2});
    EXPECT_EQ(Boxes(list), (std::vector<UUBoxBase>{{3, -2, 13, 3}, {23, -2, 33, 3}, {3, 8, 8, 13}}));

    MMRectangleList one(UUBoxBase{4, 4, 6, 6});
    one.Sort();
    EXPECT_EQ(Boxes(one), (std::vector<UUBoxBase>{{4, 4, 6, 6}}));
    MMRectangleList none;
    none.Sort();
    EXPECT_TRUE(none.IsEmpty());
}

TEST(MMRectangleList, ClipKeepsInsideParts)
{
    MMRectangleList list = Build({{0, 0, 10, 10}, {20, 0, 30, 10}});
    list.Clip({5, 2, 25, 10});
    EXPECT_EQ(Boxes(list), (std::vector<UUBoxBase>{{5, 2, 10, 10}, {20, 2, 25, 10}}));
    // Touching only: nothing left.
    list.Clip({10, 0, 20, 10});
    EXPECT_TRUE(list.IsEmpty());
}

TEST(MMRectangleList, ClipByEmptyBoxEmptiesTheList)
{
    const UUBoxBase empties[] = {{0, 0, 0, 0}, {5, 5, 5, 9}, {2, 5, 8, 5}, {9, 9, 1, 1}};
    for (const auto& e : empties) {
        MMRectangleList list = Build({{0, 0, 10, 10}, {20, 0, 30, 10}});
        list.Clip(e);
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST(MMRectangleList, AddListAddsFirstToLastAndToItself)
{
    MMRectangleList a = Build({{0, 0, 10, 10}});
    const MMRectangleList b = Build({{5, 2, 15, 8}, {30, 0, 40, 10}});
    a.AddList(b);
    EXPECT_EQ(Boxes(a), (std::vector<UUBoxBase>{{0, 0, 10, 10}, {10, 2, 15, 8}, {30, 0, 40, 10}}));
    const MMRectangleList before = a;
    a.AddList(a);
    EXPECT_EQ(a, before);
}

// Random rectangles on a small grid against a set of pixels.
class PixelOracle {
public:
    PixelOracle(int32_t width, int32_t height) : width_(width), height_(height), set_(width * height, false) {}
    void Add(const UUBoxBase& b)
    {
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                set_[y * width_ + x] = true;
    }
    // Checks the list: disjoint, non-empty, at most ten, covering the set;
    // equal to it when exact.
    void Check(const MMRectangleList& list, bool exact) const
    {
        ASSERT_LE(list.GetCount(), 10);
        std::vector<int32_t> cover(width_ * height_, 0);
        for (const auto& r : list) {
            ASSERT_FALSE(r.IsEmpty());
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ++cover[y * width_ + x];
        }
        for (int32_t i = 0; i < width_ * height_; ++i) {
            ASSERT_LE(cover[i], 1) << "overlap at " << i;
            if (set_[i]) {
                ASSERT_EQ(cover[i], 1) << "uncovered pixel " << i;
            } else if (exact) {
                ASSERT_EQ(cover[i], 0) << "extra pixel " << i;
            }
        }
    }

private:
    int32_t width_;
    int32_t height_;
    std::vector<bool> set_;
};

void RunRandomAdds(int32_t width, int32_t height, bool exact, uint32_t seed, int32_t sequences)
{
    std::mt19937 random(seed);
    for (int32_t s = 0; s < sequences; ++s) {
        MMRectangleList list;
        PixelOracle oracle(width, height);
        const int32_t adds = 1 + static_cast<int32_t>(random() % 24);
        for (int32_t k = 0; k < adds; ++k) {
            const int32_t x0 = static_cast<int32_t>(random() % (width + 1));
            const int32_t x1 = static_cast<int32_t>(random() % (width + 1));
            const int32_t y0 = static_cast<int32_t>(random() % (height + 1));
            const int32_t y1 = static_cast<int32_t>(random() % (height + 1));
            const UUBoxBase r(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
            list.Add(r);
            oracle.Add(r);
            oracle.Check(list, exact);
            if (testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "sequence " << s << " add " << k;
                return;
            }
        }
    }
}

// Nine cells or fewer hold at most nine disjoint rectangles: the list never
// fills, nothing is merged, and the cover must be exact.
TEST(MMRectangleList, RandomAddsOnGridsThatNeverFillAreExact)
{
    RunRandomAdds(3, 3, true, 1, 4000);
    RunRandomAdds(9, 1, true, 2, 2000);
    RunRandomAdds(2, 4, true, 3, 2000);
}

TEST(MMRectangleList, RandomAddsOnLargerGridsStayDisjointAndCover)
{
    RunRandomAdds(8, 8, false, 4, 3000);
    RunRandomAdds(16, 6, false, 5, 2000);
    RunRandomAdds(40, 40, false, 6, 500);
}

} // namespace
