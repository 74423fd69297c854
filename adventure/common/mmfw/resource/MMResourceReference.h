#pragma once
// References to resources. Users never own resources: they hold an
// MMResourceReference, and the collection's reference manager counts the
// references per resource. The first reference marks the resource's cache
// entry as referenced and the last unmarks it.
//
// Rule: a collection (with its reference manager) outlives every reference
// object that holds one of its resources; references are cleared or
// destroyed first (a reference counted by id alone, MMAddReference, finds
// nothing once its collection is gone and needs no such care). The manager
// counts the reference objects that hold it, and deleting it while one does
// is refused loudly (ALBreakRule).
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/picture/MMTransparencyMode.h"
#include "mmfw/resource/MMResourceID.h"

class MMAttachedData;
class MMEncodedImage;
class MMSoundSource;
class MMResourceCache;
class MMResourceCollection;
class UUBitmap;
class MMCollectionRegistry;

class MMReferenceManager : public ALObject {
public:
    MMReferenceManager() = default;
    // Refused while a reference object holds the manager (see above).
    virtual ~MMReferenceManager();
    MMReferenceManager(const MMReferenceManager&) = delete;
    MMReferenceManager& operator=(const MMReferenceManager&) = delete;

    // The number of indexes.
    virtual int32_t GetCount() const = 0;
    virtual void AddReference(int32_t index) = 0;
    virtual void RemoveReference(int32_t index) = 0;
    virtual int32_t GetReferenceCount(int32_t index) const = 0;

    // Kept by MMResourceReference: the reference objects holding the manager.
    void AttachReference() { ++holders_; }
    void DetachReference() { --holders_; }
    int32_t GetHolderCount() const { return holders_; }

private:
    int32_t holders_ = 0;
};

// One 16-bit count per cache entry. An index outside the cache is ignored.
class MMStandardReferenceManager : public MMReferenceManager {
public:
    // The counts are sized by the cache; when they cannot be had the manager
    // has no indexes.
    explicit MMStandardReferenceManager(MMResourceCache* cache);
    ~MMStandardReferenceManager() override;

    int32_t GetCount() const override { return count_; }
    // Count + 1; the first reference marks the cache entry referenced.
    void AddReference(int32_t index) override;
    // Count - 1; the last reference unmarks the cache entry.
    void RemoveReference(int32_t index) override;
    int32_t GetReferenceCount(int32_t index) const override;
    MMResourceCache* GetCache() const { return cache_; }

private:
    int32_t count_ = 0;
    uint16_t* counts_ = nullptr;
    MMResourceCache* cache_;
};

class MMResourceReference {
public:
    MMResourceReference() = default;
    MMResourceReference(const MMResourceReference& other) { Copy(other); }
    MMResourceReference& operator=(const MMResourceReference& other)
    {
        Copy(other);
        return *this;
    }
    ~MMResourceReference() { Clear(); }

    // Adds the new reference before removing the old, so re-setting the same
    // resource never lets its count touch 0.
    void Set(MMReferenceManager* manager, int32_t index);
    // Holds what other holds (and its collection).
    void Copy(const MMResourceReference& other);
    void Clear();

    // Holds the resource id of the kind whose registry is given. An id of a
    // file number with no registered collection, or of an index the file
    // does not have, leaves the reference empty.
    void SetFromID(const MMCollectionRegistry& registry, MMResourceID id);
    void SetPicture(MMResourceID id);
    void SetSound(MMResourceID id);
    void SetFilm(MMResourceID id);

    // The id held, or -1 when empty or when the collection is no longer in
    // the registry.
    MMResourceID GetID(const MMCollectionRegistry& registry) const;
    MMResourceID GetPictureID() const;
    MMResourceID GetSoundID() const;
    MMResourceID GetFilmID() const;

    // Picture operations of a picture reference, forwarded to its collection
    // with the index (nothing, or zero, for an empty or other reference).
    UUDeltaBase GetSize() const;
    MMTransparencyMode GetTransparencyMode() const;
    bool LockBitmap(UUBitmap& bitmap, const uint32_t** palette) const;
    bool LockEncodedImage(MMEncodedImage& image, const uint32_t** palette) const;
    void UnlockPicture() const;
    // 0 opaque to 255 clear.
    int32_t GetPixelAlpha(UUPointBase point) const;

    // Sound operations of a sound reference, forwarded to its collection
    // (0, null or empty data for an empty or other reference).
    int32_t GetSoundDuration() const;
    // A new source, owned by the caller.
    MMSoundSource* OpenSoundSource() const;
    MMAttachedData GetAttachedData() const;

    bool IsEmpty() const { return manager_ == nullptr; }
    MMReferenceManager* GetManager() const { return manager_; }
    int16_t GetIndex() const { return index_; }
    MMResourceCollection* GetCollection() const { return collection_; }

private:
    MMReferenceManager* manager_ = nullptr;
    int16_t index_ = -1;
    MMResourceCollection* collection_ = nullptr;
};

// The id of a collection's resource: -1 unless the registry still contains
// the collection.
MMResourceID MMGetResourceID(const MMCollectionRegistry& registry, const MMResourceCollection* collection,
                             int32_t index);
MMResourceID MMGetPictureID(const MMResourceCollection* collection, int32_t index);
MMResourceID MMGetSoundID(const MMResourceCollection* collection, int32_t index);
MMResourceID MMGetFilmID(const MMResourceCollection* collection, int32_t index);

// References without a reference object (scripted animation holds sounds so).
void MMAddReference(const MMCollectionRegistry& registry, MMResourceID id);
void MMRemoveReference(const MMCollectionRegistry& registry, MMResourceID id);
void MMAddSoundReference(MMResourceID id);
void MMRemoveSoundReference(MMResourceID id);
