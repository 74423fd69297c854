/*
 * Loads pictures from a resource file into cache blocks and hands them out locked, as plain
 * bitmaps or as run-length images. A lock first checks what the file's tables claim, then reuses a
 * loaded block or allocates one, reads or unpacks the bytes into it and puts them in machine byte
 * order. A picture's own palette lies at the start of its block and the pixel data follows. A
 * successful lock must be matched by an unlock, and the pointers it gave are good only in between.
 * The free functions at the end turn a resource reference into its collection and forward to it.
 */
#include "mmfw/picture/MMPictureCollection.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <mutex>

#include "foundation/uu/UUByteOrder.h"
#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/resource/MMCollection.h"

namespace {

// The packed-data buffer shared by every compressed picture of a commit.
uint8_t* gScratch = nullptr;
// Bytes at gScratch, 0 while there is none. CommitLoad keeps a buffer it finds already set, whose
// size another loader may have chosen, so ReadData compares this with the packed size first.
uint32_t gScratchSize = 0;

bool InitializeLZO()
{
    // The static runs lzo_init once, at the first compressed picture. A failed start is remembered
    // too, and compressed pictures then fail to load.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// A block that is not must-succeed, retried after each purge that freed
// something.
void* AllocateRetrying(uint32_t bytes)
{
    for (;;) {
        void* block = ALNew(bytes, ALApplicationAllocator.load(), false);
        // Gives up with null once a purge frees nothing, so callers must test the result.
        if (block != nullptr || MMResourceCache::PurgeOne() == 0)
            return block;
    }
}

int64_t PlainRowBytes(int32_t width, int32_t bytesPerPixel)
{
    // Rows are padded to a multiple of 4 bytes: 5 one-byte pixels take (5 + 3) & ~3 = 8 bytes. The
    // product is taken in 64 bits because CheckTables passes widths that are not yet verified.
    return (static_cast<int64_t>(width) * bytesPerPixel + 3) & ~int64_t{3};
}

// The most LZO1X can unpack from one packed byte: a match or literal length
// grows by 255 for each zero byte of its length, and nothing else reaches
// as far.
constexpr int64_t kLZOMaxExpansion = 255;

} // namespace

// ---------------------------------------------------------------------------
// MMPictureCollection

MMPictureCollection::MMPictureCollection(uint16_t fileNumber) : MMResourceCollection(&MMPictureRegistry, fileNumber)
{
}

void MMPictureCollection::AddReference(int32_t index)
{
    // Without a reference manager the call does nothing.
    if (MMReferenceManager* manager = GetReferenceManager())
        manager->AddReference(index);
}

void MMPictureCollection::RemoveReference(int32_t index)
{
    if (MMReferenceManager* manager = GetReferenceManager())
        manager->RemoveReference(index);
}

// Locks the picture and unlocks it at once. True means that it could be loaded, not that it is
// held in place afterwards.
bool MMPictureCollection::Preload(int32_t index)
{
    bool locked;
    if (IsPlainBitmap(index)) {
        UUBitmap bitmap;
        locked = LockBitmap(index, bitmap, nullptr);
    } else {
        MMEncodedImage image;
        locked = LockEncodedImage(index, image, nullptr);
    }
    if (locked)
        Unlock(index);
    return locked;
}

// The result is a transparency: 0 is opaque and 255 fully clear. Points outside the picture and
// pictures that cannot be locked count as clear. Cases that need no pixel data are answered before
// anything is locked.
int32_t MMPictureCollection::GetPixelAlpha(int32_t index, UUPointBase point)
{
    const UUDeltaBase size = GetSize(index);
    if (point.x < 0 || point.y < 0 || point.x >= size.dx || point.y >= size.dy)
        return 255;
    const MMTransparencyMode mode = GetTransparencyMode(index);
    if (mode == MMTransparencyMode::kOpaque)
        return 0;
    const uint32_t* palette = nullptr;
    // The palette is asked for only when blending, since skipping decides by the index alone.
    const uint32_t** wanted = mode == MMTransparencyMode::kBlend ? &palette : nullptr;
    const bool indexed = GetBitsPerPixel(index) == 8;
    // The transparency of an 8-bit index: skipping makes only index 0 clear,
    // blending reads the palette entry's fourth byte.
    const auto indexAlpha = [&](uint8_t value, bool zeroIsClear) -> int32_t {
        if (zeroIsClear && value == 0)
            return 255;
        if (mode == MMTransparencyMode::kSkipClear)
            return 0;
        // An entry of 0x80FFFFFF gives 128.
        return palette != nullptr ? static_cast<int32_t>(palette[value] >> 24) : 0;
    };
    int32_t alpha = 255;
    if (IsPlainBitmap(index)) {
        UUBitmap bitmap;
        if (!LockBitmap(index, bitmap, wanted))
            return 255;
        const uint8_t* pixel = bitmap.PixelAt(point.x, point.y);
        // In a plain 8-bit bitmap index 0 is clear in both remaining modes, blending included.
        alpha = indexed ? indexAlpha(pixel[0], true) : pixel[3];
    } else {
        MMEncodedImage image;
        if (!LockEncodedImage(index, image, wanted))
            return 255;
        const uint8_t* pixel = nullptr;
        // A pixel in a skip run makes GetPixel return false and leaves alpha at 255. When
        // blending, a copied index 0 is looked up in the palette like other indexes, unlike in a
        // plain bitmap.
        if (image.GetPixel(point.x, point.y, &pixel))
            alpha = indexed ? indexAlpha(pixel[0], mode == MMTransparencyMode::kSkipClear) : pixel[3];
    }
    // Pixel and palette pointers may point into the locked block, so alpha is worked out before
    // this.
    Unlock(index);
    return alpha;
}

// ---------------------------------------------------------------------------
// MMPictureLoader

MMPictureLoader::MMPictureLoader(MMPictureResourceFile* file, UUMemoryStream* ownedStream)
    : MMPictureCollection(file->GetFileNumber()),
      cache_("picture resource cache", file->GetSubfileCount()),
      manager_(&cache_),
      helper_(&cache_, this, &MMPictureLoader::AllocateResource, &MMPictureLoader::ReadResource),
      file_(file),
      stream_(ownedStream),
      count_(cache_.GetEntryCount())
{
    // From here on the base class's AddReference and RemoveReference reach the manager of this
    // loader's cache.
    SetReferenceManager(&manager_);
    failed_.Resize(count_);
    checked_.Resize(count_);
    // The scratch of a commit is sized by these: pictures whose tables are
    // refused never load and do not count.
    for (int32_t i = 0; i < count_; ++i) {
        const uint32_t unpacked = file_->GetUnpackedSize(i);
        // An unpacked size of 0 marks a picture stored uncompressed. It is read straight into its
        // block and needs no scratch.
        if (unpacked == 0 || !CheckTables(i))
            continue;
        if (unpacked > largestUnpacked_)
            largestUnpacked_ = unpacked;
        if (file_->GetSubfileSize(i) > largestPacked_)
            largestPacked_ = file_->GetSubfileSize(i);
    }
}

MMPictureLoader::~MMPictureLoader()
{
    // The blocks go while the file is still there, and the owned stream goes last because the file
    // may be reading from it.
    cache_.UnloadAll();
    file_.Reset();
    stream_.Reset();
}

uint32_t MMPictureLoader::GetScratchSize() const
{
    // The result is no smaller than largestPacked_, so the packed bytes of a picture that passed
    // CheckTables fit: maxima of 900 unpacked and 400 packed give 900. It is 0 when no usable
    // picture is compressed.
    return largestUnpacked_ > largestPacked_ ? largestUnpacked_ : largestPacked_;
}

bool MMPictureLoader::HasScratch()
{
    // Also true for a scratch that another loader made, since the buffer is shared.
    return gScratch != nullptr;
}

void MMPictureLoader::CommitLoad(bool ok)
{
    const uint32_t size = GetScratchSize();
    // Only the call that makes the scratch frees it, so a commit running inside another one leaves
    // the outer buffer alone.
    const bool own = ok && gScratch == nullptr && size > 0;
    if (own) {
        gScratch = static_cast<uint8_t*>(AllocateRetrying(size));
        // Failing to get the scratch does not stop the commit: ReadData then allocates a buffer
        // for the picture at hand.
        gScratchSize = gScratch != nullptr ? size : 0;
    }
    helper_.CommitLoad(ok);
    if (own) {
        ALDelete(gScratch);
        gScratch = nullptr;
        gScratchSize = 0;
    }
}

UUDeltaBase MMPictureLoader::GetSize(int32_t index)
{
    if (index < 0 || index >= count_)
        return {};
    return file_->GetSize(index);
}

MMTransparencyMode MMPictureLoader::GetTransparencyMode(int32_t index)
{
    return index >= 0 && index < count_ ? file_->GetTransparencyMode(index) : MMTransparencyMode::kOpaque;
}

int32_t MMPictureLoader::GetBitsPerPixel(int32_t index)
{
    return file_->IsIndexed(index) ? 8 : 32;
}

bool MMPictureLoader::IsPlainBitmap(int32_t index)
{
    return !file_->IsEncoded(index);
}

uint32_t MMPictureLoader::GetBlockSize(int32_t index) const
{
    const uint32_t unpacked = file_->GetUnpackedSize(index);
    // For an uncompressed picture the block is as large as its bytes in the file. Either size
    // includes the picture's own palette.
    return unpacked != 0 ? unpacked : file_->GetSubfileSize(index);
}

// Judges a picture by the file's tables alone, without reading its data. Locking, allocating and
// reading all pass through here first, so the code after it can rely on an index in range,
// positive dimensions and a block size that fits the format.
bool MMPictureLoader::CheckTables(int32_t index) const
{
    if (index < 0 || index >= count_)
        return false;
    const UUDeltaBase size = file_->GetSize(index);
    if (size.dx <= 0 || size.dy <= 0)
        return false;
    const bool indexed = file_->IsIndexed(index);
    const int32_t kind = file_->GetPaletteKind(index);
    if (kind == kMMPictureSharedPalette && file_->GetSharedPaletteOf(index) == nullptr)
        return false;
    // Blended 8-bit pixels read their transparency from a palette.
    if (indexed && kind == kMMPictureNoPalette && file_->GetTransparencyMode(index) == MMTransparencyMode::kBlend)
        return false;
    // Every size the tables claim is checked here, before a block is sized
    // by it: a tiny damaged file must not make each lock allocate and clear
    // a huge block only to fail.
    const int64_t block = GetBlockSize(index);
    // Sizes are later cast to int32_t for stream reads, so larger ones are refused.
    if (block <= 0 || block > INT32_MAX)
        return false;
    if (file_->GetUnpackedSize(index) != 0) {
        const uint32_t packed = file_->GetSubfileSize(index);
        // With 10 packed bytes a picture may claim at most 2550 unpacked ones. The product is
        // 64-bit and cannot overflow.
        if (packed == 0 || packed > INT32_MAX || block > kLZOMaxExpansion * packed)
            return false;
    }
    const int64_t data = block - (kind == kMMPictureOwnPalette ? kMMPaletteBytes : 0);
    // The lower bound is the room for the two offset tables: a height of 10 needs 2 * 21 = 42
    // bytes. FinishData swaps the tables before the image is validated and depends on this.
    if (file_->IsEncoded(index))
        return data >= 2 * (2 * static_cast<int64_t>(size.dy) + 1) && data <= MMEncodedImage::kMaxDataBytes;
    // A plain picture must match exactly: 5 by 3 pixels take 3 * 8 = 24 bytes at 8 bits and 3 * 20
    // = 60 at 32 bits. LockBitmap derives its stride from the same row size.
    return data == size.dy * PlainRowBytes(size.dx, indexed ? 1 : 4);
}

// On success the entry is locked but its block holds no picture yet; ReadResource must follow. A
// picture that failed before is refused here, so no block is allocated for it again.
bool MMPictureLoader::AllocateResource(int32_t index)
{
    if (!CheckTables(index) || HasFailed(index))
        return false;
    return helper_.AllocateAndLock(index, GetBlockSize(index));
}

bool MMPictureLoader::IsChecked(int32_t index) const
{
    return index >= 0 && index < checked_.GetCount() && checked_[index] != 0;
}

bool MMPictureLoader::HasFailed(int32_t index) const
{
    return index >= 0 && index < failed_.GetCount() && failed_[index] != 0;
}

bool MMPictureLoader::ReadResource(int32_t index)
{
    const bool ok = ReadData(index);
    // Bad data stays bad: the picture is not read again while this file is
    // open.
    if (!ok && index >= 0 && index < failed_.GetCount())
        failed_[index] = 1;
    return ok;
}

bool MMPictureLoader::ReadData(int32_t index)
{
    if (!CheckTables(index))
        return false;
    auto* block = static_cast<uint8_t*>(cache_.GetPointer(index));
    const uint32_t size = cache_.GetSize(index);
    // The block must have been allocated beforehand with the size the tables give; otherwise
    // nothing is written.
    if (block == nullptr || size != GetBlockSize(index))
        return false;
    UURandomAccessStream& s = file_->Stream();
    // One damaged read must not stop the pictures after it.
    if (s.GetError() != 0)
        s.SetError(0);
    const uint32_t offset = file_->GetSubfileOffset(index);
    const uint32_t packedSize = file_->GetSubfileSize(index);
    const uint32_t unpacked = file_->GetUnpackedSize(index);
    bool ok = false;
    void* temporary = nullptr;
    if (unpacked == 0) {
        // Uncompressed bytes need no buffer, as size equals the subfile's size here.
        ok = s.Seek(offset, UUSeekStart) && s.Read(block, static_cast<int32_t>(size));
    } else {
        // Packed bytes that the stream holds in memory are unpacked where
        // they lie; others are read into the commit's scratch or a buffer.
        const uint8_t* packed = s.GetBytesInMemory(offset, static_cast<int32_t>(packedSize));
        if (packed == nullptr) {
            uint8_t* buffer = nullptr;
            // A scratch too small for this picture is passed over for a temporary buffer.
            if (gScratch != nullptr && gScratchSize >= packedSize) {
                buffer = gScratch;
            } else {
                temporary = AllocateRetrying(packedSize);
                buffer = static_cast<uint8_t*>(temporary);
            }
            if (buffer != nullptr && s.Seek(offset, UUSeekStart) && s.Read(buffer, static_cast<int32_t>(packedSize)))
                packed = buffer;
        }
        if (packed != nullptr && InitializeLZO()) {
            // On entry produced is the room in the block, on return the number of bytes written.
            // The bounded LZO call stops at that limit, and a result shorter than the tables
            // promise counts as a failure too.
            lzo_uint produced = size;
            const int result = lzo1x_decompress_safe(packed, packedSize, block, &produced, nullptr);
            ok = result == LZO_E_OK && produced == size;
        }
    }
    // The packed bytes are no longer needed. temporary is still null when they came from memory or
    // from the scratch.
    ALDelete(temporary);
    if (ok)
        ok = FinishData(index, block, size);
    // A failed read may have filled part of the block, so it is cleared as a whole.
    if (!ok)
        std::memset(block, 0, size);
    return ok;
}

// Converts the block in place, in a fixed order: own palette, offset tables, validation, pixels.
// Each later step for an encoded picture reads tables that the earlier ones have put in order.
bool MMPictureLoader::FinishData(int32_t index, uint8_t* block, uint32_t size)
{
    // True when file and machine differ in byte order, not simply when the file is big-endian: on
    // a big-endian machine it is true for a little-endian file.
    const bool big = file_->IsBigEndian() != !kUUMachineIsLittleEndian;
    const bool indexed = file_->IsIndexed(index);
    const UUDeltaBase dimensions = file_->GetSize(index);
    uint32_t paletteBytes = 0;
    if (file_->GetPaletteKind(index) == kMMPictureOwnPalette) {
        // Only an own palette lies in the block; a shared one is fetched from the file object and
        // is not touched here.
        if (big)
            UUSwapLongs(block, kMMPaletteEntries);
        paletteBytes = kMMPaletteBytes;
    }
    uint8_t* data = block + paletteBytes;
    const uint32_t dataSize = size - paletteBytes;
    if (!file_->IsEncoded(index)) {
        // One-byte indexes have no byte order, so only 32-bit pixels are swapped.
        if (big && !indexed)
            UUSwapLongs(data, static_cast<int32_t>(dataSize / 4));
        return true;
    }
    const int32_t height = dimensions.dy;
    // There are height run-list offsets and height + 1 pixel offsets, 21 in all for a height of
    // 10. They must be swapped before IsValid or GetPixelOffset reads them.
    if (big)
        UUSwapShorts(data, 2 * height + 1);
    const MMEncodedImage image(UUBoxBase(0, 0, dimensions.dx, height), indexed ? UUImageFormat8Bit : UUImageFormat32Bit,
                               MMImageSubFormat(file_->GetTransparencyMode(index)), data, dataSize);
    // The run lists are checked on the first load; a picture purged and
    // loaded again unpacks to the same bytes of the same open file.
    if (!IsChecked(index)) {
        if (!image.IsValid())
            return false;
        checked_[index] = 1;
    }
    if (big && !indexed) {
        // This has to follow the validation, which guarantees that both offsets lie inside the
        // data and in order. Copied pixels take 4 bytes each here, so the division leaves no
        // remainder.
        const uint32_t first = image.GetPixelOffset(0);
        const uint32_t end = image.GetPixelOffset(height);
        UUSwapLongs(data + first, static_cast<int32_t>((end - first) / 4));
    }
    return true;
}

// Returns true with the entry locked and filled. When loading fails, the lock taken on the way is
// given back.
bool MMPictureLoader::LockEntry(int32_t index)
{
    if (cache_.IsLoaded(index))
        return cache_.Lock(index);
    // Unload also forgets that the entry was purged.
    cache_.Unload(index);
    if (!AllocateResource(index))
        return false;
    // AllocateResource left the entry locked, so the lock is undone first. Unloading then keeps
    // the cleared block from passing for a loaded picture at the next lock.
    if (!ReadResource(index)) {
        cache_.Unlock(index);
        cache_.Unload(index);
        return false;
    }
    return true;
}

// Describes a block that the caller has already locked, and takes no lock itself. A null palette
// means the caller does not want one.
bool MMPictureLoader::FillDescription(int32_t index, UUImageDescription& description, const uint8_t*& pixels,
                                      const uint32_t** palette)
{
    auto* block = static_cast<uint8_t*>(cache_.GetPointer(index));
    if (block == nullptr || cache_.GetSize(index) != GetBlockSize(index))
        return false;
    const bool indexed = file_->IsIndexed(index);
    const UUDeltaBase size = file_->GetSize(index);
    description.format = indexed ? UUImageFormat8Bit : UUImageFormat32Bit;
    description.bitsPerPixel = indexed ? 8 : 32;
    description.bytesPerPixel = indexed ? 1 : 4;
    description.subFormat = MMImageSubFormat(file_->GetTransparencyMode(index));
    description.box = UUBoxBase(0, 0, size.dx, size.dy);
    const int32_t kind = file_->GetPaletteKind(index);
    pixels = block + (kind == kMMPictureOwnPalette ? kMMPaletteBytes : 0);
    if (palette != nullptr) {
        // An own palette is a pointer into the block and shares its lifetime; a shared one belongs
        // to the file.
        if (kind == kMMPictureOwnPalette)
            *palette = reinterpret_cast<const uint32_t*>(block);
        else if (kind == kMMPictureSharedPalette)
            *palette = file_->GetSharedPaletteOf(index);
        else
            *palette = nullptr;
    }
    return true;
}

bool MMPictureLoader::LockBitmap(int32_t index, UUBitmap& bitmap, const uint32_t** palette)
{
    // The order matters: CheckTables vouches for the index before IsEncoded uses it, and the lock
    // comes last so that a refused picture leaves nothing to release.
    if (!CheckTables(index) || file_->IsEncoded(index) || !LockEntry(index))
        return false;
    const uint8_t* pixels = nullptr;
    // The caller sees false and will not unlock, so the lock is released here.
    if (!FillDescription(index, bitmap, pixels, palette)) {
        cache_.Unlock(index);
        return false;
    }
    // The bitmap points at the cached bytes themselves, so writing through it would change the
    // picture for later users of the block.
    bitmap.pixels = const_cast<uint8_t*>(pixels);
    bitmap.stride = static_cast<int32_t>(PlainRowBytes(bitmap.Width(), bitmap.bytesPerPixel));
    return true;
}

bool MMPictureLoader::LockEncodedImage(int32_t index, MMEncodedImage& image, const uint32_t** palette)
{
    if (!CheckTables(index) || !file_->IsEncoded(index) || !LockEntry(index))
        return false;
    const uint8_t* pixels = nullptr;
    if (!FillDescription(index, image, pixels, palette)) {
        cache_.Unlock(index);
        return false;
    }
    image.data = pixels;
    // The offsets in the tables count from the end of the own palette, so the palette's bytes are
    // taken off to keep the image's bounds checks exact.
    image.dataSize = cache_.GetSize(index) -
                     (file_->GetPaletteKind(index) == kMMPictureOwnPalette ? kMMPaletteBytes : 0);
    return true;
}

void MMPictureLoader::Unlock(int32_t index)
{
    cache_.Unlock(index);
}

void MMPictureLoader::Purge(int32_t index)
{
    cache_.Purge(index);
}

// ---------------------------------------------------------------------------
// Opening

MMPictureLoader* MMOpenPictureLoader(const UUDirectory& folder, const char* name, int32_t flags)
{
    // Of the flags only the one asking for names is looked at.
    return MMOpenLoader<MMPictureLoader, MMPictureResourceFile>(folder, name, (flags & kMMPictureOpenWantsNames) != 0);
}

MMPictureLoader* MMOpenPictureLoaderFromMemory(const void* bytes, int32_t size, const char* name, int32_t flags)
{
    return MMOpenLoaderFromMemory<MMPictureLoader, MMPictureResourceFile>(bytes, size, name,
                                                                           (flags & kMMPictureOpenWantsNames) != 0);
}

void MMDeleteAllPictureCollections()
{
    MMDeletePictureCollections();
}

// ---------------------------------------------------------------------------
// References

MMPictureCollection* MMGetPictureCollection(const MMResourceReference& reference)
{
    // The functions below resolve their references here, so a null result covers an empty
    // reference, a negative index and, through the cast, a collection of another kind.
    if (reference.IsEmpty() || reference.GetIndex() < 0)
        return nullptr;
    return dynamic_cast<MMPictureCollection*>(reference.GetCollection());
}

UUDeltaBase MMGetPictureSize(const MMResourceReference& reference)
{
    MMPictureCollection* collection = MMGetPictureCollection(reference);
    return collection != nullptr ? collection->GetSize(reference.GetIndex()) : UUDeltaBase();
}

MMTransparencyMode MMGetPictureTransparencyMode(const MMResourceReference& reference)
{
    MMPictureCollection* collection = MMGetPictureCollection(reference);
    return collection != nullptr ? collection->GetTransparencyMode(reference.GetIndex()) : MMTransparencyMode::kOpaque;
}

bool MMLockPictureBitmap(const MMResourceReference& reference, UUBitmap& bitmap, const uint32_t** palette)
{
    MMPictureCollection* collection = MMGetPictureCollection(reference);
    // False leaves nothing locked, so MMUnlockPicture belongs only after a true result.
    return collection != nullptr && collection->LockBitmap(reference.GetIndex(), bitmap, palette);
}

bool MMLockPictureEncodedImage(const MMResourceReference& reference, MMEncodedImage& image,
                               const uint32_t** palette)
{
    MMPictureCollection* collection = MMGetPictureCollection(reference);
    return collection != nullptr && collection->LockEncodedImage(reference.GetIndex(), image, palette);
}

void MMUnlockPicture(const MMResourceReference& reference)
{
    // The reference is resolved afresh, so it must still name the same collection and index as
    // when it was locked.
    if (MMPictureCollection* collection = MMGetPictureCollection(reference))
        collection->Unlock(reference.GetIndex());
}

int32_t MMGetPicturePixelAlpha(const MMResourceReference& reference, UUPointBase point)
{
    MMPictureCollection* collection = MMGetPictureCollection(reference);
    // A reference to no picture counts as fully clear, the same answer as for a point outside one.
    return collection != nullptr ? collection->GetPixelAlpha(reference.GetIndex(), point) : 255;
}

void MMAddPictureReference(MMResourceID id)
{
    // Takes an id rather than a reference, so the picture registry is what finds the collection.
    MMAddReference(MMPictureRegistry, id);
}

void MMRemovePictureReference(MMResourceID id)
{
    MMRemoveReference(MMPictureRegistry, id);
}

// This and the following members forward to the free functions above and share their fallbacks: an
// empty size, opaque mode, a failed lock, or 255 for a pixel's transparency.
UUDeltaBase MMResourceReference::GetSize() const
{
    return MMGetPictureSize(*this);
}

MMTransparencyMode MMResourceReference::GetTransparencyMode() const
{
    return MMGetPictureTransparencyMode(*this);
}

bool MMResourceReference::LockBitmap(UUBitmap& bitmap, const uint32_t** palette) const
{
    return MMLockPictureBitmap(*this, bitmap, palette);
}

bool MMResourceReference::LockEncodedImage(MMEncodedImage& image, const uint32_t** palette) const
{
    return MMLockPictureEncodedImage(*this, image, palette);
}

void MMResourceReference::UnlockPicture() const
{
    MMUnlockPicture(*this);
}

int32_t MMResourceReference::GetPixelAlpha(UUPointBase point) const
{
    return MMGetPicturePixelAlpha(*this, point);
}
