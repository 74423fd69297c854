#pragma once
// Sound collections: one per opened sound file, registered in the sound
// registry under the file's number. The loader keeps loaded sounds in its
// cache and opens sources over them for the channels to play. A sound marked
// for streaming keeps only its head (at most the stream size / the
// compression ratio) in memory; when the sound is longer, the head serves as
// the ring of an asynchronous file input that reads the rest while it plays,
// so only one such stream of a sound can be open at a time.
//
// The cache is used on the stage thread. Every read of the sound file, by the
// loader or by the file inputs on the streaming pulse thread, holds the
// loader's file lock.
#include <cstdint>

#include "foundation/al/win/ALCriticalSection.h"
#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/input/MMAttachedData.h"
#include "mmfw/resource/MMCache.h"
#include "mmfw/resource/MMResourceCollection.h"
#include "mmfw/resource/MMResourceReference.h"
#include "mmfw/sound/MMSoundResourceFile.h"
#include "mmfw/sound/MMSoundSource.h"

class AFPulseTaskManager;
class UUMemoryStream;

class MMSoundCollection : public MMResourceCollection {
public:
    explicit MMSoundCollection(uint16_t fileNumber);
    ~MMSoundCollection() override = default;

    // Sound i's format word; 0 for an index the file does not have.
    virtual uint32_t GetFormat(int32_t index) = 0;
    virtual int32_t GetDuration(int32_t index) = 0;
    virtual uint32_t GetUnpackedSize(int32_t index) = 0;
    // A new source (owned by the caller), or null when the sound cannot be
    // loaded or a stream of it is open already.
    virtual MMSoundSource* OpenSource(int32_t index) = 0;
    virtual bool HasAttachedData(int32_t index) = 0;
    // A copy of the sound's attached data; empty when it has none.
    virtual MMAttachedData GetAttachedData(int32_t index) = 0;
    virtual bool Preload(int32_t index) = 0;
    virtual void Purge(int32_t index) = 0;
};

class MMSoundLoader : public MMSoundCollection {
public:
    // Where a sound's parts lie in its cache block and in the file.
    struct Layout {
        uint32_t counterBytes = 0; // 4 for a streamed sound: the stream counter
        uint32_t tableBytes = 0;   // transform-coded: the block table
        uint32_t headBytes = 0;    // the sound data kept in memory
        uint32_t attachedBytes = 0;
        uint32_t dataBytes = 0;    // all the sound data
        uint32_t blockBytes = 0;   // the sum of the four parts
        uint32_t dataOffset = 0;   // file position of the sound data
        int32_t blockCount = 0;    // entries of the block table
        bool HoldsAllData() const { return headBytes == dataBytes; }
    };

    // Takes over an opened sound file (and the stream it reads, when given).
    MMSoundLoader(MMSoundResourceFile* file, UUMemoryStream* ownedStream);
    ~MMSoundLoader() override;

    bool LockReferenced() override { return helper_.LockReferenced(); }
    void CommitLoad(bool ok) override { helper_.CommitLoad(ok); }
    void FreeUnreferenced() override { helper_.FreeUnreferenced(); }

    uint32_t GetFormat(int32_t index) override;
    int32_t GetDuration(int32_t index) override;
    uint32_t GetUnpackedSize(int32_t index) override;
    MMSoundSource* OpenSource(int32_t index) override;
    bool HasAttachedData(int32_t index) override;
    MMAttachedData GetAttachedData(int32_t index) override;
    bool Preload(int32_t index) override;
    void Purge(int32_t index) override;

    // The helper's two operations.
    bool AllocateResource(int32_t index);
    bool ReadResource(int32_t index);
    // Locks the sound, loading it first when needed.
    bool LoadAndLock(int32_t index);

    // False for a sound whose sizes do not fit its subfile (or an index the
    // file does not have): such a sound never loads.
    bool GetLayout(int32_t index, Layout& layout) const;
    // The stream counter of a loaded streamed sound: the memory sources open
    // on it, or -1 while a stream of it is open; 0 when it has none.
    int32_t GetStreamCounter(int32_t index);

    int32_t GetSoundCount() const { return count_; }
    MMResourceCache& GetCache() { return cache_; }
    MMSoundResourceFile& GetFile() { return *file_; }
    ALCriticalSection& GetFileLock() { return fileLock_; }

private:
    // When a source of sound i is destroyed.
    void ReleaseSource(int32_t index);
    int32_t* CounterOf(int32_t index);

    MMResourceCache cache_;
    MMStandardReferenceManager manager_;
    MMStandardResourceHelper<MMSoundLoader> helper_;
    UUOwned<MMSoundResourceFile> file_;
    UUOwned<UUMemoryStream> stream_;
    int32_t count_;
    ALCriticalSection fileLock_;
};

// Opens a sound file without names or checksum verification, checks its time
// stamps and builds its loader; null (with the error recorded) on failure.
MMSoundLoader* MMOpenSoundLoader(const UUDirectory& folder, const char* name);
// The same for a file held in memory (a copy is taken); name is only used in
// error reports.
MMSoundLoader* MMOpenSoundLoaderFromMemory(const void* bytes, int32_t size, const char* name);

// The pulse-task manager on which streamed sounds read ahead and playing
// channels refill (the streaming manager of the framework's start-up). Sounds
// that stream cannot open a stream without one.
void MMSetStreamingPulseTaskManager(AFPulseTaskManager* manager);
AFPulseTaskManager* MMGetStreamingPulseTaskManager();

// Sound operations on references: the collection of a sound reference, or
// null for an empty reference or one of another kind.
MMSoundCollection* MMGetSoundCollection(const MMResourceReference& reference);
