#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "foundation/al/ALAllocator.h"

// Runs before the allocation lock's initialisers and registers an exit
// handler that runs after the lock's own exit handler, so both ends of the
// lock's life can be observed.
namespace {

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
    _exit(block != nullptr && finished ? 42 : 43);
}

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
