/*
 * Holds loaded resource data in blocks, one per entry, and discards the least recently used ones
 * when memory runs short. A caller allocates a block, locks it while using its address, and
 * unlocks it, which also renews its use tick. All caches are linked in one list and share a memory
 * budget, a byte count and a use clock, so an allocation in one cache can purge blocks of another.
 * Only unlocked blocks can be purged, so a pointer is good only while its entry is locked.
 */
#include "mmfw/resource/MMCache.h"

#include <new>

#include "foundation/uu/UUString.h"

namespace {

// Process-wide state shared by every cache.
MMResourceCache* gFirstCache = nullptr;
// Zero means no limit.
uint64_t gMemoryBudget = 0;
// Sums what GetBlockSize reports, which need not equal the sizes asked for.
uint64_t gBytesLoaded = 0;
uint32_t gUseClock = 0;

constexpr int32_t kMaxEntries = 0x7FFF; // entry indexes are 16-bit

} // namespace

MMResourceCache::MMResourceCache(const char* name, int32_t entryCount)
{
    UUCopyBounded(name_, kNameSize, name != nullptr ? name : "");
    requestedCount_ = entryCount > 0 ? entryCount : 0;
    if (requestedCount_ > 0 && requestedCount_ <= kMaxEntries) {
        // Rounds up, so one entry more than a full page makes two pages, the last holding a single
        // entry.
        const int32_t pages = (requestedCount_ + kEntriesPerPage - 1) / kEntriesPerPage;
        // The count comes from a file, so nothing here must succeed.
        pages_ = static_cast<MMResourceCacheEntry**>(
            ALNew(sizeof(MMResourceCacheEntry*) * static_cast<std::size_t>(pages), ALApplicationAllocator.load(), false));
        bool ok = pages_ != nullptr;
        int32_t made = 0;
        for (; ok && made < pages; ++made) {
            const int32_t inPage =
                made == pages - 1 ? requestedCount_ - made * kEntriesPerPage : kEntriesPerPage;
            void* page = ALNew(sizeof(MMResourceCacheEntry) * static_cast<std::size_t>(inPage),
                               ALApplicationAllocator.load(), false);
            if (page == nullptr) {
                ok = false;
                break;
            }
            auto* entries = static_cast<MMResourceCacheEntry*>(page);
            for (int32_t i = 0; i < inPage; ++i)
                new (&entries[i]) MMResourceCacheEntry{0, 0, 0, gUseClock};
            pages_[made] = entries;
        }
        // The entry count is set only when every page exists, because EntryAt relies on it alone
        // before it follows a page pointer.
        if (ok) {
            pageCount_ = pages;
            entryCount_ = requestedCount_;
        } else if (pages_ != nullptr) {
            // The page that failed is not counted in made, so exactly the finished pages are
            // freed.
            for (int32_t i = 0; i < made; ++i)
                ALDelete(pages_[i]);
            ALDelete(pages_);
            pages_ = nullptr;
        }
    }
    // The cache joins the list even when it got no entries, and the destructor takes it out again.
    next_ = gFirstCache;
    gFirstCache = this;
}

// Blocks still held are neither freed nor taken off the byte count here, so UnloadAll has to run
// before the cache goes away.
MMResourceCache::~MMResourceCache()
{
    // Walking the links rather than the caches lets the first cache be removed like any other.
    for (MMResourceCache** link = &gFirstCache; *link != nullptr; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
    for (int32_t i = 0; i < pageCount_; ++i)
        ALDelete(pages_[i]);
    ALDelete(pages_);
}

MMMemoryHandle MMResourceCache::AllocateBlock(int32_t, uint32_t bytes)
{
    return MMAllocateMemoryHandle(bytes);
}

void MMResourceCache::FreeBlock(int32_t, MMMemoryHandle block)
{
    MMFreeMemoryHandle(block);
}

bool MMResourceCache::LockBlock(int32_t, MMMemoryHandle block)
{
    return MMLockMemoryHandle(block) != nullptr;
}

void MMResourceCache::UnlockBlock(int32_t, MMMemoryHandle block)
{
    MMUnlockMemoryHandle(block);
}

void* MMResourceCache::GetBlockAddress(int32_t, MMMemoryHandle block)
{
    // The lock serves only to learn the address and is dropped at once. A caller that goes on
    // using the pointer needs its own Lock, or a later allocation may purge the block.
    void* address = MMLockMemoryHandle(block);
    MMUnlockMemoryHandle(block);
    return address;
}

uint32_t MMResourceCache::GetBlockSize(int32_t, MMMemoryHandle block)
{
    return static_cast<uint32_t>(MMGetMemoryHandleSize(block));
}

int32_t MMResourceCache::GetPageEntryCount(int32_t page) const
{
    if (page < 0 || page >= pageCount_)
        return 0;
    return page == pageCount_ - 1 ? entryCount_ - page * kEntriesPerPage : kEntriesPerPage;
}

MMResourceCacheEntry* MMResourceCache::EntryAt(int32_t index)
{
    if (index < 0 || index >= entryCount_)
        return nullptr;
    return &pages_[index / kEntriesPerPage][index % kEntriesPerPage];
}

const MMResourceCacheEntry* MMResourceCache::EntryAt(int32_t index) const
{
    return const_cast<MMResourceCache*>(this)->EntryAt(index);
}

// Leaves the new block unlocked, so the caller must lock it before relying on its address. On
// failure the entry is empty, and any block it held before is gone.
bool MMResourceCache::Allocate(int32_t index, uint32_t bytes)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->locks != 0)
        return false;
    // A block already held is given up rather than lost.
    if (entry->block != 0)
        Unload(index);
    if (gMemoryBudget != 0) {
        // With a budget of 100, 80 loaded and 30 asked for, 110 is too much; purging a block of 25
        // leaves 55, and 85 fits. A request above the whole budget purges all it can and still
        // fails.
        while (gBytesLoaded + bytes > gMemoryBudget) {
            if (PurgeOne() == 0)
                return false;
        }
    }
    MMMemoryHandle block = 0;
    // Memory can run out below the budget or with none set, so each failed attempt gives up one
    // more block until the allocation works or nothing is left to purge.
    for (;;) {
        block = AllocateBlock(index, bytes);
        if (block != 0 || PurgeOne() == 0)
            break;
    }
    if (block != 0)
        gBytesLoaded += GetBlockSize(index, block);
    entry->locks = 0;
    entry->flags = static_cast<uint16_t>(entry->flags & ~kMMCachePurged);
    entry->tick = NextUseTick();
    entry->block = block;
    return block != 0;
}

// Does not look at the lock count, unlike Purge, so nobody may still be using the block.
void MMResourceCache::Unload(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return;
    entry->flags = static_cast<uint16_t>(entry->flags & ~kMMCachePurged);
    if (entry->block != 0) {
        const uint32_t size = GetBlockSize(index, entry->block);
        // The size is measured again at release, so the sum is held at zero rather than wrapping
        // around if it comes out larger.
        gBytesLoaded = gBytesLoaded >= size ? gBytesLoaded - size : 0;
        FreeBlock(index, entry->block);
        entry->block = 0;
    }
}

void MMResourceCache::UnloadAll()
{
    for (int32_t i = 0; i < entryCount_; ++i)
        Unload(i);
}

uint32_t MMResourceCache::Purge(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->block == 0 || entry->locks != 0)
        return 0;
    const uint32_t size = GetBlockSize(index, entry->block);
    Unload(index);
    // Set after Unload, which clears this flag. It lets WasPurged tell a block given up for memory
    // from one unloaded on purpose.
    entry->flags = static_cast<uint16_t>(entry->flags | kMMCachePurged);
    return size;
}

bool MMResourceCache::IsLoaded(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr && entry->block != 0;
}

bool MMResourceCache::WasPurged(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr && (entry->flags & kMMCachePurged) != 0;
}

bool MMResourceCache::IsReferenced(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr && (entry->flags & kMMCacheReferenced) != 0;
}

bool MMResourceCache::IsLocked(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr && entry->locks != 0;
}

int32_t MMResourceCache::GetLockCount(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->locks : 0;
}

uint16_t MMResourceCache::GetFlags(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->flags : 0;
}

uint32_t MMResourceCache::GetTick(int32_t index) const
{
    const MMResourceCacheEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->tick : 0;
}

void MMResourceCache::SetFlags(int32_t index, uint16_t flags)
{
    if (MMResourceCacheEntry* entry = EntryAt(index))
        entry->flags = static_cast<uint16_t>(entry->flags | flags);
}

void MMResourceCache::ClearFlags(int32_t index, uint16_t flags)
{
    if (MMResourceCacheEntry* entry = EntryAt(index))
        entry->flags = static_cast<uint16_t>(entry->flags & ~flags);
}

bool MMResourceCache::Lock(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->block == 0 || entry->locks == INT16_MAX)
        return false;
    // Only the first lock reaches the block itself; later ones just count. If it fails, the count
    // stays at zero and no Unlock is due.
    if (entry->locks == 0 && !LockBlock(index, entry->block))
        return false;
    ++entry->locks;
    return true;
}

void MMResourceCache::Unlock(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->locks <= 0)
        return;
    --entry->locks;
    // The tick is renewed on release, so a block's age runs from the end of its last use.
    entry->tick = NextUseTick();
    if (entry->locks == 0)
        UnlockBlock(index, entry->block);
}

void* MMResourceCache::GetPointer(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->block == 0)
        return nullptr;
    return GetBlockAddress(index, entry->block);
}

uint32_t MMResourceCache::GetSize(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr || entry->block == 0)
        return 0;
    return GetBlockSize(index, entry->block);
}

void MMResourceCache::MarkReferenced(int32_t index)
{
    SetFlags(index, kMMCacheReferenced);
}

void MMResourceCache::UnmarkReferenced(int32_t index)
{
    MMResourceCacheEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return;
    entry->flags = static_cast<uint16_t>(entry->flags & ~kMMCacheReferenced);
    // Purge refuses a locked entry, so a block still in use stays loaded here.
    if ((entry->flags & kMMCacheFreeWhenUnreferenced) != 0)
        Purge(index);
}

// A smaller budget takes effect at once. Trimming stops early when what remains is locked, pinned
// or empty, which can leave more loaded than the budget allows.
void MMResourceCache::SetMemoryBudget(uint64_t bytes)
{
    gMemoryBudget = bytes;
    while (gMemoryBudget != 0 && gBytesLoaded > gMemoryBudget) {
        if (PurgeOne() == 0)
            break;
    }
}

uint64_t MMResourceCache::GetMemoryBudget()
{
    return gMemoryBudget;
}

uint64_t MMResourceCache::GetBytesLoaded()
{
    return gBytesLoaded;
}

// Frees the block with the lowest tick in all caches and returns its size. Callers loop on this
// result and take 0 to mean that nothing more can go. The first pass spares referenced entries;
// the second takes them too, but locked and pinned ones are passed over in both.
uint32_t MMResourceCache::PurgeOne()
{
    for (int pass = 0; pass < 2; ++pass) {
        const bool skipReferenced = pass == 0;
        MMResourceCache* bestCache = nullptr;
        int32_t bestIndex = -1;
        uint32_t bestTick = 0;
        for (MMResourceCache* cache = gFirstCache; cache != nullptr; cache = cache->next_) {
            for (int32_t i = cache->entryCount_ - 1; i >= 0; --i) {
                const MMResourceCacheEntry& entry = *cache->EntryAt(i);
                if (entry.block == 0 || entry.locks != 0 || (entry.flags & kMMCachePinned) != 0)
                    continue;
                if (skipReferenced && (entry.flags & kMMCacheReferenced) != 0)
                    continue;
                // An empty block frees nothing; taking it would end the
                // caller's purging while other entries could still go.
                if (cache->GetBlockSize(i, entry.block) == 0)
                    continue;
                // On equal ticks the entry met first wins, which is the higher index within a
                // cache.
                if (bestCache == nullptr || entry.tick < bestTick) {
                    bestCache = cache;
                    bestIndex = i;
                    bestTick = entry.tick;
                }
            }
        }
        if (bestCache != nullptr)
            return bestCache->Purge(bestIndex);
    }
    return 0;
}

void MMResourceCache::ShiftTicks()
{
    for (int32_t i = 0; i < entryCount_; ++i) {
        MMResourceCacheEntry* entry = EntryAt(i);
        // Order survives only roughly: 0x00050001 and 0x00050009 both become 5, while 0x00060000
        // becomes 6 and still counts as newer.
        entry->tick >>= 16;
    }
}

uint32_t MMResourceCache::NextUseTick()
{
    if (gUseClock > 0x7FFFFFFFu) {
        for (MMResourceCache* cache = gFirstCache; cache != nullptr; cache = cache->next_)
            cache->ShiftTicks();
    }
    return gUseClock++;
}

uint32_t MMResourceCache::GetUseClock()
{
    return gUseClock;
}

// Ticks already stored in entries are not changed, so after setting the clock back, newly used
// blocks can look older to PurgeOne than ones used before.
void MMResourceCache::SetUseClock(uint32_t clock)
{
    gUseClock = clock;
}

MMResourceCache* MMResourceCache::GetFirstCache()
{
    return gFirstCache;
}
