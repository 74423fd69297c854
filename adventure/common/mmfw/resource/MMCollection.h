#pragma once
// Collections and their registries. Each opened resource file is represented
// by one collection, registered under its 16-bit file number in the registry
// of its kind (scripts, pictures, sounds, films).
#include <cstdint>

#include "foundation/al/ALAllocator.h"

class MMCollectionRegistry;
class MMCollectionMap;

// What every registered collection is: it registers itself under its file
// number for its lifetime.
class MMCollection : public ALObject {
public:
    // Registers the collection in registry (when not null) under fileNumber.
    MMCollection(MMCollectionRegistry* registry, uint16_t fileNumber);
    // Unregisters, unless another collection has taken the file number since.
    virtual ~MMCollection();
    MMCollection(const MMCollection&) = delete;
    MMCollection& operator=(const MMCollection&) = delete;

    uint16_t GetFileNumber() const { return fileNumber_; }
    MMCollectionRegistry* GetRegistry() const { return registry_; }

private:
    MMCollectionRegistry* registry_;
    uint16_t fileNumber_;
};

// Collections by file number: eight direct slots for 0 to 7, an ordered map
// (made on first use) for larger numbers.
class MMCollectionRegistry {
public:
    static constexpr int32_t kDirectSlots = 8;

    constexpr MMCollectionRegistry() = default;
    ~MMCollectionRegistry();
    MMCollectionRegistry(const MMCollectionRegistry&) = delete;
    MMCollectionRegistry& operator=(const MMCollectionRegistry&) = delete;

    // A second collection under the same number replaces the first.
    void Register(MMCollection* collection, uint16_t fileNumber);
    void Unregister(uint16_t fileNumber);
    // Unregisters fileNumber only while it still holds collection.
    void Unregister(uint16_t fileNumber, const MMCollection* collection);
    MMCollection* Find(uint16_t fileNumber) const;
    bool Contains(const MMCollection* collection) const;
    int32_t GetCount() const;
    // Deletes every registered collection (each unregisters itself), then
    // frees the map.
    void DeleteAll();

private:
    MMCollection* slots_[kDirectSlots] = {};
    MMCollectionMap* map_ = nullptr;
};

// The registries of the four kinds.
extern MMCollectionRegistry MMScriptRegistry;
extern MMCollectionRegistry MMPictureRegistry;
extern MMCollectionRegistry MMSoundRegistry;
extern MMCollectionRegistry MMFilmRegistry;

// Framework shutdown: delete every collection of a kind.
void MMDeleteScriptCollections();
void MMDeletePictureCollections();
void MMDeleteSoundCollections();
void MMDeleteFilmCollections();
