/*
 * Loads the sounds of one file into cache blocks and opens decoding sources over them. GetLayout
 * works out how a block is divided, and loading, opening and reading attached data all depend on
 * that same division. OpenSource locks the block through LoadAndLock, picks a memory or an
 * asynchronous file input, wraps it in the decoder for the sound's compression and hands out a
 * source whose release callback undoes the lock. A counter at the start of a streamed sound's
 * block records what is open on it. Seeks and reads here hold fileLock_, which the asynchronous
 * inputs share.
 */
#include "mmfw/sound/MMSoundLoader.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "foundation/af/AFBufferedInputFromAsyncFile.h"
#include "foundation/af/AFPulseTask.h"
#include "foundation/uu/UUMemoryStream.h"
#include "foundation/uu/UUSoundBytes.h"
#include "foundation/uu/UUTXC.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/sound/MMSoundFormat.h"

namespace {

// Stored with release and loaded with acquire, so a thread that reads the pointer also sees the
// writes made before it was set.
std::atomic<AFPulseTaskManager*> gStreamingManager{nullptr};

} // namespace

void MMSetStreamingPulseTaskManager(AFPulseTaskManager* manager)
{
    gStreamingManager.store(manager, std::memory_order_release);
}

AFPulseTaskManager* MMGetStreamingPulseTaskManager()
{
    return gStreamingManager.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// MMSoundCollection

MMSoundCollection::MMSoundCollection(uint16_t fileNumber) : MMResourceCollection(&MMSoundRegistry, fileNumber) {}

// ---------------------------------------------------------------------------
// MMSoundLoader

MMSoundLoader::MMSoundLoader(MMSoundResourceFile* file, UUMemoryStream* ownedStream)
    : MMSoundCollection(file->GetFileNumber()),
      cache_("sound resouce cache", file->GetSubfileCount()),
      manager_(&cache_),
      helper_(&cache_, this, &MMSoundLoader::AllocateResource, &MMSoundLoader::ReadResource),
      file_(file),
      stream_(ownedStream),
      count_(cache_.GetEntryCount())
{
    // Set here because the base class is constructed before manager_ exists.
    SetReferenceManager(&manager_);
}

MMSoundLoader::~MMSoundLoader()
{
    // The blocks go first, then the file, then the stream it reads; left to member destruction,
    // stream_ would go before file_.
    cache_.UnloadAll();
    file_.Reset();
    stream_.Reset();
}

// Divides the cache block into counter, table, head and attached data, in that order, while the
// subfile holds attached data, table, then sound data. A streamed sound at ratio 1 in 22050 Hz
// 16-bit mono, with a 200000-byte subfile, 100 attached bytes and no table, has 199900 data bytes,
// a 65536-byte head and a block of 4 + 65536 + 100 = 65640 bytes.
bool MMSoundLoader::GetLayout(int32_t index, Layout& layout) const
{
    layout = Layout();
    if (index < 0 || index >= count_)
        return false;
    const MMSoundResourceFile& file = *file_;
    const int32_t kind = file.GetCompression(index);
    if (kind != kMMSoundPCM && kind != kMMSoundByteCoded && kind != kMMSoundTransformCoded)
        return false;
    const uint32_t format = file.GetFormat(index);
    const int64_t subfile = file.GetSubfileSize(index);
    const int64_t attached = file.GetAttachedSize(index);
    const int64_t unpacked = file.GetUnpackedSize(index);
    // The streams count bytes in 32 bits.
    if (subfile > INT32_MAX || unpacked > INT32_MAX)
        return false;
    int64_t blocks = 0;
    // One 16-bit table entry for each whole block; the division drops a partial block at the end.
    if (kind == kMMSoundTransformCoded)
        blocks = unpacked / MMSoundBytesPerFrame(format) / kMMSoundBlockFrames;
    const int64_t table = 2 * blocks;
    // Sizes that would leave the data negative belong to a damaged file.
    const int64_t data = subfile - attached - table;
    if (data < 0)
        return false;
    int64_t head = data;
    const bool streamed = file.IsStreamed(index);
    if (streamed) {
        // The stream size counts unpacked bytes, so dividing by the ratio gives the packed bytes
        // that cover about the same time.
        const int64_t most = MMSoundStreamSize(format) / file.GetCompressionRatio(index);
        head = data < most ? data : most;
    }
    layout.counterBytes = streamed ? 4 : 0;
    layout.tableBytes = static_cast<uint32_t>(table);
    layout.headBytes = static_cast<uint32_t>(head);
    layout.attachedBytes = static_cast<uint32_t>(attached);
    layout.dataBytes = static_cast<uint32_t>(data);
    const int64_t block = layout.counterBytes + table + head + attached;
    if (block > INT32_MAX)
        return false;
    layout.blockBytes = static_cast<uint32_t>(block);
    layout.dataOffset = static_cast<uint32_t>(file.GetSubfileOffset(index) + attached + table);
    layout.blockCount = static_cast<int32_t>(blocks);
    return true;
}

uint32_t MMSoundLoader::GetFormat(int32_t index)
{
    return index >= 0 && index < count_ ? file_->GetFormat(index) : 0;
}

int32_t MMSoundLoader::GetDuration(int32_t index)
{
    return index >= 0 && index < count_ ? MMSoundDuration(file_->GetFormat(index), file_->GetUnpackedSize(index)) : 0;
}

uint32_t MMSoundLoader::GetUnpackedSize(int32_t index)
{
    return index >= 0 && index < count_ ? file_->GetUnpackedSize(index) : 0;
}

bool MMSoundLoader::HasAttachedData(int32_t index)
{
    return index >= 0 && index < count_ && file_->HasAttachedData(index);
}

bool MMSoundLoader::AllocateResource(int32_t index)
{
    Layout layout;
    if (!GetLayout(index, layout))
        return false;
    return helper_.AllocateAndLock(index, layout.blockBytes);
}

bool MMSoundLoader::ReadResource(int32_t index)
{
    Layout layout;
    if (!GetLayout(index, layout))
        return false;
    auto* block = static_cast<uint8_t*>(cache_.GetPointer(index));
    if (block == nullptr || cache_.GetSize(index) != layout.blockBytes)
        return false;
    if (layout.counterBytes != 0) {
        const int32_t zero = 0;
        std::memcpy(block, &zero, sizeof zero);
    }
    uint8_t* table = block + layout.counterBytes;
    uint8_t* head = table + layout.tableBytes;
    uint8_t* attached = head + layout.headBytes;
    ALCriticalSectionLock holdFile(fileLock_);
    UURandomAccessStream& s = file_->Stream();
    // One damaged read must not stop the sounds after it.
    if (s.GetError() != 0)
        s.SetError(0);
    // One seek is enough: the three reads follow file order, attached data, table, data, although
    // the block keeps the attached data last.
    s.Seek(file_->GetSubfileOffset(index), UUSeekStart);
    if (layout.attachedBytes > 0)
        s.Read(attached, static_cast<int32_t>(layout.attachedBytes));
    // The stream swaps the sizes of a big-endian file.
    if (layout.blockCount > 0)
        s.ReadShorts(table, layout.blockCount);
    if (layout.headBytes > 0)
        s.Read(head, static_cast<int32_t>(layout.headBytes));
    return s.GetError() == 0;
}

// Success leaves one lock that the caller must give back with Unlock. A failed read gives back the
// lock from AllocateResource and unloads the block, so that a later Lock does not find it half
// filled.
bool MMSoundLoader::LoadAndLock(int32_t index)
{
    if (cache_.Lock(index))
        return true;
    // A loaded block that cannot take another lock is not thrown away.
    if (cache_.IsLocked(index))
        return false;
    cache_.Unload(index);
    if (!AllocateResource(index))
        return false;
    if (!ReadResource(index)) {
        cache_.Unlock(index);
        cache_.Unload(index);
        return false;
    }
    return true;
}

int32_t* MMSoundLoader::CounterOf(int32_t index)
{
    Layout layout;
    if (!GetLayout(index, layout) || layout.counterBytes == 0 || !cache_.IsLoaded(index))
        return nullptr;
    return static_cast<int32_t*>(cache_.GetPointer(index));
}

int32_t MMSoundLoader::GetStreamCounter(int32_t index)
{
    const int32_t* counter = CounterOf(index);
    return counter != nullptr ? *counter : 0;
}

// The lock taken here stays until ReleaseSource. Whether the head holds all the data is fixed for
// each sound, so its counter either counts memory sources up from 0 or goes from 0 to -1 for a
// stream, never both.
MMSoundSource* MMSoundLoader::OpenSource(int32_t index)
{
    Layout layout;
    if (!GetLayout(index, layout) || !LoadAndLock(index))
        return nullptr;
    auto* block = static_cast<uint8_t*>(cache_.GetPointer(index));
    int32_t* counter = layout.counterBytes != 0 ? reinterpret_cast<int32_t*>(block) : nullptr;
    auto* table = reinterpret_cast<const uint16_t*>(block + layout.counterBytes);
    uint8_t* head = block + layout.counterBytes + layout.tableBytes;
    const uint32_t format = file_->GetFormat(index);

    UUBufferedInput* input = nullptr;
    if (layout.HoldsAllData()) {
        if (counter != nullptr)
            ++*counter;
        input = ALMake<UUBufferedInputFromMemory>(head, static_cast<int32_t>(layout.headBytes));
    } else {
        // The counter exists here, since only a streamed sound can have a head shorter than its
        // data. At -1 the head is already the ring of an open stream, and a second stream would
        // overwrite it.
        AFPulseTaskManager* streaming = MMGetStreamingPulseTaskManager();
        if (*counter == -1 || streaming == nullptr) {
            cache_.Unlock(index);
            return nullptr;
        }
        *counter = -1;
        const int32_t ring = static_cast<int32_t>(layout.headBytes);
        input = ALMake<AFBufferedInputFromAsyncFile>(streaming, head, ring, ring / 4 > 0 ? ring / 4 : 1,
                                                     &file_->Stream(), static_cast<int32_t>(layout.dataOffset),
                                                     static_cast<int32_t>(layout.dataBytes), &fileLock_, true);
    }
    UUOwned<UUBufferedInput> owned(input);
    UUInputStream* stream = nullptr;
    switch (file_->GetCompression(index)) {
    case kMMSoundByteCoded:
        stream = ALMake<UUSoundBytesUncompressFromBufferedInput>(std::move(owned), MMSoundChannels(format));
        break;
    case kMMSoundTransformCoded: {
        const int32_t rate = MMSoundRate(format);
        // The rate goes in as an index: 11025 Hz is 0, 22050 Hz is 1 and every other rate is 2.
        stream = ALMake<UUTXC::DecompressFromBufferedInput>(
            std::move(owned), rate == 11025 ? 0 : rate == 22050 ? 1 : 2, (format & kMMSoundStereo) != 0,
            static_cast<int32_t>(file_->GetUnpackedSize(index)), table, layout.blockCount,
            static_cast<int32_t>(layout.dataBytes));
        break;
    }
    // GetLayout let only three kinds through, so this is PCM. Bytes are swapped only for 16-bit
    // samples of a big-endian file; 8-bit samples have no byte order.
    default:
        if ((format & kMMSound16Bit) != 0 && file_->IsBigEndian())
            stream = ALMake<UUSwapWordsFromBufferedInput>(std::move(owned));
        else
            stream = ALMake<UUInputFromBufferedInput>(std::move(owned));
        break;
    }
    // The callback keeps a plain pointer to this loader, so the loader must outlive its sources.
    UUCallback* release = ALMake<UUClassCallback1Parameter<MMSoundLoader, int32_t>>(
        this, &MMSoundLoader::ReleaseSource, index);
    return ALMake<MMLoaderSoundSource>(format, UUOwned<UUInputStream>(stream), release);
}

// Undoes one OpenSource. A positive counter loses one memory source and the block stays for reuse;
// at -1 the block is marked for unloading, so that the next open reads the head from the file
// again. While another lock remains the block is kept, with -1 still refusing new streams.
void MMSoundLoader::ReleaseSource(int32_t index)
{
    bool unload = false;
    if (int32_t* counter = CounterOf(index)) {
        if (*counter > 0)
            --*counter;
        else
            unload = true;
    }
    cache_.Unlock(index);
    // The head of a stream served as its ring and no longer holds the
    // sound's beginning.
    if (unload && !cache_.IsLocked(index))
        cache_.Unload(index);
}

// Prefers the cached block, loading it if needed, and falls back to a direct read when no lock can
// be had. The attached data sits at the end of the block, behind the head, so an open stream that
// uses the head as its ring leaves it intact.
MMAttachedData MMSoundLoader::GetAttachedData(int32_t index)
{
    MMAttachedData data;
    Layout layout;
    if (!HasAttachedData(index) || !GetLayout(index, layout) || layout.attachedBytes == 0)
        return data;
    if (LoadAndLock(index))
        cache_.Unlock(index);
    if (cache_.Lock(index)) {
        const auto* block = static_cast<const uint8_t*>(cache_.GetPointer(index));
        data.Assign(block + layout.blockBytes - layout.attachedBytes, static_cast<int32_t>(layout.attachedBytes));
        cache_.Unlock(index);
        return data;
    }
    // Not in memory: straight from the file.
    auto* bytes = static_cast<uint8_t*>(ALNew(layout.attachedBytes, ALApplicationAllocator.load(), false));
    if (bytes == nullptr)
        return data;
    bool read = false;
    {
        ALCriticalSectionLock holdFile(fileLock_);
        UURandomAccessStream& s = file_->Stream();
        if (s.GetError() != 0)
            s.SetError(0);
        // The attached data opens the subfile, so this reads nothing of the sound itself and can
        // succeed where loading the sound fails.
        read = s.Seek(file_->GetSubfileOffset(index), UUSeekStart) &&
               s.Read(bytes, static_cast<int32_t>(layout.attachedBytes));
    }
    if (read)
        data.Assign(bytes, static_cast<int32_t>(layout.attachedBytes));
    ALDelete(bytes);
    return data;
}

bool MMSoundLoader::Preload(int32_t index)
{
    if (!LoadAndLock(index))
        return false;
    cache_.Unlock(index);
    return true;
}

void MMSoundLoader::Purge(int32_t index)
{
    cache_.Purge(index);
}

// ---------------------------------------------------------------------------
// Opening

MMSoundLoader* MMOpenSoundLoader(const UUDirectory& folder, const char* name)
{
    return MMOpenLoader<MMSoundLoader, MMSoundResourceFile>(folder, name, false);
}

MMSoundLoader* MMOpenSoundLoaderFromMemory(const void* bytes, int32_t size, const char* name)
{
    return MMOpenLoaderFromMemory<MMSoundLoader, MMSoundResourceFile>(bytes, size, name, false);
}

// ---------------------------------------------------------------------------
// References

MMSoundCollection* MMGetSoundCollection(const MMResourceReference& reference)
{
    if (reference.IsEmpty() || reference.GetIndex() < 0)
        return nullptr;
    // The cast gives null for a collection of another kind, and for a null one.
    return dynamic_cast<MMSoundCollection*>(reference.GetCollection());
}

int32_t MMResourceReference::GetSoundDuration() const
{
    MMSoundCollection* collection = MMGetSoundCollection(*this);
    return collection != nullptr ? collection->GetDuration(GetIndex()) : 0;
}

MMSoundSource* MMResourceReference::OpenSoundSource() const
{
    MMSoundCollection* collection = MMGetSoundCollection(*this);
    return collection != nullptr ? collection->OpenSource(GetIndex()) : nullptr;
}

MMAttachedData MMResourceReference::GetAttachedData() const
{
    MMSoundCollection* collection = MMGetSoundCollection(*this);
    return collection != nullptr ? collection->GetAttachedData(GetIndex()) : MMAttachedData();
}
