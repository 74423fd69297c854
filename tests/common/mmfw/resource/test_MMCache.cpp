/*
 * Tests how a resource cache allocates, locks, purges and unloads the blocks of its numbered
 * entries. The list of caches, the count of loaded bytes, the memory budget and the use clock are
 * shared by all caches, so the fixture resets or checks them around each test. A derived cache
 * sits between the base class and its block calls to count them and make them fail on demand.
 * Where the choice of a purged entry matters, the tests fix its age by the order of allocation or
 * by setting the clock just before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mmfw/resource/MMCache.h"

namespace {

// A cache whose allocations can be made to fail and whose calls are counted.
class TestCache : public MMResourceCache {
public:
    using MMResourceCache::MMResourceCache;
    // Owners unload their entries before the cache goes.
    ~TestCache() override { UnloadAll(); }
    MMMemoryHandle AllocateBlock(int32_t index, uint32_t bytes) override
    {
        // Counted before the failure check, so refused tries count too and a test can tell how
        // often the cache tried again.
        ++allocations;
        if (failAllocations > 0) {
            --failAllocations;
            // A handle of 0 tells the cache that the allocation failed.
            return 0;
        }
        return MMResourceCache::AllocateBlock(index, bytes);
    }
    bool LockBlock(int32_t index, MMMemoryHandle block) override
    {
        ++blockLocks;
        // When failure is asked for, the base class isn't called at all, so no block is left
        // locked that nobody would unlock.
        return !failLockBlock && MMResourceCache::LockBlock(index, block);
    }
    void UnlockBlock(int32_t index, MMMemoryHandle block) override
    {
        ++blockUnlocks;
        MMResourceCache::UnlockBlock(index, block);
    }
    int allocations = 0;
    // How many of the coming allocations fail. It counts down, so 2 means two failures and then
    // success.
    int failAllocations = 0;
    int blockLocks = 0;
    int blockUnlocks = 0;
    bool failLockBlock = false;
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A budget of 0 means no limit. Without this reset, a budget set by an earlier test would
        // purge entries here.
        MMResourceCache::SetMemoryBudget(0);
        MMResourceCache::SetUseClock(0);
        // A cache left over from another test could lose its entries to this test's purges and
        // upset the byte count.
        ASSERT_EQ(MMResourceCache::GetFirstCache(), nullptr);
        ASSERT_EQ(MMResourceCache::GetBytesLoaded(), 0u);
    }
    void TearDown() override
    {
        MMResourceCache::SetMemoryBudget(0);
        // Caches that are local to a test have already left the list here, so the loop only finds
        // those that were made with new and not deleted.
        for (auto* cache = MMResourceCache::GetFirstCache(); cache != nullptr; cache = cache->GetNext())
            cache->UnloadAll();
        EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 0u);
    }
};

TEST_F(ResourceCacheTest, PagesHold256EntriesEach)
{
    TestCache cache("picture resource cache", 300);
    EXPECT_TRUE(cache.IsGood());
    EXPECT_EQ(cache.GetEntryCount(), 300);
    EXPECT_EQ(cache.GetPageCount(), 2);
    EXPECT_EQ(cache.GetPageEntryCount(0), 256);
    // 300 entries fill one page of 256 and leave 44 for the second.
    EXPECT_EQ(cache.GetPageEntryCount(1), 44);
    EXPECT_STREQ(cache.GetName(), "picture resource cache");
    // The last entry of the second page is usable; one past it is not.
    EXPECT_TRUE(cache.Allocate(299, 8));
    EXPECT_TRUE(cache.IsLoaded(299));
    EXPECT_FALSE(cache.Allocate(300, 8));
    EXPECT_FALSE(cache.Allocate(-1, 8));
    EXPECT_FALSE(cache.Lock(300));

    TestCache empty("empty", 0);
    EXPECT_TRUE(empty.IsGood());
    EXPECT_EQ(empty.GetPageCount(), 0);
    // A negative count is treated as no entries.
    TestCache negative("negative", -5);
    EXPECT_EQ(negative.GetEntryCount(), 0);
}

TEST_F(ResourceCacheTest, NewCachesGoToTheHeadAndLeaveTheListWhenDestroyed)
{
    // Made with new so that the test can choose the order of destruction; here the head of the
    // list goes first.
    auto* older = new TestCache("older", 1);
    auto* newer = new TestCache("newer", 1);
    EXPECT_EQ(MMResourceCache::GetFirstCache(), newer);
    EXPECT_EQ(newer->GetNext(), older);
    delete newer;
    EXPECT_EQ(MMResourceCache::GetFirstCache(), older);
    delete older;
    EXPECT_EQ(MMResourceCache::GetFirstCache(), nullptr);
}

TEST_F(ResourceCacheTest, ConstructionStampsEntriesWithoutAdvancingTheClock)
{
    MMResourceCache::SetUseClock(42);
    TestCache cache("c", 3);
    EXPECT_EQ(cache.GetTick(2), 42u);
    EXPECT_EQ(MMResourceCache::GetUseClock(), 42u);
    // The allocation takes the current clock value, 42, as the entry's tick and then moves the
    // clock on to 43. Construction above only read the clock.
    EXPECT_TRUE(cache.Allocate(1, 4));
    EXPECT_EQ(cache.GetTick(1), 42u);
    EXPECT_EQ(MMResourceCache::GetUseClock(), 43u);
}

TEST_F(ResourceCacheTest, LockUnlockAndPointer)
{
    TestCache cache("c", 2);
    EXPECT_FALSE(cache.Lock(0)); // not loaded
    ASSERT_TRUE(cache.Allocate(0, 16));
    EXPECT_FALSE(cache.IsLocked(0));
    EXPECT_EQ(cache.GetSize(0), 16u);
    ASSERT_TRUE(cache.Lock(0));
    ASSERT_TRUE(cache.Lock(0));
    EXPECT_EQ(cache.GetLockCount(0), 2);
    EXPECT_EQ(cache.blockLocks, 1); // only the first lock locks the block
    auto* bytes = static_cast<unsigned char*>(cache.GetPointer(0));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // Each unlock stamps the entry, not just the last one: the first gives it tick 100 and the
    // second 101. The block itself is unlocked only when the count reaches 0.
    MMResourceCache::SetUseClock(100);
    cache.Unlock(0);
    EXPECT_EQ(cache.GetTick(0), 100u);
    EXPECT_EQ(cache.blockUnlocks, 0);
    cache.Unlock(0);
    EXPECT_EQ(cache.GetTick(0), 101u);
    EXPECT_EQ(cache.blockUnlocks, 1);
    EXPECT_FALSE(cache.IsLocked(0));
    // An unbalanced unlock changes nothing.
    cache.Unlock(0);
    EXPECT_EQ(cache.GetLockCount(0), 0);
    EXPECT_EQ(cache.GetTick(0), 101u);
    EXPECT_EQ(cache.blockUnlocks, 1);

    // If the block can't be locked, the lock count must stay at 0, or the entry could never be
    // purged again.
    cache.failLockBlock = true;
    EXPECT_FALSE(cache.Lock(0));
    EXPECT_EQ(cache.GetLockCount(0), 0);
}

TEST_F(ResourceCacheTest, PurgedEntryFailsToLockUntilReallocatedOrUnloaded)
{
    TestCache cache("c", 2);
    ASSERT_TRUE(cache.Allocate(0, 10));
    ASSERT_TRUE(cache.Allocate(1, 10));
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 20u);
    EXPECT_EQ(cache.Purge(0), 10u);
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 10u);
    EXPECT_TRUE(cache.WasPurged(0));
    EXPECT_FALSE(cache.Lock(0));
    // The failed lock doesn't clear the purged mark. Only a new allocation or an unload does, as
    // the next steps show.
    EXPECT_TRUE(cache.WasPurged(0));
    ASSERT_TRUE(cache.Allocate(0, 10));
    EXPECT_FALSE(cache.WasPurged(0));
    EXPECT_EQ(cache.Purge(1), 10u);
    // The block is already gone, so this unload only clears the mark.
    cache.Unload(1);
    EXPECT_FALSE(cache.WasPurged(1));
    // A locked entry is never purged.
    ASSERT_TRUE(cache.Lock(0));
    EXPECT_EQ(cache.Purge(0), 0u);
    EXPECT_TRUE(cache.IsLoaded(0));
    EXPECT_EQ(cache.Purge(1), 0u); // not loaded
    cache.Unlock(0);
}

// One entry to set up: the clock is set to the tick just before the allocation, so that the entry
// gets that age.
struct PurgeEntry {
    int cache; // 0 older, 1 newer
    int index;
    uint32_t tick;
    uint16_t flags;
    bool locked;
};
// A set of entries and the one of them that a single purge must choose.
struct PurgeCase {
    const char* name;
    std::vector<PurgeEntry> entries;
    int purgedCache; // -1 when nothing can be purged
    int purgedIndex;
};

TEST_F(ResourceCacheTest, PurgeOrder)
{
    const uint16_t R = kMMCacheReferenced;
    // The rules from strongest to weakest: locked and pinned entries are out, unreferenced ones go
    // before referenced ones, then the lowest tick goes first, then the newer cache, then the
    // higher index. In the case for equal ticks, index 2 is allocated before index 1 and still
    // goes first, so the index decides and not the order of allocation.
    const PurgeCase cases[] = {
        {"oldest tick", {{0, 0, 5, 0, false}, {0, 1, 3, 0, false}, {1, 0, 7, 0, false}}, 0, 1},
        {"oldest in the newer cache", {{0, 0, 5, 0, false}, {1, 2, 4, 0, false}}, 1, 2},
        {"unreferenced before referenced", {{0, 0, 1, R, false}, {0, 1, 9, 0, false}}, 0, 1},
        {"referenced when nothing else", {{0, 0, 2, R, false}, {1, 1, 1, R, false}}, 1, 1},
        {"referenced when the unreferenced is locked", {{0, 0, 5, R, false}, {0, 1, 0, 0, true}}, 0, 0},
        {"locked never", {{0, 0, 1, 0, true}, {0, 1, 9, 0, false}}, 0, 1},
        {"pinned by bit 2 never", {{0, 0, 1, 0x4, false}, {0, 1, 9, R, false}}, 0, 1},
        {"pinned by bit 3 never", {{0, 0, 1, 0x8 | R, false}, {0, 1, 9, R, false}}, 0, 1},
        {"equal ticks: newer cache", {{0, 0, 5, 0, false}, {1, 0, 5, 0, false}}, 1, 0},
        {"equal ticks: higher index", {{0, 0, 5, 0, false}, {0, 2, 5, 0, false}, {0, 1, 5, 0, false}}, 0, 2},
        // The second allocation shifts the first tick down to 0 and takes
        // 0x80000000, which is the larger only as an unsigned number.
        {"ticks compare unsigned", {{0, 0, 3, 0, false}, {0, 1, 0x80000000u, 0, false}}, 0, 0},
        {"nothing purgeable", {{0, 0, 1, 0, true}, {1, 0, 1, 0x4, false}}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCache older("older", 4);
        // Constructed second, so it is the head of the list of caches, which the cases with equal
        // ticks depend on.
        TestCache newer("newer", 4);
        TestCache* caches[2] = {&older, &newer};
        for (const auto& e : c.entries) {
            MMResourceCache::SetUseClock(e.tick);
            ASSERT_TRUE(caches[e.cache]->Allocate(e.index, 10));
            caches[e.cache]->SetFlags(e.index, e.flags);
            if (e.locked) {
                ASSERT_TRUE(caches[e.cache]->Lock(e.index));
            }
        }
        // Frees one entry at most and returns its size, 10 here, or 0 when nothing could be
        // purged.
        const uint32_t freed = MMResourceCache::PurgeOne();
        EXPECT_EQ(freed, c.purgedCache < 0 ? 0u : 10u);
        for (const auto& e : c.entries) {
            // Exactly the expected entry may be gone; the loop also checks that the others are
            // still loaded.
            const bool expected = e.cache == c.purgedCache && e.index == c.purgedIndex;
            EXPECT_EQ(caches[e.cache]->WasPurged(e.index), expected) << "entry " << e.cache << "/" << e.index;
            EXPECT_EQ(caches[e.cache]->IsLoaded(e.index), !expected);
        }
        for (const auto& e : c.entries) {
            if (e.locked)
                caches[e.cache]->Unlock(e.index);
            caches[e.cache]->Unload(e.index);
        }
    }
}

TEST_F(ResourceCacheTest, BudgetPurgesBeforeAllocating)
{
    TestCache cache("c", 3);
    MMResourceCache::SetMemoryBudget(100);
    ASSERT_TRUE(cache.Allocate(0, 60));
    ASSERT_TRUE(cache.Allocate(1, 60)); // 120 > 100: entry 0 goes first
    EXPECT_TRUE(cache.WasPurged(0));
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 60u);

    // Nothing purgeable: the allocation fails and leaves the entry untouched.
    ASSERT_TRUE(cache.Lock(1));
    // Gives the entry a flag whose loss would show that the failed allocation had changed it.
    cache.SetFlags(2, kMMCacheReferenced);
    const int allocationsBefore = cache.allocations;
    EXPECT_FALSE(cache.Allocate(2, 60));
    // The budget refuses the request before a block is asked for, so the count of allocations
    // stays the same.
    EXPECT_EQ(cache.allocations, allocationsBefore);
    EXPECT_FALSE(cache.IsLoaded(2));
    EXPECT_EQ(cache.GetFlags(2), kMMCacheReferenced);
    cache.Unlock(1);
}

TEST_F(ResourceCacheTest, EmptyBlocksDoNotStopTheBudgetsPurging)
{
    TestCache cache("c", 3);
    MMResourceCache::SetMemoryBudget(100);
    ASSERT_TRUE(cache.Allocate(0, 0)); // oldest, but frees nothing
    ASSERT_TRUE(cache.Allocate(1, 80));
    // 160 bytes would exceed 100. Entry 0 is the oldest but holds 0 bytes, and a purge that
    // returned 0 for it would look as if nothing were left to purge. Entry 1 must go instead,
    // which leaves 80.
    ASSERT_TRUE(cache.Allocate(2, 80));
    EXPECT_TRUE(cache.WasPurged(1));
    EXPECT_TRUE(cache.IsLoaded(0));
    EXPECT_TRUE(cache.IsLoaded(2));
}

TEST_F(ResourceCacheTest, LoweringTheBudgetPurgesDownToIt)
{
    TestCache cache("c", 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(cache.Allocate(i, 25));
    ASSERT_TRUE(cache.Lock(3));
    // Setting the budget purges at once: of 100 bytes, entries 0 and 1 go as the oldest, and
    // purging stops at exactly 50.
    MMResourceCache::SetMemoryBudget(50);
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 50u);
    EXPECT_TRUE(cache.WasPurged(0));
    EXPECT_TRUE(cache.WasPurged(1));
    EXPECT_TRUE(cache.IsLoaded(2));
    // Only the locked entry is left to keep: purging stops at what it can do.
    MMResourceCache::SetMemoryBudget(10);
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 25u);
    EXPECT_TRUE(cache.IsLoaded(3));
    cache.Unlock(3);
}

TEST_F(ResourceCacheTest, BudgetAbove4GiBIsNotCut)
{
    const uint64_t physical = 12ull << 30;
    // The budget is half of the physical memory, 6 GiB of 12, which already needs more than 32
    // bits.
    const uint64_t budget = MMResourceCache::BudgetForPhysicalMemory(physical);
    EXPECT_EQ(budget, 6ull << 30);
    MMResourceCache::SetMemoryBudget(budget);
    EXPECT_EQ(MMResourceCache::GetMemoryBudget(), 6ull << 30);
    // A budget of 4 GiB + 50 bytes cut to 32 bits would be 50 bytes and
    // refuse this allocation.
    MMResourceCache::SetMemoryBudget((4ull << 30) + 50);
    TestCache cache("c", 2);
    ASSERT_TRUE(cache.Allocate(0, 40));
    ASSERT_TRUE(cache.Allocate(1, 40));
    EXPECT_FALSE(cache.WasPurged(0));
}

TEST_F(ResourceCacheTest, FailedAllocationPurgesAndRetries)
{
    TestCache cache("c", 3);
    // No budget: nothing is purged before the first try.
    ASSERT_TRUE(cache.Allocate(0, 10));
    ASSERT_TRUE(cache.Allocate(1, 10));
    // Each failed try purges one entry before the next: the first try fails and entry 0 goes, the
    // second fails and entry 1 goes, the third succeeds. That makes 3 allocations.
    cache.failAllocations = 2;
    cache.allocations = 0;
    ASSERT_TRUE(cache.Allocate(2, 10));
    EXPECT_EQ(cache.allocations, 3);
    EXPECT_TRUE(cache.WasPurged(0));
    EXPECT_TRUE(cache.WasPurged(1));
    // When purging frees nothing more, the allocation fails.
    cache.Unload(0);
    cache.Unload(1);
    // Entry 2 is now the only one loaded, and the lock keeps it from being purged. With nothing to
    // free there is no second try, although 100 failures are set up.
    ASSERT_TRUE(cache.Lock(2));
    cache.failAllocations = 100;
    cache.allocations = 0;
    EXPECT_FALSE(cache.Allocate(0, 10));
    EXPECT_EQ(cache.allocations, 1);
    EXPECT_FALSE(cache.IsLoaded(0));
    cache.Unlock(2);
}

TEST_F(ResourceCacheTest, AllocatingALoadedEntryGivesUpItsOldBlock)
{
    TestCache cache("c", 1);
    ASSERT_TRUE(cache.Allocate(0, 10));
    ASSERT_TRUE(cache.Allocate(0, 30));
    // The old 10 bytes are taken off the total, which would otherwise be 40.
    EXPECT_EQ(MMResourceCache::GetBytesLoaded(), 30u);
    EXPECT_EQ(cache.GetSize(0), 30u);
    // A locked entry is in use and keeps its block.
    ASSERT_TRUE(cache.Lock(0));
    EXPECT_FALSE(cache.Allocate(0, 50));
    EXPECT_EQ(cache.GetSize(0), 30u);
    cache.Unlock(0);
}

TEST_F(ResourceCacheTest, UnmarkingFreesOnlyEntriesFlaggedSo)
{
    TestCache cache("c", 2);
    ASSERT_TRUE(cache.Allocate(0, 10));
    ASSERT_TRUE(cache.Allocate(1, 10));
    cache.MarkReferenced(0);
    cache.MarkReferenced(1);
    cache.SetFlags(1, kMMCacheFreeWhenUnreferenced);
    cache.UnmarkReferenced(0);
    cache.UnmarkReferenced(1);
    EXPECT_FALSE(cache.IsReferenced(0));
    EXPECT_TRUE(cache.IsLoaded(0));
    EXPECT_FALSE(cache.IsLoaded(1));
    // The block is given up by a purge and not by an unload, so the entry is marked as purged.
    EXPECT_TRUE(cache.WasPurged(1));
}

TEST_F(ResourceCacheTest, UseClockPast31BitsShiftsEveryTick)
{
    TestCache a("a", 1);
    TestCache b("b", 1);
    MMResourceCache::SetUseClock(0x12345678u);
    ASSERT_TRUE(a.Allocate(0, 4));
    // Bit 31 of the clock is set now, but setting it shifts nothing. The next tick taken first
    // moves every entry's tick right by 16 bits, so 0x12345678 becomes 0x1234 and stays older than
    // the new one.
    MMResourceCache::SetUseClock(0x80000000u);
    ASSERT_TRUE(b.Allocate(0, 4)); // shifts first, then takes 0x80000000
    EXPECT_EQ(a.GetTick(0), 0x1234u);
    EXPECT_EQ(b.GetTick(0), 0x80000000u);
    EXPECT_EQ(MMResourceCache::GetUseClock(), 0x80000001u);
    // The clock itself is not shifted, so every later tick shifts again.
    EXPECT_EQ(MMResourceCache::NextUseTick(), 0x80000001u);
    // The second shift turns 0x1234 into 0 and 0x80000000 into 0x8000, so the entries keep their
    // order of age.
    EXPECT_EQ(a.GetTick(0), 0u);
    EXPECT_EQ(b.GetTick(0), 0x8000u);
}

} // namespace
