#pragma once
// The allocator, the allocating new and the allocation lock.
//
// Every block obtained from ALNew carries a header that names the allocator
// that made it, so ALDelete can free any block without knowing its origin.
// The header is 16 bytes, which keeps blocks 16-byte aligned; its first
// pointer-sized word holds the allocator (null for the C heap).
//
// Classes take part by deriving from ALObject, whose class-scoped operators
// give `new (allocator, mustSucceed) T(...)` and a `delete` that reads the
// header back. The global operator new is left alone.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

struct ALAllocationSite {
    const char* where;
    const char* what;
    int32_t line;
};

class ALAllocator {
public:
    ALAllocator();
    virtual ~ALAllocator();
    ALAllocator(const ALAllocator&) = delete;
    ALAllocator& operator=(const ALAllocator&) = delete;

    // A block of size bytes from the C heap, under the allocation lock.
    virtual void* Allocate(std::size_t size, const ALAllocationSite& site);
    // Returns a block to the C heap, under the allocation lock.
    virtual void Free(void* block, ALAllocationSite site);
};

// States of the allocation lock.
enum ALAllocationLockState : int32_t {
    ALAllocationLockNotStarted = 0,
    ALAllocationLockStarted = 1,
    ALAllocationLockLocking = 2,
    ALAllocationLockFinished = 3,
};

// The current state of the allocation lock.
ALAllocationLockState ALGetAllocationLockState();

// The allocator of the application; null before the application exists and
// after it is destroyed.
extern std::atomic<ALAllocator*> ALApplicationAllocator;
// The allocator of the plain one-argument new of ALObject; never set.
extern ALAllocator* ALDefaultAllocator;
// Called before the process ends on a failed must-succeed allocation.
extern void (*ALOutOfMemoryHandler)();

// Calls ALOutOfMemoryHandler when set, then ends the process with exit code -1.
[[noreturn]] void ALOutOfMemory();

// The allocating new: size bytes from the allocator (or the C heap when it is
// null). On failure: ends the process when mustSucceed, else returns null.
void* ALNew(std::size_t size, ALAllocator* allocator, bool mustSucceed);
// Frees a block made by ALNew; null does nothing.
void ALDelete(void* block);
// The allocator recorded in a block made by ALNew.
ALAllocator* ALGetBlockAllocator(const void* block);

// A sized block: a word holding the byte size, then the bytes.
void* ALAllocateSizedBlock(std::size_t bytes, ALAllocator* allocator, bool mustSucceed);
std::size_t ALGetSizedBlockSize(const void* block);
void ALFreeSizedBlock(void* block);

// n elements of 4 bytes behind a word holding n; returns element 0 (null when
// the allocation failed without must-succeed).
void* UUAllocateCountedArray(int32_t n, ALAllocator* allocator, bool mustSucceed);
int32_t UUGetCountedArrayCount(const void* array);
void UUFreeCountedArray(void* array);

// Base of the classes that are allocated through ALNew.
class ALObject {
public:
    static void* operator new(std::size_t size, ALAllocator* allocator, bool mustSucceed) noexcept
    {
        return ALNew(size, allocator, mustSucceed);
    }
    // Plain new: the default allocator, not must-succeed (null on failure).
    static void* operator new(std::size_t size) noexcept { return ALNew(size, ALDefaultAllocator, false); }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* block) noexcept { ALDelete(block); }
    static void operator delete(void* block, ALAllocator*, bool) noexcept { ALDelete(block); }
    static void operator delete(void*, void*) noexcept {}

    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;
};

// Makes a T with the application's allocator, must-succeed.
template <class T, class... Args>
T* ALMake(Args&&... args)
{
    return new (ALApplicationAllocator.load(std::memory_order_relaxed), true) T(std::forward<Args>(args)...);
}
