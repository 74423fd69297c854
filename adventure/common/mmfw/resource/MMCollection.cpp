/*
 * Keeps a table from file number to collection for each kind of resource file. A collection enters
 * itself when constructed and leaves when destroyed, so the registries hold bare pointers and
 * delete them only in DeleteAll. Low numbers index an array directly; larger ones go through a map
 * that exists only once such a number has been registered, which is why the lookups test it for
 * null.
 */
#include "mmfw/resource/MMCollection.h"

#include "foundation/uu/UUMap.h"

// The registry's map of file numbers above the direct slots.
class MMCollectionMap : public UUMap<uint16_t, MMCollection*>, public ALObject {};

// The constexpr constructor initialises these before any dynamic initialisation runs, so a
// collection built as a static object elsewhere can already register.
MMCollectionRegistry MMScriptRegistry;
MMCollectionRegistry MMPictureRegistry;
MMCollectionRegistry MMSoundRegistry;
MMCollectionRegistry MMFilmRegistry;

MMCollection::MMCollection(MMCollectionRegistry* registry, uint16_t fileNumber)
    : registry_(registry), fileNumber_(fileNumber)
{
    if (registry_ != nullptr)
        registry_->Register(this, fileNumber_);
}

MMCollection::~MMCollection()
{
    if (registry_ != nullptr)
        registry_->Unregister(fileNumber_, this);
}

MMCollectionRegistry::~MMCollectionRegistry()
{
    // Collections still registered at exit belong to their owners; only the
    // map is ours.
    if (map_ != nullptr) {
        delete map_;
        map_ = nullptr;
    }
}

void MMCollectionRegistry::Register(MMCollection* collection, uint16_t fileNumber)
{
    if (fileNumber < kDirectSlots) {
        slots_[fileNumber] = collection;
        return;
    }
    // Number 7 still fits the slots; 8 is the first that makes the map.
    if (map_ == nullptr)
        map_ = ALMake<MMCollectionMap>();
    (*map_)[fileNumber] = collection;
}

void MMCollectionRegistry::Unregister(uint16_t fileNumber)
{
    if (fileNumber < kDirectSlots) {
        slots_[fileNumber] = nullptr;
        return;
    }
    if (map_ != nullptr)
        map_->EraseKey(fileNumber);
}

void MMCollectionRegistry::Unregister(uint16_t fileNumber, const MMCollection* collection)
{
    // A collection that was replaced under its number finds its successor here and leaves it
    // registered.
    if (Find(fileNumber) == collection)
        Unregister(fileNumber);
}

MMCollection* MMCollectionRegistry::Find(uint16_t fileNumber) const
{
    if (fileNumber < kDirectSlots)
        return slots_[fileNumber];
    if (map_ == nullptr)
        return nullptr;
    auto it = map_->Find(fileNumber);
    return it == map_->End() ? nullptr : it->second;
}

bool MMCollectionRegistry::Contains(const MMCollection* collection) const
{
    if (collection == nullptr)
        return false;
    // Only addresses are compared and nothing is read through collection, so the search costs a
    // pass over all slots and map entries.
    for (MMCollection* slot : slots_)
        if (slot == collection)
            return true;
    if (map_ != nullptr)
        for (auto& entry : *map_)
            if (entry.second == collection)
                return true;
    return false;
}

int32_t MMCollectionRegistry::GetCount() const
{
    int32_t count = 0;
    for (MMCollection* slot : slots_)
        count += slot != nullptr ? 1 : 0;
    if (map_ != nullptr)
        count += map_->GetCount();
    return count;
}

void MMCollectionRegistry::DeleteAll()
{
    for (int32_t i = 0; i < kDirectSlots; ++i) {
        // The slot is read again after each delete, because the destructor empties it through
        // Unregister. Should a destructor register another collection under the same number, that
        // one is deleted in the next round.
        while (MMCollection* collection = slots_[i]) {
            delete collection;
            // A collection that did not unregister itself is dropped here.
            if (slots_[i] == collection)
                slots_[i] = nullptr;
        }
    }
    // Each round starts from Begin again, as the destructor removes its own map entry and an
    // iterator kept across the delete could be stale. The number and pointer are copied out first
    // for the same reason.
    while (map_ != nullptr && !map_->IsEmpty()) {
        auto first = map_->Begin();
        const uint16_t fileNumber = first->first;
        MMCollection* collection = first->second;
        delete collection;
        if (map_->Contains(fileNumber) && Find(fileNumber) == collection)
            map_->EraseKey(fileNumber);
    }
    delete map_;
    // A null map lets a later Register start afresh and keeps the registry's destructor from
    // freeing it twice.
    map_ = nullptr;
}

void MMDeleteScriptCollections()
{
    MMScriptRegistry.DeleteAll();
}

void MMDeletePictureCollections()
{
    MMPictureRegistry.DeleteAll();
}

void MMDeleteSoundCollections()
{
    MMSoundRegistry.DeleteAll();
}

void MMDeleteFilmCollections()
{
    MMFilmRegistry.DeleteAll();
}
