#pragma once
// Resource collections (one per opened picture, sound or film file) and the
// two-phase loading of everything referenced.
#include <cstdint>

#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUMemoryStream.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/resource/MMCollection.h"

class MMReferenceManager;
class MMResourceCache;

class MMResourceCollection : public MMCollection {
public:
    // Registers under fileNumber in registry and joins the list of every
    // resource collection (at its end).
    MMResourceCollection(MMCollectionRegistry* registry, uint16_t fileNumber);
    ~MMResourceCollection() override;

    // Phase one: lock every referenced entry, allocating those not loaded.
    // On failure the collection rolls itself back and returns false.
    virtual bool LockReferenced() = 0;
    // Phase two: read what phase one allocated (when ok) and unlock.
    virtual void CommitLoad(bool ok) = 0;
    // Unloads every entry that is neither referenced nor locked.
    virtual void FreeUnreferenced() = 0;

    MMReferenceManager* GetReferenceManager() const { return referenceManager_; }

    // FreeUnreferenced on every collection in list order.
    static void FreeAllUnreferenced();
    // Locks the referenced entries of every collection in list order,
    // stopping at the first that fails; then commits, from the last that
    // succeeded back to the first, with the overall result.
    static bool LoadAllReferenced();
    static int32_t GetCollectionCount();

protected:
    void SetReferenceManager(MMReferenceManager* manager) { referenceManager_ = manager; }

private:
    MMReferenceManager* referenceManager_ = nullptr;
};

// The loading work a loader shares: marks per entry between the two phases.
class MMStandardResourceHelperBase : public ALObject {
public:
    enum Mark : uint8_t { kUntouched = 0, kLocked = 1, kAllocated = 2 };

    explicit MMStandardResourceHelperBase(MMResourceCache* cache);
    virtual ~MMStandardResourceHelperBase();
    MMStandardResourceHelperBase(const MMStandardResourceHelperBase&) = delete;
    MMStandardResourceHelperBase& operator=(const MMStandardResourceHelperBase&) = delete;

    // Gives the entry a block of the resource's size and locks it once.
    virtual bool AllocateResource(int32_t index) = 0;
    // Reads the resource's data into its locked block.
    virtual bool ReadResource(int32_t index) = 0;

    bool LockReferenced();
    void CommitLoad(bool ok);
    void FreeUnreferenced();

    // For AllocateResource: allocate bytes for the entry and lock it.
    bool AllocateAndLock(int32_t index, uint32_t bytes);
    MMResourceCache* GetCache() const { return cache_; }
    // Between the phases, the mark of an index; else kUntouched.
    Mark GetMark(int32_t index) const;

private:
    void FreeMarks();

    uint8_t* marks_ = nullptr;
    int32_t count_;
    MMResourceCache* cache_;
};

// Fills the two slots with the loader's own operations.
template <class T>
class MMStandardResourceHelper : public MMStandardResourceHelperBase {
public:
    using Operation = bool (T::*)(int32_t index);

    MMStandardResourceHelper(MMResourceCache* cache, T* loader, Operation allocate, Operation read)
        : MMStandardResourceHelperBase(cache), loader_(loader), allocate_(allocate), read_(read)
    {
    }
    bool AllocateResource(int32_t index) override { return (loader_->*allocate_)(index); }
    bool ReadResource(int32_t index) override { return (loader_->*read_)(index); }

private:
    T* loader_;
    Operation allocate_;
    Operation read_;
};

// Opening a resource file of kind File and building its Loader (File,
// stream) once its time stamps are accepted: from a folder, or from a copy
// of bytes in memory (name is then only used in error reports). Null, with
// the error recorded, on failure. Checksums are not verified.
template <class Loader, class File>
Loader* MMFinishLoaderOpen(File* file, UUMemoryStream* stream, bool opened)
{
    if (!opened || !file->CheckTimeStamp()) {
        UUOwned<File>::DestroyObject(file);
        UUOwned<UUMemoryStream>::DestroyObject(stream);
        return nullptr;
    }
    return ALMake<Loader>(file, stream);
}

template <class Loader, class File>
Loader* MMOpenLoader(const UUDirectory& folder, const char* name, bool wantsNames)
{
    auto* file = ALMake<File>();
    const bool opened = file->Open(folder, name, wantsNames, false);
    return MMFinishLoaderOpen<Loader>(file, static_cast<UUMemoryStream*>(nullptr), opened);
}

template <class Loader, class File>
Loader* MMOpenLoaderFromMemory(const void* bytes, int32_t size, const char* name, bool wantsNames)
{
    auto* stream = ALMake<UUMemoryStream>(bytes, size < 0 ? 0 : size);
    auto* file = ALMake<File>();
    const bool opened = file->OpenStream(stream, "", name, wantsNames, false);
    return MMFinishLoaderOpen<Loader>(file, stream, opened);
}
