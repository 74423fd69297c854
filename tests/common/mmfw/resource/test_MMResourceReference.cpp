/*
 * Checks how references, registries and collections of cached resources work together, using a
 * small fake loader. A reference set by id finds its collection through a registry and counts the
 * resource in that collection's reference manager, which marks the cache entry as referenced.
 * LoadAllReferenced then works in two phases: each collection allocates and locks what is
 * referenced, and only when all have succeeded are they told to commit, which reads the data and
 * unlocks it. Registries, the list of collections and the memory budget are global, so collections
 * must be gone when a test ends, and reference objects must go before the collection they point
 * into.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmfw/resource/MMCache.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/resource/MMResourceCollection.h"
#include "mmfw/resource/MMResourceReference.h"

namespace {

// The calls of every fake collection, in order: "<name>:lock", "<name>:commit1"...
std::vector<std::string> gCalls;

// A loader in miniature: a cache, a reference manager and a resource helper,
// with resources of 8 bytes filled with their index.
class FakeCollection : public MMResourceCollection {
public:
    // The manager and the helper keep to the cache, so cache_ has to be declared before them. The
    // helper calls back into Allocate and Read through the member pointers. A null registry leaves
    // the collection out of lookups by id, but LoadAllReferenced still reaches it.
    FakeCollection(const char* name, MMCollectionRegistry* registry, uint16_t fileNumber, int32_t entries)
        : MMResourceCollection(registry, fileNumber), name_(name), cache_(name, entries), manager_(&cache_),
          helper_(&cache_, this, &FakeCollection::Allocate, &FakeCollection::Read)
    {
        // Done in the body because the base class is constructed before manager_ exists.
        SetReferenceManager(&manager_);
    }
    // Unloads while cache_ is still alive; members are destroyed after this body has run.
    ~FakeCollection() override
    {
        cache_.UnloadAll();
        ++destroyed;
    }

    // Phase one. A refusal through refuseLock comes before the helper has locked anything, so
    // there is nothing to undo.
    bool LockReferenced() override
    {
        gCalls.push_back(name_ + ":lock");
        if (refuseLock)
            return false;
        return helper_.LockReferenced();
    }
    // Phase two. With true the helper reads what phase one allocated and releases the locks; with
    // false it unloads those entries and releases the locks without reading.
    void CommitLoad(bool ok) override
    {
        gCalls.push_back(name_ + (ok ? ":commit1" : ":commit0"));
        helper_.CommitLoad(ok);
    }
    void FreeUnreferenced() override { helper_.FreeUnreferenced(); }

    // Called by the helper in phase one. Refusing one index makes LockReferenced fail for the
    // whole collection.
    bool Allocate(int32_t index)
    {
        if (index == failAllocateAt)
            return false;
        return helper_.AllocateAndLock(index, 8);
    }
    // Called by the helper in phase two, while the entry is still locked, so the pointer is good
    // for filling. The count shows whether a resource was read again.
    bool Read(int32_t index)
    {
        ++reads;
        if (index == failReadAt)
            return false;
        auto* bytes = static_cast<unsigned char*>(cache_.GetPointer(index));
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(index);
        return true;
    }

    MMResourceCache& Cache() { return cache_; }
    MMStandardReferenceManager& Manager() { return manager_; }

    bool refuseLock = false;
    int32_t failAllocateAt = -1;
    int32_t failReadAt = -1;
    int reads = 0;
    // Static because it has to be read after the collections are gone.
    static int destroyed;

private:
    std::string name_;
    MMResourceCache cache_;
    MMStandardReferenceManager manager_;
    MMStandardResourceHelper<FakeCollection> helper_;
};
int FakeCollection::destroyed = 0;

class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        FakeCollection::destroyed = 0;
        // The budget is static and shared by the caches. With 0 the allocations in these tests go
        // through without a limit.
        MMResourceCache::SetMemoryBudget(0);
    }
    void TearDown() override
    {
        // Runs after the test body's locals are destroyed, so a collection still counted here was
        // leaked.
        EXPECT_EQ(MMResourceCollection::GetCollectionCount(), 0);
        EXPECT_EQ(MMSoundRegistry.GetCount(), 0);
    }
};

TEST_F(ReferenceTest, FirstReferenceMarksAndLastUnmarks)
{
    FakeCollection sounds("s", &MMSoundRegistry, 2, 4);
    MMResourceReference a;
    a.SetSound(MMMakeResourceID(2, 3));
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetIndex(), 3);
    EXPECT_EQ(a.GetCollection(), &sounds);
    EXPECT_EQ(a.GetSoundID(), MMMakeResourceID(2, 3));
    EXPECT_TRUE(sounds.Cache().IsReferenced(3));
    {
        // A copy counts as a reference of its own: the count goes to 2 here and back to 1 when the
        // scope ends, and the mark stays until the last one goes.
        MMResourceReference b(a);
        EXPECT_EQ(sounds.Manager().GetReferenceCount(3), 2);
        EXPECT_EQ(b.GetSoundID(), MMMakeResourceID(2, 3));
    }
    EXPECT_EQ(sounds.Manager().GetReferenceCount(3), 1);
    EXPECT_TRUE(sounds.Cache().IsReferenced(3));
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetSoundID(), kMMNoResource);
    EXPECT_EQ(sounds.Manager().GetReferenceCount(3), 0);
    EXPECT_FALSE(sounds.Cache().IsReferenced(3));
}

TEST_F(ReferenceTest, ResettingTheSameResourceNeverDropsItsCountToZero)
{
    FakeCollection sounds("s", &MMSoundRegistry, 1, 2);
    // An entry freed as soon as it is unreferenced shows any dip to zero.
    ASSERT_TRUE(sounds.Cache().Allocate(1, 8));
    // With this flag the cache unloads the entry the moment its count reaches zero. Setting the
    // same resource again must therefore count the new reference before it drops the old one; the
    // other order would go 1, 0, 1 and lose the data.
    sounds.Cache().SetFlags(1, kMMCacheFreeWhenUnreferenced);
    MMResourceReference a;
    a.SetSound(MMMakeResourceID(1, 1));
    a.SetSound(MMMakeResourceID(1, 1));
    a.Set(&sounds.Manager(), 1);
    MMResourceReference& self = a;
    // Assigning through the alias makes this a true self-assignment, which must not release the
    // resource either.
    a = self;
    MMResourceReference b(a);
    a = b;
    b.Clear();
    EXPECT_EQ(sounds.Manager().GetReferenceCount(1), 1);
    EXPECT_TRUE(sounds.Cache().IsReferenced(1));
    EXPECT_TRUE(sounds.Cache().IsLoaded(1));
    // Dropping the last reference does unload the entry, which proves the flag would have caught
    // an earlier dip.
    a.Clear();
    EXPECT_FALSE(sounds.Cache().IsLoaded(1));
}

TEST_F(ReferenceTest, MovingAReferenceToAnotherResource)
{
    FakeCollection sounds("s", &MMSoundRegistry, 0, 3);
    MMResourceReference a;
    a.SetSound(MMMakeResourceID(0, 0));
    a.SetSound(MMMakeResourceID(0, 2));
    EXPECT_EQ(sounds.Manager().GetReferenceCount(0), 0);
    EXPECT_FALSE(sounds.Cache().IsReferenced(0));
    EXPECT_EQ(sounds.Manager().GetReferenceCount(2), 1);
    a.SetSound(kMMNoResource);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(sounds.Manager().GetReferenceCount(2), 0);
}

TEST_F(ReferenceTest, IdsWithoutACollectionOrOutsideTheFileGiveEmptyReferences)
{
    FakeCollection sounds("s", &MMSoundRegistry, 9, 3);
    MMResourceReference a;
    a.SetSound(MMMakeResourceID(10, 0)); // no collection under 10
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetSoundID(), kMMNoResource);
    a.SetSound(MMMakeResourceID(9, 3)); // the file has indexes 0 to 2
    EXPECT_TRUE(a.IsEmpty());
    a.SetPicture(MMMakeResourceID(9, 0)); // wrong kind's registry
    EXPECT_TRUE(a.IsEmpty());
    a.SetSound(MMMakeResourceID(9, 2));
    EXPECT_FALSE(a.IsEmpty());
    // The id of a reference whose collection left the registry is -1.
    MMSoundRegistry.Unregister(9);
    // The id is looked up through the registry each time it is asked for, although the reference
    // itself still holds its resource.
    EXPECT_EQ(a.GetSoundID(), kMMNoResource);
    a.Clear();
    // The calls by id below find the collection through the registry, so it has to be back under 9
    // first.
    MMSoundRegistry.Register(&sounds, 9);
    // References without a reference object.
    MMAddSoundReference(MMMakeResourceID(9, 1));
    EXPECT_EQ(sounds.Manager().GetReferenceCount(1), 1);
    MMRemoveSoundReference(MMMakeResourceID(9, 1));
    EXPECT_EQ(sounds.Manager().GetReferenceCount(1), 0);
    // An unknown file number, the empty id and an index past the three entries name nothing that
    // could be counted.
    MMAddSoundReference(MMMakeResourceID(12, 1));
    MMAddSoundReference(kMMNoResource);
    MMAddSoundReference(MMMakeResourceID(9, 200));
}

TEST_F(ReferenceTest, RegistrySlotsMapAndReplacement)
{
    // Declared before the collections, so it is still there when their destructors run.
    MMCollectionRegistry registry;
    FakeCollection low("low", &registry, 7, 1);
    FakeCollection high("high", &registry, 8, 1);
    FakeCollection higher("higher", &registry, 0xFFFF, 1);
    EXPECT_EQ(registry.Find(7), &low);
    EXPECT_EQ(registry.Find(8), &high);
    EXPECT_EQ(registry.Find(0xFFFF), &higher);
    EXPECT_EQ(registry.Find(6), nullptr);
    EXPECT_EQ(registry.Find(9), nullptr);
    EXPECT_TRUE(registry.Contains(&higher));
    EXPECT_EQ(registry.GetCount(), 3);
    {
        // A second collection under a number replaces the first; when it goes
        // it leaves the number empty, and the first is no longer registered.
        FakeCollection again("again", &registry, 8, 1);
        EXPECT_EQ(registry.Find(8), &again);
        EXPECT_FALSE(registry.Contains(&high));
    }
    EXPECT_EQ(registry.Find(8), nullptr);
    // The number was left empty rather than handed back, so the first collection has to register
    // again.
    registry.Register(&high, 8);
    {
        // The replaced collection going away leaves its successor in place.
        FakeCollection* replaced = new FakeCollection("replaced", &registry, 3, 1);
        FakeCollection successor("successor", &registry, 3, 1);
        // Leaving the registry must compare the registered pointer, not just the number; otherwise
        // this would remove the successor from 3.
        delete replaced;
        EXPECT_EQ(registry.Find(3), &successor);
    }
    registry.Unregister(0xFFFF);
    EXPECT_FALSE(registry.Contains(&higher));
    registry.Unregister(7);
    registry.Unregister(8);
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST_F(ReferenceTest, DeleteAllDeletesEveryRegisteredCollection)
{
    // The returned pointers are dropped on purpose: the registry is the only way back to these
    // objects, and the delete call below destroys them.
    new FakeCollection("a", &MMSoundRegistry, 0, 1);
    new FakeCollection("b", &MMSoundRegistry, 5, 1);
    new FakeCollection("c", &MMSoundRegistry, 300, 1);
    new FakeCollection("d", &MMSoundRegistry, 40, 1);
    EXPECT_EQ(MMSoundRegistry.GetCount(), 4);
    MMDeleteSoundCollections();
    EXPECT_EQ(FakeCollection::destroyed, 4);
    EXPECT_EQ(MMSoundRegistry.GetCount(), 0);
    EXPECT_EQ(MMSoundRegistry.Find(300), nullptr);
}

// Marks resources referenced through references kept by the test.
struct Holder {
    std::vector<MMResourceReference> references;
    void Hold(FakeCollection& collection, int32_t index)
    {
        references.emplace_back();
        references.back().Set(&collection.Manager(), index);
    }
};

TEST_F(ReferenceTest, LoadAllReferencedLoadsAndReadsWhatIsReferenced)
{
    FakeCollection a("a", nullptr, 0, 3);
    FakeCollection b("b", nullptr, 1, 2);
    Holder holder;
    holder.Hold(a, 0);
    holder.Hold(a, 2);
    holder.Hold(b, 1);
    ASSERT_TRUE(a.Cache().Allocate(1, 8)); // loaded but unreferenced: left alone
    ASSERT_TRUE(MMResourceCollection::LoadAllReferenced());
    // Phase one runs in the order the collections were created, the commits in reverse.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:lock", "b:lock", "b:commit1", "a:commit1"}));
    for (int32_t i : {0, 2}) {
        EXPECT_TRUE(a.Cache().IsLoaded(i));
        EXPECT_FALSE(a.Cache().IsLocked(i));
        // The load has released its locks, so the entry is locked again before its bytes are
        // looked at.
        ASSERT_TRUE(a.Cache().Lock(i));
        EXPECT_EQ(static_cast<unsigned char*>(a.Cache().GetPointer(i))[7], i);
        a.Cache().Unlock(i);
    }
    EXPECT_TRUE(a.Cache().IsLoaded(1));
    EXPECT_FALSE(b.Cache().IsLoaded(0));
    EXPECT_TRUE(b.Cache().IsLoaded(1));
    EXPECT_EQ(a.reads, 2);

    // A second load reads nothing again: everything referenced is loaded.
    gCalls.clear();
    ASSERT_TRUE(MMResourceCollection::LoadAllReferenced());
    EXPECT_EQ(a.reads, 2);
    EXPECT_FALSE(a.Cache().IsLocked(0));

    MMResourceCollection::FreeAllUnreferenced();
    EXPECT_FALSE(a.Cache().IsLoaded(1));
    EXPECT_TRUE(a.Cache().IsLoaded(0));
}

TEST_F(ReferenceTest, LoadAllReferencedRollsBackWhenACollectionFails)
{
    FakeCollection a("a", nullptr, 0, 2);
    FakeCollection b("b", nullptr, 1, 3);
    FakeCollection c("c", nullptr, 2, 1);
    Holder holder;
    holder.Hold(a, 0);
    holder.Hold(a, 1);
    holder.Hold(b, 0);
    holder.Hold(b, 1);
    holder.Hold(b, 2);
    holder.Hold(c, 0);
    ASSERT_TRUE(a.Cache().Allocate(1, 8)); // already loaded before the call
    ASSERT_TRUE(b.Cache().Allocate(0, 8));
    b.failAllocateAt = 2;
    EXPECT_FALSE(MMResourceCollection::LoadAllReferenced());
    // b fails in the middle of its own phase one and cleans up after itself, so it gets no commit
    // call. a, which had succeeded, is told to roll back, and c is never asked.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:lock", "b:lock", "a:commit0"}));
    // Every cache is as it was before the call.
    EXPECT_FALSE(a.Cache().IsLoaded(0));
    // Rolling back unloads only what this call allocated. Resource 1 was there before and merely
    // loses its lock.
    EXPECT_TRUE(a.Cache().IsLoaded(1));
    EXPECT_FALSE(a.Cache().IsLocked(1));
    EXPECT_TRUE(b.Cache().IsLoaded(0));
    EXPECT_FALSE(b.Cache().IsLocked(0));
    EXPECT_FALSE(b.Cache().IsLoaded(1));
    EXPECT_FALSE(b.Cache().IsLoaded(2));
    EXPECT_FALSE(c.Cache().IsLoaded(0));
    // Reading belongs to the commit, so a load that fails in phase one has touched no file data.
    EXPECT_EQ(a.reads + b.reads + c.reads, 0);
}

TEST_F(ReferenceTest, LoadAllReferencedStopsAtACollectionThatRefuses)
{
    FakeCollection a("a", nullptr, 0, 1);
    FakeCollection b("b", nullptr, 1, 1);
    FakeCollection c("c", nullptr, 2, 1);
    Holder holder;
    holder.Hold(a, 0);
    b.refuseLock = true;
    EXPECT_FALSE(MMResourceCollection::LoadAllReferenced());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:lock", "b:lock", "a:commit0"}));
    EXPECT_FALSE(a.Cache().IsLoaded(0));
}

TEST_F(ReferenceTest, FailedReadLeavesTheResourceUnloaded)
{
    FakeCollection a("a", nullptr, 0, 2);
    Holder holder;
    holder.Hold(a, 0);
    holder.Hold(a, 1);
    a.failReadAt = 1;
    // A read that fails in phase two does not fail the call. The entry is unloaded and the rest
    // stays, so callers have to check what is loaded.
    EXPECT_TRUE(MMResourceCollection::LoadAllReferenced());
    EXPECT_TRUE(a.Cache().IsLoaded(0));
    EXPECT_FALSE(a.Cache().IsLoaded(1));
    EXPECT_FALSE(a.Cache().IsLocked(0));
    EXPECT_FALSE(a.Cache().IsLocked(1));
}

TEST_F(ReferenceTest, ReferencedEntriesLockedInPhaseOneSurviveLaterPurges)
{
    // The budget holds one resource. Resource 0 is loaded; making room for
    // resource 1 would purge it, but phase one has locked it, so the load
    // fails instead and resource 0 stays.
    FakeCollection a("a", nullptr, 0, 3);
    ASSERT_TRUE(a.Cache().Allocate(0, 8));
    MMResourceCache::SetMemoryBudget(8);
    Holder holder;
    holder.Hold(a, 0);
    holder.Hold(a, 1);
    EXPECT_FALSE(MMResourceCollection::LoadAllReferenced());
    EXPECT_TRUE(a.Cache().IsLoaded(0));
    EXPECT_FALSE(a.Cache().WasPurged(0));
    EXPECT_FALSE(a.Cache().IsLocked(0));
    EXPECT_FALSE(a.Cache().IsLoaded(1));
    // With room for both, both load.
    MMResourceCache::SetMemoryBudget(16);
    EXPECT_TRUE(MMResourceCollection::LoadAllReferenced());
    EXPECT_TRUE(a.Cache().IsLoaded(1));
    // The budget outlasts the test, so the limit is taken off again.
    MMResourceCache::SetMemoryBudget(0);
}

TEST_F(ReferenceTest, FreeAllUnreferencedKeepsLockedEntries)
{
    FakeCollection a("a", nullptr, 0, 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(a.Cache().Allocate(i, 8));
    Holder holder;
    holder.Hold(a, 0);
    // Resource 0 is kept by its reference and 1 by this lock; 2 has neither and goes.
    ASSERT_TRUE(a.Cache().Lock(1));
    MMResourceCollection::FreeAllUnreferenced();
    EXPECT_TRUE(a.Cache().IsLoaded(0));
    EXPECT_TRUE(a.Cache().IsLoaded(1));
    EXPECT_FALSE(a.Cache().IsLoaded(2));
    a.Cache().Unlock(1);
}

// A collection outlives the reference objects that hold its resources:
// deleting it first is a broken rule, refused loudly. References counted by
// id alone go quietly with it.
TEST(ReferenceDeathTest, ACollectionDeletedBeforeItsReferencesIsRefused)
{
    // The statement runs in a child process, so the collection and registry entry it leaves behind
    // do not reach the other tests. The pattern is matched against what the child prints to
    // stderr.
    EXPECT_DEATH(
        {
            auto* sounds = new FakeCollection("s", &MMSoundRegistry, 2, 4);
            MMResourceReference r;
            r.SetSound(MMMakeResourceID(2, 1));
            delete sounds;
        },
        "broken rule: .*reference");
}

TEST_F(ReferenceTest, ReferencesByIdMayOutliveTheirCollection)
{
    auto* sounds = new FakeCollection("s", &MMSoundRegistry, 2, 4);
    MMAddSoundReference(MMMakeResourceID(2, 1));
    {
        MMResourceReference r;
        r.SetSound(MMMakeResourceID(2, 1));
        // One count comes from the id and one from the object. The object leaves with this scope,
        // so the delete below finds only the count by id, which is allowed.
        EXPECT_EQ(sounds->Manager().GetReferenceCount(1), 2);
    }
    delete sounds;
    // No collection is registered under 2 any more, so there is no count left to lower.
    MMRemoveSoundReference(MMMakeResourceID(2, 1));
}

} // namespace
