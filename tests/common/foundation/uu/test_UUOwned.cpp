/*
 * Checks that UUOwned deletes its object once, after the detach step if the type has one. The
 * objects write to a log as they are detached or deleted, and the tests compare its order. The log
 * is declared before the owners, so it outlives them.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUDelete.h"
#include "foundation/uu/UUOwned.h"

namespace {

// A type with a detach step, which its owner must run before deleting it.
struct Detachable : ALObject {
    explicit Detachable(std::vector<const char*>* log) : log_(log) {}
    virtual ~Detachable() { log_->push_back("delete"); }
    virtual void Detach() { log_->push_back("detach"); }
    std::vector<const char*>* log_;
};

// Has no Detach, so UUOwned must also compile and delete without that step.
struct Plain : ALObject {
    explicit Plain(std::vector<const char*>* log) : log_(log) {}
    virtual ~Plain() { log_->push_back("delete"); }
    std::vector<const char*>* log_;
};

TEST(UUOwned, TransferReleaseAndReset)
{
    std::vector<const char*> log;
    UUOwned<Plain> a(ALMake<Plain>(&log));
    Plain* raw = a.Get();
    UUOwned<Plain> b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), raw);
    EXPECT_TRUE(log.empty());

    Plain* released = b.Release();
    EXPECT_EQ(released, raw);
    EXPECT_FALSE(b);
    // The owner is empty after Release, so this takes the object back without deleting anything;
    // the Reset after it makes the single log entry.
    b.Reset(released);
    b.Reset();
    EXPECT_EQ(log, (std::vector<const char*>{"delete"}));
    static_assert(!std::is_copy_constructible_v<UUOwned<Plain>>);
}

TEST(UUOwned, DetachRunsBeforeDeleteForTypesThatHaveIt)
{
    std::vector<const char*> log;
    {
        UUOwned<Detachable> owner(ALMake<Detachable>(&log));
    }
    EXPECT_EQ(log, (std::vector<const char*>{"detach", "delete"}));

    log.clear();
    UUOwned<Detachable>::DestroyObject(nullptr);
    UUOwned<Detachable>::DestroyObject(ALMake<Detachable>(&log));
    EXPECT_EQ(log, (std::vector<const char*>{"detach", "delete"}));

    log.clear();
    // UUDelete on its own does not detach.
    UUDelete(ALMake<Detachable>(&log));
    EXPECT_EQ(log, (std::vector<const char*>{"delete"}));
    UUDelete<Plain>(nullptr);
}

} // namespace
