/*
 * Checks a doubly linked list whose nodes form a ring through an anchor node that End refers to.
 * The tests change the list by inserting, erasing, splicing and sorting, then compare its values
 * with a plain vector. Because each node is linked both ways and the count is kept separately,
 * several tests also walk backwards or check the count, which a forward walk alone would not
 * cover. The last tests cover calls on each element and the destruction of owned values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/uu/UUList.h"
#include "foundation/uu/UUOwned.h"

namespace {

template <class T>
std::vector<T> Values(const UUList<T>& list)
{
    std::vector<T> out;
    for (const T& v : list)
        out.push_back(v);
    return out;
}

// In an empty list the anchor is its own next and previous node. A stale link left by an erase or
// splice shows up here even when the count is already 0.
bool AnchorLinksToItself(const UUUntypedList& list)
{
    return list.EndNode()->next_ == list.EndNode() && list.EndNode()->previous_ == list.EndNode();
}

TEST(UUList, InsertEraseAndRanges)
{
    UUList<int> list;
    EXPECT_TRUE(AnchorLinksToItself(list));
    for (int i = 0; i < 5; ++i)
        list.PushBack(i);
    list.PushFront(-1);
    EXPECT_EQ(Values(list), (std::vector<int>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(list.GetCount(), 6);

    auto it = list.Find(2);
    // Erase returns the position after the removed node, here the one holding 3. The old iterator
    // must not be used again.
    it = list.Erase(it);
    EXPECT_EQ(*it, 3);
    list.Erase(it, it); // an empty range changes nothing
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_TRUE(list.Contains(3));
    EXPECT_FALSE(list.Contains(2));
    EXPECT_EQ(list.Find(77), list.End());

    list.Erase(list.Begin(), list.End());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(AnchorLinksToItself(list));
}

TEST(UUList, SpliceMovesNodesAndCounts)
{
    UUList<int> a, b;
    for (int i = 0; i < 4; ++i)
        a.PushBack(i);
    for (int i = 10; i < 14; ++i)
        b.PushBack(i);
    auto first = b.Find(11);
    auto last = b.Find(13);
    // The range is half open: 11 and 12 move before the 2, while 13 stays behind. The counts
    // follow the nodes, 4 + 2 = 6 and 4 - 2 = 2.
    a.Splice(a.Find(2), b, first, last);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 11, 12, 2, 3}));
    EXPECT_EQ(Values(b), (std::vector<int>{10, 13}));
    EXPECT_EQ(a.GetCount(), 6);
    EXPECT_EQ(b.GetCount(), 2);

    a.Splice(a.End(), b); // the whole list
    EXPECT_EQ(a.GetCount(), 8);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_TRUE(AnchorLinksToItself(b));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 11, 12, 2, 3, 10, 13}));

    // Within one list: moving a run before its own end changes nothing.
    auto runStart = a.Find(11);
    auto runEnd = a.Find(2);
    a.Splice(runEnd, a, runStart, runEnd);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 11, 12, 2, 3, 10, 13}));
    // The target lies outside the run, so this move within one list is carried out: 10 and 13 go
    // to the front and the count stays 8.
    a.Splice(a.Begin(), a, a.Find(10), a.End());
    EXPECT_EQ(Values(a), (std::vector<int>{10, 13, 0, 1, 11, 12, 2, 3}));
    EXPECT_EQ(a.GetCount(), 8);
}

// The values met walking forwards and backwards, at most limit of each (a
// damaged list may be a cycle).
std::vector<int> Walk(const UUList<int>& list, bool forwards, int limit = 100)
{
    std::vector<int> out;
    UUUntypedListNode* n = forwards ? list.BeginNode() : list.EndNode()->previous_;
    for (; n != list.EndNode() && limit-- > 0; n = forwards ? n->next_ : n->previous_)
        out.push_back(static_cast<UUListNode<int>*>(n)->value);
    return out;
}

// Moving a run of a list to a place inside itself (before its own first node,
// or between its nodes) is refused: the list stays as it was, not a cycle.
TEST(UUList, SpliceOfARunIntoItselfIsRefused)
{
    // {position, first, last} as values; 6 stands for the end.
    const int cases[][3] = {{2, 2, 5}, {3, 2, 5}, {4, 2, 5}, {1, 0, 6}, {0, 0, 6}, {5, 3, 6}};
    for (const auto& c : cases) {
        UUList<int> a;
        for (int i = 0; i < 6; ++i)
            a.PushBack(i);
        const auto at = [&](int v) { return v == 6 ? a.End() : a.Find(v); };
        a.Splice(at(c[0]), a, at(c[1]), at(c[2]));
        EXPECT_EQ(Walk(a, true), (std::vector<int>{0, 1, 2, 3, 4, 5})) << c[0] << " " << c[1] << " " << c[2];
        // The backward walk catches a splice that repaired only the next links.
        EXPECT_EQ(Walk(a, false), (std::vector<int>{5, 4, 3, 2, 1, 0})) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_EQ(a.GetCount(), 6);
    }
}

// Sorting looks at key alone, while order records the place of insertion. Equality compares both,
// so two items with equal keys that swapped places make the comparison with the reference fail.
struct Item {
    int key;
    int order;
    bool operator==(const Item&) const = default;
};

TEST(UUList, SortIsStable)
{
    std::mt19937 random(7);
    // The lengths include the empty list, a single node, a power of two and odd lengths that
    // cannot be halved evenly.
    for (int n : {0, 1, 2, 3, 7, 16, 101}) {
        UUList<Item> list;
        std::vector<Item> reference;
        for (int i = 0; i < n; ++i) {
            // Only five different keys exist, so longer lists are sure to hold duplicates, without
            // which stability would not be tested.
            Item item{static_cast<int>(random() % 5), i};
            list.PushBack(item);
            reference.push_back(item);
        }
        auto less = [](const Item& x, const Item& y) { return x.key < y.key; };
        list.Sort(less);
        std::stable_sort(reference.begin(), reference.end(), less);
        EXPECT_EQ(Values(list), reference) << n;
        EXPECT_EQ(list.GetCount(), n);
        // The links stay consistent both ways.
        int back = 0;
        for (UUUntypedListNode* p = list.EndNode()->previous_; p != list.EndNode(); p = p->previous_)
            ++back;
        EXPECT_EQ(back, n);
    }
    // All equal: the order stays as it was.
    UUList<Item> same;
    for (int i = 0; i < 9; ++i)
        same.PushBack(Item{1, i});
    same.Sort([](const Item& x, const Item& y) { return x.key < y.key; });
    int expected = 0;
    for (const Item& item : same)
        EXPECT_EQ(item.order, expected++);
}

struct Visitor {
    explicit Visitor(std::vector<int>* seen, int id) : seen_(seen), id_(id) {}
    void Visit() { seen_->push_back(id_); }
    std::vector<int>* seen_;
    int id_;
};

TEST(UUList, ForEachCallsMembersOfPointedObjects)
{
    std::vector<int> seen;
    Visitor a(&seen, 1), b(&seen, 2), c(&seen, 3);
    UUList<Visitor*> list;
    list.PushBack(&a);
    list.PushBack(&b);
    list.PushBack(&c);
    list.ForEach(&Visitor::Visit);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    int sum = 0;
    // The end of the range is excluded, so c is not visited and the sum is 1 + 2 = 3.
    list.ForEach(list.Begin(), list.Find(&c), [&sum](Visitor* v) { sum += v->id_; });
    EXPECT_EQ(sum, 3);
}

// Writes its negative id to the log on Detach and its positive id on destruction, so the log shows
// both the calls and their order. The log must outlive the object.
struct Resource : ALObject {
    explicit Resource(std::vector<int>* log, int id) : log_(log), id_(id) {}
    virtual ~Resource() { log_->push_back(id_); }
    virtual void Detach() { log_->push_back(-id_); }
    std::vector<int>* log_;
    int id_;
};

TEST(UUList, OwnedValuesAreDestroyedWithTheirNodes)
{
    std::vector<int> log;
    {
        UUList<UUOwned<Resource>> list;
        list.PushBack(UUOwned<Resource>(ALMake<Resource>(&log, 1)));
        list.PushBack(UUOwned<Resource>(ALMake<Resource>(&log, 2)));
        // Erasing the node lets go of its value at once: first Detach (-1), then the destructor
        // (1). The second value follows in the same order when the list goes out of scope.
        list.Erase(list.Begin());
        EXPECT_EQ(log, (std::vector<int>{-1, 1}));
    }
    EXPECT_EQ(log, (std::vector<int>{-1, 1, -2, 2}));
}

} // namespace
