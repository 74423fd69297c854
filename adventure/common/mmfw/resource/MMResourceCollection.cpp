/*
 * Loads everything referenced in two phases across all collections: first every needed entry is
 * locked in its cache, then the data is read and the locks are given back. Because locked entries
 * cannot be purged, room made for a later entry never costs an earlier one. LoadAllReferenced
 * drives the phases over a process-wide list that collections join and leave in their constructor
 * and destructor. The helper does the work for one cache, remembering between the phases what it
 * did to each entry.
 */
#include "mmfw/resource/MMResourceCollection.h"

#include <cstring>

#include "foundation/uu/UUList.h"
#include "mmfw/resource/MMCache.h"

namespace {

// Every resource collection, in order of construction.
UUList<MMResourceCollection*>& Collections()
{
    // Made on first use, so the list exists even for a collection constructed during static
    // initialisation.
    static UUList<MMResourceCollection*> list;
    return list;
}

} // namespace

MMResourceCollection::MMResourceCollection(MMCollectionRegistry* registry, uint16_t fileNumber)
    : MMCollection(registry, fileNumber)
{
    Collections().PushBack(this);
}

MMResourceCollection::~MMResourceCollection()
{
    auto& list = Collections();
    auto it = list.Find(this);
    if (it != list.End())
        list.Erase(it);
}

void MMResourceCollection::FreeAllUnreferenced()
{
    auto& list = Collections();
    for (auto it = list.Begin(); it != list.End(); ++it)
        (*it)->FreeUnreferenced();
}

bool MMResourceCollection::LoadAllReferenced()
{
    auto& list = Collections();
    bool ok = true;
    // The position after the last collection that locked successfully.
    auto end = list.Begin();
    for (; end != list.End(); ++end) {
        if (!(*end)->LockReferenced()) {
            ok = false;
            break;
        }
    }
    // The collection that failed is left out, having rolled itself back. If the second of three
    // fails, only the first gets CommitLoad(false); if the first fails, nothing is committed.
    while (end != list.Begin()) {
        --end;
        (*end)->CommitLoad(ok);
    }
    return ok;
}

int32_t MMResourceCollection::GetCollectionCount()
{
    return Collections().GetCount();
}

// The entry count is taken once. A null cache counts as 0 entries, so the loops below never touch
// the pointer.
MMStandardResourceHelperBase::MMStandardResourceHelperBase(MMResourceCache* cache)
    : count_(cache != nullptr ? cache->GetEntryCount() : 0), cache_(cache)
{
}

MMStandardResourceHelperBase::~MMStandardResourceHelperBase()
{
    FreeMarks();
}

void MMStandardResourceHelperBase::FreeMarks()
{
    ALDelete(marks_);
    marks_ = nullptr;
}

MMStandardResourceHelperBase::Mark MMStandardResourceHelperBase::GetMark(int32_t index) const
{
    if (marks_ == nullptr || index < 0 || index >= count_)
        return kUntouched;
    return static_cast<Mark>(marks_[index]);
}

bool MMStandardResourceHelperBase::AllocateAndLock(int32_t index, uint32_t bytes)
{
    if (!cache_->Allocate(index, bytes))
        return false;
    if (!cache_->Lock(index)) {
        // Unloading here means a false result leaves neither a block nor a lock behind.
        cache_->Unload(index);
        return false;
    }
    return true;
}

bool MMStandardResourceHelperBase::LockReferenced()
{
    FreeMarks();
    if (count_ == 0)
        return true;
    marks_ = static_cast<uint8_t*>(ALNew(static_cast<std::size_t>(count_), ALApplicationAllocator.load(), false));
    if (marks_ == nullptr)
        return false;
    std::memset(marks_, 0, static_cast<std::size_t>(count_));
    bool ok = true;
    for (int32_t i = 0; i < count_ && ok; ++i) {
        if (!cache_->IsReferenced(i))
            continue;
        // A locked entry must not fall through to allocation, because the cache refuses to
        // allocate a locked entry; a failed lock here therefore fails the phase.
        if (cache_->IsLocked(i)) {
            ok = cache_->Lock(i);
            if (ok)
                marks_[i] = kLocked;
        } else if (cache_->Lock(i)) {
            marks_[i] = kLocked;
        } else if (AllocateResource(i)) {
            // AllocateResource leaves the entry locked once, so both marks stand for exactly one
            // lock to undo.
            marks_[i] = kAllocated;
        } else {
            ok = false;
        }
    }
    if (ok)
        return true;
    // Entries after the failing one are still marked 0 and are skipped. Blocks that were loaded
    // before keep their data; only those allocated in this pass are unloaded.
    for (int32_t i = 0; i < count_; ++i) {
        if (marks_[i] == kLocked) {
            cache_->Unlock(i);
        } else if (marks_[i] == kAllocated) {
            cache_->Unlock(i);
            cache_->Unload(i);
        }
    }
    FreeMarks();
    return false;
}

void MMStandardResourceHelperBase::CommitLoad(bool ok)
{
    // No marks means nothing is held: phase one had no entries, rolled back, or was already
    // committed.
    if (marks_ == nullptr)
        return;
    for (int32_t i = 0; i < count_; ++i) {
        if (marks_[i] == kLocked) {
            cache_->Unlock(i);
        } else if (marks_[i] == kAllocated) {
            // A block allocated in phase one holds no resource data until it is read, so when ok
            // is false or the read fails it is unloaded, after its lock is released.
            const bool read = ok && ReadResource(i);
            cache_->Unlock(i);
            if (!read)
                cache_->Unload(i);
        }
    }
    FreeMarks();
}

void MMStandardResourceHelperBase::FreeUnreferenced()
{
    for (int32_t i = 0; i < count_; ++i)
        if (!cache_->IsReferenced(i) && !cache_->IsLocked(i))
            cache_->Unload(i);
}
