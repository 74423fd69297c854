#pragma once
// Movable memory blocks for cached resource data. A block is named by a
// handle; its address is only to be used while the block is locked. Blocks
// are never moved here, but users keep to the lock discipline so that the
// cache can free any block that nobody has locked.
#include <cstddef>
#include <cstdint>

// 0 is no block.
using MMMemoryHandle = uintptr_t;

// A block of bytes (0 allowed), or 0 when memory is short. Never ends the
// process: the sizes come from files.
MMMemoryHandle MMAllocateMemoryHandle(std::size_t bytes);
// Frees a block; 0 does nothing. Freeing a locked block is allowed (the
// address becomes invalid).
void MMFreeMemoryHandle(MMMemoryHandle handle);
// Adds a lock and returns the block's address; null for 0.
void* MMLockMemoryHandle(MMMemoryHandle handle);
// Removes a lock; false when the block was not locked.
bool MMUnlockMemoryHandle(MMMemoryHandle handle);
// The byte size asked for at allocation; 0 for 0.
std::size_t MMGetMemoryHandleSize(MMMemoryHandle handle);
// The number of outstanding locks; 0 for 0.
int32_t MMGetMemoryHandleLockCount(MMMemoryHandle handle);
