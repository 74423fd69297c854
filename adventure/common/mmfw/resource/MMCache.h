#pragma once
// The resource cache: one entry per subfile of a resource file, each holding
// at most one movable memory block. All caches of the process share one
// memory budget and one use clock, so loading into any cache may free the
// least recently used data of any other. Referenced entries are freed only
// when nothing else can be, locked and pinned entries never.
//
// No locks: caches are used on the thread that owns the resources.
#include <cstddef>
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "mmfw/resource/MMCacheMemory.h"

// Flags of a cache entry.
enum MMCacheEntryFlags : uint16_t {
    kMMCacheReferenced = 0x0001,
    kMMCachePurged = 0x0002,
    kMMCachePinned = 0x000C, // either bit pins the entry
    kMMCacheFreeWhenUnreferenced = 0x0010,
};

struct MMResourceCacheEntry {
    MMMemoryHandle block = 0; // 0 = not loaded
    uint16_t flags = 0;
    int16_t locks = 0;
    uint32_t tick = 0; // use clock at the last allocation or unlock
};

class MMResourceCache : public ALObject {
public:
    static constexpr int32_t kEntriesPerPage = 256;
    static constexpr int32_t kNameSize = 32;

    // Every entry unloaded, flags 0, locks 0, tick = the current use clock.
    // The new cache goes to the head of the cache list. A negative count is
    // taken as 0; when the pages cannot be had the cache has no entries
    // (IsGood is false).
    MMResourceCache(const char* name, int32_t entryCount);
    // Unchains the cache and frees its pages, but not the loaded blocks:
    // owners call UnloadAll first.
    virtual ~MMResourceCache();
    MMResourceCache(const MMResourceCache&) = delete;
    MMResourceCache& operator=(const MMResourceCache&) = delete;

    // Memory back end; tests replace it to count or to fail.
    virtual MMMemoryHandle AllocateBlock(int32_t index, uint32_t bytes);
    virtual void FreeBlock(int32_t index, MMMemoryHandle block);
    virtual bool LockBlock(int32_t index, MMMemoryHandle block);
    virtual void UnlockBlock(int32_t index, MMMemoryHandle block);
    virtual void* GetBlockAddress(int32_t index, MMMemoryHandle block);
    virtual uint32_t GetBlockSize(int32_t index, MMMemoryHandle block);

    bool IsGood() const { return entryCount_ > 0 || requestedCount_ == 0; }
    const char* GetName() const { return name_; }
    int32_t GetEntryCount() const { return entryCount_; }
    int32_t GetPageCount() const { return pageCount_; }
    // Entries held by a page (256, the last page the remainder).
    int32_t GetPageEntryCount(int32_t page) const;
    MMResourceCache* GetNext() const { return next_; }

    // Gives the entry a block of bytes, purging what the budget needs first.
    // The entry ends unlocked. False (and the entry untouched) when the
    // memory cannot be had, when the index is out of range, and when the
    // entry is locked.
    bool Allocate(int32_t index, uint32_t bytes);
    // Frees the entry's block and clears its purged flag.
    void Unload(int32_t index);
    void UnloadAll();
    // Frees an unlocked, loaded entry and marks it purged; returns the bytes
    // freed (0 when it was not loaded or is locked).
    uint32_t Purge(int32_t index);

    bool IsLoaded(int32_t index) const;
    bool WasPurged(int32_t index) const;
    bool IsReferenced(int32_t index) const;
    bool IsLocked(int32_t index) const;
    int32_t GetLockCount(int32_t index) const;
    uint16_t GetFlags(int32_t index) const;
    uint32_t GetTick(int32_t index) const;
    // Sets flag bits; for owners that pin entries or free them when their
    // last reference goes.
    void SetFlags(int32_t index, uint16_t flags);
    void ClearFlags(int32_t index, uint16_t flags);

    // False when not loaded; the first lock must succeed in LockBlock.
    bool Lock(int32_t index);
    // Ends one lock and stamps the entry with the next use tick. An entry
    // that is not locked is left alone.
    void Unlock(int32_t index);
    // The block's address: only valid between Lock and Unlock. Null when not
    // loaded.
    void* GetPointer(int32_t index);
    uint32_t GetSize(int32_t index);

    void MarkReferenced(int32_t index);
    // Clears the referenced flag; an entry that is to be freed when it stops
    // being referenced is purged.
    void UnmarkReferenced(int32_t index);

    // The shared budget in bytes (0 = none). Setting it purges until the
    // loaded bytes fit or nothing more can be purged.
    static void SetMemoryBudget(uint64_t bytes);
    static uint64_t GetMemoryBudget();
    // Half of the physical memory, the budget the driver gives.
    static uint64_t BudgetForPhysicalMemory(uint64_t physicalBytes) { return physicalBytes / 2; }
    // The sum of the sizes of every loaded block of every cache.
    static uint64_t GetBytesLoaded();
    // Purges the least recently used purgeable entry of all caches,
    // unreferenced entries first; returns the bytes freed (0 = none found).
    // Entries holding empty blocks are not taken.
    static uint32_t PurgeOne();
    // The current use clock value, advancing the clock. Past 0x7FFFFFFF
    // every tick of every cache is first shifted right by 16 bits.
    static uint32_t NextUseTick();
    static uint32_t GetUseClock();
    // Sets the use clock; for tests of the clock's wrap.
    static void SetUseClock(uint32_t clock);
    // The newest cache (head of the cache list).
    static MMResourceCache* GetFirstCache();

private:
    MMResourceCacheEntry* EntryAt(int32_t index);
    const MMResourceCacheEntry* EntryAt(int32_t index) const;
    void ShiftTicks();

    MMResourceCache* next_ = nullptr;
    int32_t requestedCount_ = 0;
    int32_t entryCount_ = 0;
    int32_t pageCount_ = 0;
    char name_[kNameSize] = {};
    MMResourceCacheEntry** pages_ = nullptr;
};
