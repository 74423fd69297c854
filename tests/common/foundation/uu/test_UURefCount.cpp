/*
 * Checks when UURefCount deletes the shared object, how copies, resets and conversions change the
 * count, and how the pool of count cells grows and empties. Each object adds one to an outside
 * counter when it is destroyed, so both a missing and a double delete show. The pool is common to
 * the whole process, so a handle left alive by one test would upset the pool figures of another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UURefCount.h"

namespace {

struct Counted : ALObject {
    explicit Counted(std::atomic<int>* deletes) : deletes_(deletes) {}
    virtual ~Counted() { ++*deletes_; }
    std::atomic<int>* deletes_;
};

// Adds nothing to its base; it is there for the conversion between handle types. Deleting it
// through a base handle relies on the virtual destructor.
struct Derived : Counted {
    using Counted::Counted;
};

TEST(UURefCount, LastReleaseDeletesOnce)
{
    std::atomic<int> deletes{0};
    {
        UURefCount<Counted> a(ALMake<Counted>(&deletes));
        EXPECT_EQ(a.GetCount(), 1);
        UURefCount<Counted> b(a);
        EXPECT_EQ(a.GetCount(), 2);
        EXPECT_EQ(b.Get(), a.Get());
        a.Clear();
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(deletes, 0);
        EXPECT_EQ(b.GetCount(), 1);
    }
    EXPECT_EQ(deletes, 1);
}

TEST(UURefCount, EmptyHandlesAndReset)
{
    std::atomic<int> deletes{0};
    UURefCount<Counted> empty;
    UURefCount<Counted> copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetCount(), 0);

    UURefCount<Counted> h(ALMake<Counted>(&deletes));
    h.Reset(nullptr);
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_EQ(deletes, 1);

    h.Reset(ALMake<Counted>(&deletes));
    UURefCount<Counted> other(h);
    h.Reset(ALMake<Counted>(&deletes));
    EXPECT_EQ(deletes, 1); // the first object is still held by `other`
    // This drops the last handle to the first object, which is deleted, and both handles now share
    // the third-made object's count of 2.
    other = h;
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(h.GetCount(), 2);
    // Assigning a handle to itself keeps the object.
    const UURefCount<Counted>& self = other;
    other = self;
    EXPECT_EQ(other.GetCount(), 2);
}

TEST(UURefCount, ConvertsToBaseAndDetaches)
{
    std::atomic<int> deletes{0};
    UURefCount<Derived> derived(ALMake<Derived>(&deletes));
    UURefCount<Counted> base(derived);
    EXPECT_EQ(base.GetCount(), 2);
    derived.Clear();
    // Both handle types share one count, so clearing the derived handle deleted nothing and this
    // one deletes the object.
    base.Clear();
    EXPECT_EQ(deletes, 1);

    UURefCount<Counted> sole(ALMake<Counted>(&deletes));
    // Detach gives the object up without deleting it, so the caller owns it and has to delete it.
    Counted* raw = sole.Detach();
    EXPECT_TRUE(sole.IsEmpty());
    EXPECT_EQ(deletes, 1);
    delete raw;
    EXPECT_EQ(deletes, 2);
}

TEST(UURefCount, PoolGrowsByBlocksAndEmptiesWhenUnused)
{
    ASSERT_EQ(UUCountCellsInUse(), 0);
    ASSERT_EQ(UUCountCellPoolBlocks(), 0);
    std::atomic<int> deletes{0};
    std::vector<UURefCount<Counted>> handles;
    // These handles fill the first block exactly, so the next one needs a second block. The total
    // of 256 cells below means that a block holds 255.
    for (int i = 0; i < kUUCountCellsPerBlock; ++i)
        handles.emplace_back(ALMake<Counted>(&deletes));
    EXPECT_EQ(UUCountCellPoolBlocks(), 1);
    handles.emplace_back(ALMake<Counted>(&deletes));
    EXPECT_EQ(UUCountCellPoolBlocks(), 2);
    EXPECT_EQ(UUCountCellsInUse(), 256);

    // Releasing some keeps the blocks; releasing all returns both.
    handles.resize(10);
    EXPECT_EQ(UUCountCellPoolBlocks(), 2);
    handles.clear();
    EXPECT_EQ(UUCountCellsInUse(), 0);
    EXPECT_EQ(UUCountCellPoolBlocks(), 0);
    EXPECT_EQ(deletes, 256);
}

TEST(UURefCount, HandlesCrossThreads)
{
    std::atomic<int> deletes{0};
    constexpr int kObjects = 64;
    std::vector<UURefCount<Counted>> shared;
    for (int i = 0; i < kObjects; ++i)
        shared.emplace_back(ALMake<Counted>(&deletes));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared, t] {
            for (int round = 0; round < 2000; ++round) {
                // Each thread starts at another offset and walks round the 64 objects, so the
                // threads keep meeting on the same counts.
                UURefCount<Counted> copy(shared[(round + t) % kObjects]);
                UURefCount<Counted> again = copy;
                // Fresh cells come and go from the pool while others copy.
                std::atomic<int> local{0};
                // Declared after the counter, so it is destroyed first and its object can still
                // write to the counter.
                UURefCount<Counted> own(ALMake<Counted>(&local));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // The threads are joined and their copies gone, so the handles in the vector must be the sole
    // ones left.
    EXPECT_EQ(deletes, 0);
    for (auto& h : shared)
        EXPECT_EQ(h.GetCount(), 1);
    shared.clear();
    EXPECT_EQ(deletes, kObjects);
    EXPECT_EQ(UUCountCellsInUse(), 0);
}

} // namespace
