/*
 * Puts a 16-byte header naming the allocator in front of each ALNew block, and builds sized blocks
 * and counted arrays on top of that with a second 16-byte prefix. Allocation and release pass
 * through AllocationGuard, which enters one shared critical section only while the lock state is
 * Locking. Static initialisers switch the state to Locking and exit handlers switch it to
 * Finished, so code running before or after that span goes without the section.
 */
#include "foundation/al/ALAllocator.h"

#include <cstdlib>

#include "foundation/al/ALInitOrder.h"
#include "foundation/al/win/ALCriticalSection.h"
#include "platform/OSProcess.h"

std::atomic<ALAllocator*> ALApplicationAllocator{nullptr};
ALAllocator* ALDefaultAllocator = nullptr;
void (*ALOutOfMemoryHandler)() = nullptr;

namespace {

constexpr std::size_t kHeaderSize = 16;
// The header must hold the allocator pointer and also be a multiple of the strictest alignment, or
// the data behind it would lose the heap's alignment.
static_assert(kHeaderSize >= sizeof(ALAllocator*) && kHeaderSize % alignof(std::max_align_t) == 0);

std::atomic<int32_t> gLockState{ALAllocationLockNotStarted};
// The critical section lives from its static initialiser to its exit handler.
alignas(ALCriticalSection) unsigned char gSectionStorage[sizeof(ALCriticalSection)];
ALCriticalSection* gSection = nullptr;
ALAllocationSite gSite{nullptr, nullptr, 0};

// Reached only by guards that saw the Locking state, which is set after gSection has been
// constructed.
ALCriticalSection& Section()
{
    return *gSection;
}

// Every allocation and release runs inside one of these.
class AllocationGuard {
public:
    explicit AllocationGuard(bool endsLocking) : endsLocking_(endsLocking)
    {
        // The state is read once and remembered in takesLock_, so the destructor leaves the
        // section exactly when the constructor entered it, even if the state changes in between.
        // It is read before Locking is stored below, so the guard that turns locking on does not
        // hold the section itself.
        int32_t state = gLockState.load(std::memory_order_acquire);
        takesLock_ = state == ALAllocationLockLocking;
        if (state == ALAllocationLockNotStarted) {
            gSite = ALAllocationSite{"at", "no_memtools_debug_info", -1};
            gLockState.compare_exchange_strong(state, ALAllocationLockStarted, std::memory_order_acq_rel);
        }
        if (endsLocking_)
            gLockState.store(ALAllocationLockLocking, std::memory_order_release);
        if (takesLock_)
            Section().Enter();
    }
    ~AllocationGuard()
    {
        if (takesLock_)
            Section().Leave();
        if (endsLocking_)
            gLockState.store(ALAllocationLockFinished, std::memory_order_release);
    }
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

private:
    bool takesLock_ = false;
    bool endsLocking_;
};

alignas(AllocationGuard) unsigned char gLockingGuardStorage[sizeof(AllocationGuard)];
AllocationGuard* gLockingGuard = nullptr;
bool gSectionDeleted = false;

void DeleteSection()
{
    // The flag keeps the destructor from running twice on the same storage.
    if (gSectionDeleted)
        return;
    gSectionDeleted = true;
    gSection->~ALCriticalSection();
}

void EndLocking()
{
    if (gLockingGuard != nullptr) {
        gLockingGuard->~AllocationGuard();
        gLockingGuard = nullptr;
    }
}

[[gnu::constructor(AL_INIT_PRIORITY_ALLOCATION_LOCK)]] void InitializeAllocationLock()
{
    gSection = new (gSectionStorage) ALCriticalSection();
    std::atexit(DeleteSection);
}

// Runs after InitializeAllocationLock because of its higher priority number, so the section exists
// before any guard can enter it. Exit handlers run in reverse order of registration: EndLocking,
// registered later, sets Finished before DeleteSection destroys the section.
[[gnu::constructor(AL_INIT_PRIORITY_ALLOCATION_START)]] void StartLocking()
{
    gLockingGuard = new (gLockingGuardStorage) AllocationGuard(true);
    std::atexit(EndLocking);
}

} // namespace

ALAllocationLockState ALGetAllocationLockState()
{
    return static_cast<ALAllocationLockState>(gLockState.load(std::memory_order_acquire));
}

ALAllocator::ALAllocator()
{
    AllocationGuard guard(false);
}

ALAllocator::~ALAllocator()
{
    AllocationGuard guard(false);
}

void* ALAllocator::Allocate(std::size_t size, const ALAllocationSite&)
{
    AllocationGuard guard(false);
    return std::malloc(size);
}

void ALAllocator::Free(void* block, ALAllocationSite)
{
    AllocationGuard guard(false);
    std::free(block);
}

void ALOutOfMemory()
{
    if (ALOutOfMemoryHandler != nullptr)
        ALOutOfMemoryHandler();
    OSExitProcess(-1);
}

void* ALNew(std::size_t size, ALAllocator* allocator, bool mustSucceed)
{
    // The guard's scope ends before the failure test, so ALOutOfMemory and its handler run without
    // this guard. ALAllocator::Allocate takes a guard of its own inside this one, so the section
    // has to allow re-entry by the same thread.
    void* header = nullptr;
    {
        AllocationGuard guard(false);
        // Keeps the sum from wrapping round to a tiny block; a size that is too large takes the
        // ordinary failure path. A request for 40 bytes takes 56 and returns the address 16 bytes
        // in.
        if (size <= SIZE_MAX - kHeaderSize) {
            const std::size_t total = size + kHeaderSize;
            header = allocator != nullptr ? allocator->Allocate(total, gSite) : std::malloc(total);
        }
    }
    if (header == nullptr) {
        if (mustSucceed)
            ALOutOfMemory();
        return nullptr;
    }
    *static_cast<ALAllocator**>(header) = allocator;
    return static_cast<unsigned char*>(header) + kHeaderSize;
}

void ALDelete(void* block)
{
    if (block == nullptr)
        return;
    AllocationGuard guard(false);
    // The block must be the exact pointer ALNew returned, since the allocator is read from the 16
    // bytes before it.
    void* header = static_cast<unsigned char*>(block) - kHeaderSize;
    ALAllocator* allocator = *static_cast<ALAllocator**>(header);
    if (allocator != nullptr)
        allocator->Free(header, gSite);
    else
        std::free(header);
}

ALAllocator* ALGetBlockAllocator(const void* block)
{
    return *reinterpret_cast<ALAllocator* const*>(static_cast<const unsigned char*>(block) - kHeaderSize);
}

namespace {
// The size word of a sized block; 16 bytes keep the data aligned.
constexpr std::size_t kSizeWord = 16;
}

// Two prefixes precede the data: for 100 bytes ALNew is asked for 116 and the heap for 132, and
// the result lies 32 bytes into the heap block. Release it with ALFreeSizedBlock, as ALDelete
// would take the size word for an allocator pointer.
void* ALAllocateSizedBlock(std::size_t bytes, ALAllocator* allocator, bool mustSucceed)
{
    if (bytes > SIZE_MAX - kHeaderSize - kSizeWord) {
        if (mustSucceed)
            ALOutOfMemory();
        return nullptr;
    }
    auto* raw = static_cast<unsigned char*>(ALNew(bytes + kSizeWord, allocator, mustSucceed));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = bytes;
    return raw + kSizeWord;
}

std::size_t ALGetSizedBlockSize(const void* block)
{
    return *reinterpret_cast<const std::size_t*>(static_cast<const unsigned char*>(block) - kSizeWord);
}

void ALFreeSizedBlock(void* block)
{
    if (block != nullptr)
        ALDelete(static_cast<unsigned char*>(block) - kSizeWord);
}

void* UUAllocateCountedArray(int32_t n, ALAllocator* allocator, bool mustSucceed)
{
    // A negative count is treated as a failed allocation, while 0 gives a real block with no
    // elements. For n = 5, ALNew is asked for 4 * 5 + 16 = 36 bytes.
    if (n < 0) {
        if (mustSucceed)
            ALOutOfMemory();
        return nullptr;
    }
    // The count word is padded to 16 bytes so the elements stay aligned.
    auto* raw = static_cast<unsigned char*>(ALNew(4u * static_cast<std::size_t>(n) + 16u, allocator, mustSucceed));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<int32_t*>(raw) = n;
    return raw + 16;
}

int32_t UUGetCountedArrayCount(const void* array)
{
    return *reinterpret_cast<const int32_t*>(static_cast<const unsigned char*>(array) - 16);
}

void UUFreeCountedArray(void* array)
{
    if (array != nullptr)
        ALDelete(static_cast<unsigned char*>(array) - 16);
}
