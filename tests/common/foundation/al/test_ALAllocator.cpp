/*
 * Exercises block allocation from plain blocks up to whole objects. A counting allocator placed
 * between the calls and the heap records what passes through it, so a test can tell which route a
 * block took and that freeing finds the way back from the block alone. The last part follows the
 * allocation lock from before main until after exit: a constructor function stores early states in
 * globals that a later test reads, and registers an exit handler that a death test arms through a
 * flag. Exit handlers run in reverse order of registration, so registering early means running
 * late.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "foundation/al/ALAllocator.h"

namespace {

// An allocator that counts what passes through it.
class CountingAllocator : public ALAllocator {
public:
    void* Allocate(std::size_t size, const ALAllocationSite& site) override
    {
        ++allocations;
        lastSize = size;
        lastSite = site;
        return ALAllocator::Allocate(size, site);
    }
    void Free(void* block, ALAllocationSite site) override
    {
        ++frees;
        lastFreed = block;
        ALAllocator::Free(block, site);
    }
    int allocations = 0;
    int frees = 0;
    std::size_t lastSize = 0;
    void* lastFreed = nullptr;
    ALAllocationSite lastSite{};
};

// The virtual destructor counts through a pointer to the test's own variable, which must outlive
// the object. The 16-byte alignment of payload extends to the whole object, so a block at a lesser
// alignment would not do.
struct Tracked : ALObject {
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    virtual ~Tracked() { ++*destroyed_; }
    alignas(16) double payload[2] = {1.0, 2.0};
    int* destroyed_;
};

TEST(ALAllocator, LockIsActiveWhileTheProgramRuns)
{
    EXPECT_EQ(ALGetAllocationLockState(), ALAllocationLockLocking);
}

TEST(ALAllocator, BlocksRememberTheirAllocator)
{
    CountingAllocator allocator;
    void* block = ALNew(40, &allocator, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator.allocations, 1);
    // The allocator is asked for at least one pointer more than the caller wanted: 48 bytes or
    // more for 40 when pointers take 8.
    EXPECT_GE(allocator.lastSize, 40u + sizeof(void*));
    // The call names no allocation site, so these are the values passed on when the caller gives
    // none.
    EXPECT_STREQ(allocator.lastSite.where, "at");
    EXPECT_STREQ(allocator.lastSite.what, "no_memtools_debug_info");
    EXPECT_EQ(allocator.lastSite.line, -1);
    EXPECT_EQ(ALGetBlockAllocator(block), &allocator);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);

    ALDelete(block);
    EXPECT_EQ(allocator.frees, 1);
    // The allocator gets back the header address, not the caller's address.
    EXPECT_NE(allocator.lastFreed, block);
}

TEST(ALAllocator, NullAllocatorUsesTheHeapAndDeleteOfNullDoesNothing)
{
    void* block = ALNew(24, nullptr, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ALGetBlockAllocator(block), nullptr);
    ALDelete(block);
    ALDelete(nullptr);
}

TEST(ALAllocator, ObjectsAllocateThroughTheGivenAllocator)
{
    CountingAllocator allocator;
    int destroyed = 0;
    // The arguments in parentheses go to the class's operator new: the allocator, then the flag
    // that the allocation must succeed.
    Tracked* t = new (&allocator, true) Tracked(&destroyed);
    EXPECT_EQ(allocator.allocations, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    delete t;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(allocator.frees, 1);

    // The plain form uses the default allocator, which is never set.
    Tracked* plain = new Tracked(&destroyed);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ALGetBlockAllocator(plain), nullptr);
    delete plain;
    EXPECT_EQ(destroyed, 2);
}

TEST(ALAllocator, FailureWithoutMustSucceedReturnsNull)
{
    // Adding 16 bytes to this size would wrap round to 7 and a tiny block would pass for a huge
    // one, so null here shows that the sum is guarded.
    EXPECT_EQ(ALNew(SIZE_MAX - 8, nullptr, false), nullptr);
    // Half of SIZE_MAX leaves room for a header without wrapping; here it is the heap that cannot
    // supply the size.
    EXPECT_EQ(ALNew(SIZE_MAX / 2, nullptr, false), nullptr);
    EXPECT_EQ(ALAllocateSizedBlock(SIZE_MAX - 4, nullptr, false), nullptr);
    EXPECT_EQ(UUAllocateCountedArray(-1, nullptr, false), nullptr);
}

void MarkHandler()
{
    // Writes a marker the death test matches, proving the hook ran first.
    std::fputs("out-of-memory hook ran\n", stderr);
}

TEST(ALAllocatorDeathTest, FailedMustSucceedEndsTheProcessWithMinusOne)
{
    // An exit status keeps only its low 8 bits, so -1 arrives as 255.
    EXPECT_EXIT(ALNew(SIZE_MAX / 2, nullptr, true), ::testing::ExitedWithCode(255), "");
    // The statement runs in a child process, so the handler set there does not stay set for later
    // tests.
    EXPECT_EXIT(
        {
            ALOutOfMemoryHandler = &MarkHandler;
            ALNew(SIZE_MAX / 2, nullptr, true);
        },
        ::testing::ExitedWithCode(255), "out-of-memory hook ran");
}

TEST(ALAllocator, SizedBlocksAndCountedArraysKeepTheirSizes)
{
    void* sized = ALAllocateSizedBlock(100, nullptr, true);
    EXPECT_EQ(ALGetSizedBlockSize(sized), 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sized) % 16, 0u);
    ALFreeSizedBlock(sized);
    ALFreeSizedBlock(nullptr);

    auto* array = static_cast<int32_t*>(UUAllocateCountedArray(7, nullptr, true));
    EXPECT_EQ(UUGetCountedArrayCount(array), 7);
    for (int i = 0; i < 7; ++i)
        array[i] = i;
    UUFreeCountedArray(array);
}

TEST(ALAllocator, MakeUsesTheApplicationAllocator)
{
    CountingAllocator allocator;
    ALApplicationAllocator = &allocator;
    int destroyed = 0;
    Tracked* t = ALMake<Tracked>(&destroyed);
    // Cleared before the delete, so the free reaches the counting allocator only if the block
    // itself remembers it. It also keeps the global from pointing at a local that is about to go.
    ALApplicationAllocator = nullptr;
    EXPECT_EQ(ALGetBlockAllocator(t), &allocator);
    delete t;
    EXPECT_EQ(allocator.frees, 1);
    EXPECT_EQ(destroyed, 1);
}

} // namespace

// Runs before the allocation lock's initialisers and registers an exit
// handler that runs after the lock's own exit handler, so both ends of the
// lock's life can be observed.
namespace {

// Both start at a value the test does not expect for them, so the test fails if the early
// initialiser never ran. Constant initialisation comes before constructor functions, so it cannot
// overwrite what they store.
ALAllocationLockState gStateBeforeInitialisers = ALAllocationLockLocking;
ALAllocationLockState gStateAfterEarlyAllocation = ALAllocationLockLocking;
bool gCheckAtExit = false;

void CheckAfterLockEnded()
{
    if (!gCheckAtExit)
        return;
    // The lock's exit handler has run: allocations go on, unlocked.
    void* block = ALNew(32, nullptr, false);
    const bool finished = ALGetAllocationLockState() == ALAllocationLockFinished;
    ALDelete(block);
    // Leaves at once with its own status in place of the one given to exit: 42 when the block was
    // had and the lock had finished, else 43.
    _exit(block != nullptr && finished ? 42 : 43);
}

// Lower priorities run first, and constructors without a priority run after those that have one.
[[gnu::constructor(150)]] void EarlyInitialiser()
{
    gStateBeforeInitialisers = ALGetAllocationLockState();
    ALDelete(ALNew(16, nullptr, false));
    gStateAfterEarlyAllocation = ALGetAllocationLockState();
    std::atexit(CheckAfterLockEnded);
}

TEST(ALAllocationLock, StartsUnlockedThenLocksUntilExit)
{
    // Nothing had run before this initialiser; its allocation started the
    // lock without locking.
    EXPECT_EQ(gStateBeforeInitialisers, ALAllocationLockNotStarted);
    EXPECT_EQ(gStateAfterEarlyAllocation, ALAllocationLockStarted);
    EXPECT_EQ(ALGetAllocationLockState(), ALAllocationLockLocking);
}

TEST(ALAllocationLockDeathTest, AllocationsAfterTheExitHandlerRunUnlocked)
{
    EXPECT_EXIT(
        {
            gCheckAtExit = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}

} // namespace
