#pragma once
// Picture collections: one per opened picture file, registered in the
// picture registry under the file's number. The loader brings pictures into
// its cache on demand or in the two-phase load of everything referenced,
// unpacking LZO1X data and putting big-endian words into machine order, and
// checks every picture's data before anything trusts it.
#include <cstdint>

#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUOwned.h"
#include "foundation/uu/UUVector.h"
#include "mmfw/picture/MMEncodedImage.h"
#include "mmfw/picture/MMPictureResourceFile.h"
#include "mmfw/resource/MMCache.h"
#include "mmfw/resource/MMResourceCollection.h"
#include "mmfw/resource/MMResourceReference.h"

class UUMemoryStream;

class MMPictureCollection : public MMResourceCollection {
public:
    explicit MMPictureCollection(uint16_t fileNumber);
    ~MMPictureCollection() override = default;

    // (width, height); (0, 0) for an index the file does not have.
    virtual UUDeltaBase GetSize(int32_t index) = 0;
    virtual MMTransparencyMode GetTransparencyMode(int32_t index) = 0;
    // 8 or 32.
    virtual int32_t GetBitsPerPixel(int32_t index) = 0;
    // Stored as plain rows (not encoded).
    virtual bool IsPlainBitmap(int32_t index) = 0;
    // Locks a plain picture and describes it; the palette (when asked for)
    // is null, the own palette or the shared one. Every successful lock is
    // ended by Unlock.
    virtual bool LockBitmap(int32_t index, UUBitmap& bitmap, const uint32_t** palette) = 0;
    virtual bool LockEncodedImage(int32_t index, MMEncodedImage& image, const uint32_t** palette) = 0;
    virtual void Unlock(int32_t index) = 0;
    virtual void AddReference(int32_t index);
    virtual void RemoveReference(int32_t index);
    // Locks the picture as its kind, then unlocks it.
    virtual bool Preload(int32_t index);
    virtual void Purge(int32_t) {}

    // The transparency of one pixel: 0 opaque to 255 clear. A pixel outside
    // the picture, and any pixel of a picture that cannot be locked, reads
    // as clear.
    int32_t GetPixelAlpha(int32_t index, UUPointBase point);
};

class MMPictureLoader : public MMPictureCollection {
public:
    // Takes over an opened picture file (and the stream it reads, when
    // given).
    MMPictureLoader(MMPictureResourceFile* file, UUMemoryStream* ownedStream);
    ~MMPictureLoader() override;

    bool LockReferenced() override { return helper_.LockReferenced(); }
    void CommitLoad(bool ok) override;
    void FreeUnreferenced() override { helper_.FreeUnreferenced(); }

    UUDeltaBase GetSize(int32_t index) override;
    MMTransparencyMode GetTransparencyMode(int32_t index) override;
    int32_t GetBitsPerPixel(int32_t index) override;
    bool IsPlainBitmap(int32_t index) override;
    bool LockBitmap(int32_t index, UUBitmap& bitmap, const uint32_t** palette) override;
    bool LockEncodedImage(int32_t index, MMEncodedImage& image, const uint32_t** palette) override;
    void Unlock(int32_t index) override;
    void Purge(int32_t index) override;

    // The helper's two operations. A picture whose read failed (bad data)
    // is not allocated or read again while the loader lives: its locks fail
    // at once until its file is opened again.
    bool AllocateResource(int32_t index);
    bool ReadResource(int32_t index);
    bool HasFailed(int32_t index) const;
    // True once an encoded picture's run lists passed the check of a load:
    // later loads of it from the same open file are not checked again.
    bool IsChecked(int32_t index) const;

    int32_t GetPictureCount() const { return count_; }
    MMResourceCache& GetCache() { return cache_; }
    MMPictureResourceFile& GetFile() { return *file_; }
    uint32_t GetLargestUnpackedSize() const { return largestUnpacked_; }
    // The scratch size a commit asks for: the larger of the largest
    // unpacked and the largest packed size of the pictures whose tables
    // hold.
    uint32_t GetScratchSize() const;

    // True while a commit holds the shared scratch buffer (for tests).
    static bool HasScratch();

private:
    // The bytes a picture's block holds; 0 when its tables are not usable.
    uint32_t GetBlockSize(int32_t index) const;
    // The tables of a picture agree with themselves and the file, and claim
    // no more than its data can hold: a plain picture's size matches its
    // rows, an encoded one fits its 16-bit offsets, and packed bytes can
    // unpack to the size claimed.
    bool CheckTables(int32_t index) const;
    // Locks the entry, loading it first when needed.
    bool LockEntry(int32_t index);
    // Reads the picture's data into its locked block.
    bool ReadData(int32_t index);
    // Checks the unpacked data and puts its words into machine order.
    bool FinishData(int32_t index, uint8_t* block, uint32_t size);
    bool FillDescription(int32_t index, UUImageDescription& description, const uint8_t*& pixels,
                         const uint32_t** palette);

    MMResourceCache cache_;
    MMStandardReferenceManager manager_;
    MMStandardResourceHelper<MMPictureLoader> helper_;
    UUOwned<MMPictureResourceFile> file_;
    UUOwned<UUMemoryStream> stream_;
    int32_t count_;
    uint32_t largestUnpacked_ = 0;
    uint32_t largestPacked_ = 0;
    // Per picture: 1 once its read failed.
    UUVector<uint8_t> failed_;
    // Per picture: 1 once its encoded data passed the check.
    UUVector<uint8_t> checked_;
};

// Open flags.
enum MMPictureOpenFlags : int32_t {
    kMMPictureOpenWantsNames = 0x01,
};

// Opens a picture file without checksum verification, checks its time
// stamps and builds its loader; null (with the error recorded) on failure.
MMPictureLoader* MMOpenPictureLoader(const UUDirectory& folder, const char* name, int32_t flags);
// The same for a file held in memory (a copy is taken); name is only used in
// error reports.
MMPictureLoader* MMOpenPictureLoaderFromMemory(const void* bytes, int32_t size, const char* name, int32_t flags);
// Framework shutdown.
void MMDeleteAllPictureCollections();

// Picture operations on references. An empty reference, or one whose
// collection is not a picture collection, has size (0, 0), mode 0, fails to
// lock and reads as clear.
MMPictureCollection* MMGetPictureCollection(const MMResourceReference& reference);
UUDeltaBase MMGetPictureSize(const MMResourceReference& reference);
MMTransparencyMode MMGetPictureTransparencyMode(const MMResourceReference& reference);
bool MMLockPictureBitmap(const MMResourceReference& reference, UUBitmap& bitmap, const uint32_t** palette);
bool MMLockPictureEncodedImage(const MMResourceReference& reference, MMEncodedImage& image,
                               const uint32_t** palette);
void MMUnlockPicture(const MMResourceReference& reference);
int32_t MMGetPicturePixelAlpha(const MMResourceReference& reference, UUPointBase point);

// References by id without a reference object.
void MMAddPictureReference(MMResourceID id);
void MMRemovePictureReference(MMResourceID id);
