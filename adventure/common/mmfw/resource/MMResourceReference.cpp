/*
 * Counts the users of each resource and resolves ids to the collections that hold them. A
 * reference object attaches itself to a manager and adds to the count of one index; the standard
 * manager tells the cache when a count leaves 0 or returns to it. Ids are looked up in the
 * registry of their kind. The functions at the end count by id alone and look the manager up again
 * on each call.
 */
#include "mmfw/resource/MMResourceReference.h"

#include <cstring>

#include "foundation/al/ALRule.h"
#include "mmfw/resource/MMCache.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/resource/MMResourceCollection.h"

MMReferenceManager::~MMReferenceManager()
{
    // Counts added by id alone do not raise holders_, so they do not trip this rule.
    ALCheckRule(holders_ == 0, "a resource collection is deleted before a reference to one of its resources");
}

MMStandardReferenceManager::MMStandardReferenceManager(MMResourceCache* cache) : cache_(cache)
{
    const int32_t n = cache != nullptr ? cache->GetEntryCount() : 0;
    if (n > 0) {
        counts_ = static_cast<uint16_t*>(
            ALNew(sizeof(uint16_t) * static_cast<std::size_t>(n), ALApplicationAllocator.load(), false));
        // Without a cache, entries or memory count_ stays 0, and the range tests then turn away
        // every index before counts_ or cache_ is used.
        if (counts_ != nullptr) {
            std::memset(counts_, 0, sizeof(uint16_t) * static_cast<std::size_t>(n));
            count_ = n;
        }
    }
}

MMStandardReferenceManager::~MMStandardReferenceManager()
{
    ALDelete(counts_);
}

void MMStandardReferenceManager::AddReference(int32_t index)
{
    if (index < 0 || index >= count_)
        return;
    if (++counts_[index] == 1)
        cache_->MarkReferenced(index);
}

void MMStandardReferenceManager::RemoveReference(int32_t index)
{
    if (index < 0 || index >= count_)
        return;
    // Each removal must match an earlier AddReference of the same index. Going from 2 to 1 leaves
    // the cache alone; going from 1 to 0 unmarks the entry.
    if (--counts_[index] == 0)
        cache_->UnmarkReferenced(index);
}

int32_t MMStandardReferenceManager::GetReferenceCount(int32_t index) const
{
    if (index < 0 || index >= count_)
        return 0;
    return counts_[index];
}

// Setting the same manager and index again at a count of 1 takes the count through 2 and back to
// 1, so the cache entry stays marked. The index must fit in a signed 16-bit value. For a non-null
// manager collection_ is not set here; Copy and SetFromID assign it afterwards.
void MMResourceReference::Set(MMReferenceManager* manager, int32_t index)
{
    MMReferenceManager* oldManager = manager_;
    const int32_t oldIndex = index_;
    if (manager != nullptr) {
        manager->AttachReference();
        manager->AddReference(index);
    }
    manager_ = manager;
    index_ = static_cast<int16_t>(manager != nullptr ? index : -1);
    if (oldManager != nullptr) {
        oldManager->RemoveReference(oldIndex);
        oldManager->DetachReference();
    }
    if (manager == nullptr)
        collection_ = nullptr;
}

void MMResourceReference::Copy(const MMResourceReference& other)
{
    MMResourceCollection* collection = other.collection_;
    Set(other.manager_, other.index_);
    collection_ = other.manager_ != nullptr ? collection : nullptr;
}

void MMResourceReference::Clear()
{
    Set(nullptr, -1);
}

// Id 0x00120003 asks for file 0x12, index 3. A failed lookup still goes through Set with a null
// manager, so the reference held before is released.
void MMResourceReference::SetFromID(const MMCollectionRegistry& registry, MMResourceID id)
{
    MMResourceCollection* collection = nullptr;
    MMReferenceManager* manager = nullptr;
    const int32_t index = MMGetResourceIndex(id);
    if (id != kMMNoResource) {
        collection = dynamic_cast<MMResourceCollection*>(registry.Find(MMGetResourceFileNumber(id)));
        if (collection != nullptr)
            manager = collection->GetReferenceManager();
        // An id can carry an index up to 65535, but index_ is signed 16-bit, so an index above
        // 32767 is refused even if the manager has it.
        if (manager == nullptr || index >= manager->GetCount() || index > INT16_MAX) {
            collection = nullptr;
            manager = nullptr;
        }
    }
    Set(manager, index);
    collection_ = collection;
}

void MMResourceReference::SetPicture(MMResourceID id)
{
    SetFromID(MMPictureRegistry, id);
}

void MMResourceReference::SetSound(MMResourceID id)
{
    SetFromID(MMSoundRegistry, id);
}

void MMResourceReference::SetFilm(MMResourceID id)
{
    SetFromID(MMFilmRegistry, id);
}

MMResourceID MMResourceReference::GetID(const MMCollectionRegistry& registry) const
{
    if (manager_ == nullptr)
        return kMMNoResource;
    return MMGetResourceID(registry, collection_, index_);
}

MMResourceID MMGetResourceID(const MMCollectionRegistry& registry, const MMResourceCollection* collection,
                             int32_t index)
{
    // Contains is asked before GetFileNumber, so the collection is dereferenced only while it is
    // registered. File 0x12 with index 3 gives 0x00120003.
    if (collection == nullptr || index < 0 || index > 0xFFFF || !registry.Contains(collection))
        return kMMNoResource;
    return MMMakeResourceID(collection->GetFileNumber(), static_cast<uint16_t>(index));
}

MMResourceID MMGetPictureID(const MMResourceCollection* collection, int32_t index)
{
    return MMGetResourceID(MMPictureRegistry, collection, index);
}

MMResourceID MMGetSoundID(const MMResourceCollection* collection, int32_t index)
{
    return MMGetResourceID(MMSoundRegistry, collection, index);
}

MMResourceID MMGetFilmID(const MMResourceCollection* collection, int32_t index)
{
    return MMGetResourceID(MMFilmRegistry, collection, index);
}

MMResourceID MMResourceReference::GetPictureID() const
{
    return GetID(MMPictureRegistry);
}

MMResourceID MMResourceReference::GetSoundID() const
{
    return GetID(MMSoundRegistry);
}

MMResourceID MMResourceReference::GetFilmID() const
{
    return GetID(MMFilmRegistry);
}

namespace {

MMReferenceManager* ManagerOf(const MMCollectionRegistry& registry, MMResourceID id)
{
    if (id == kMMNoResource)
        return nullptr;
    auto* collection = dynamic_cast<MMResourceCollection*>(registry.Find(MMGetResourceFileNumber(id)));
    return collection != nullptr ? collection->GetReferenceManager() : nullptr;
}

} // namespace

// Nothing is remembered between calls, so the caller must later remove with the same registry and
// id. The index range is left to the manager to check.
void MMAddReference(const MMCollectionRegistry& registry, MMResourceID id)
{
    if (MMReferenceManager* manager = ManagerOf(registry, id))
        manager->AddReference(MMGetResourceIndex(id));
}

void MMRemoveReference(const MMCollectionRegistry& registry, MMResourceID id)
{
    if (MMReferenceManager* manager = ManagerOf(registry, id))
        manager->RemoveReference(MMGetResourceIndex(id));
}

void MMAddSoundReference(MMResourceID id)
{
    MMAddReference(MMSoundRegistry, id);
}

void MMRemoveSoundReference(MMResourceID id)
{
    MMRemoveReference(MMSoundRegistry, id);
}
