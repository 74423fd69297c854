#pragma once
// Shared, reference-counted handle. Counts live in pooled count cells; the
// count is atomic and the pool locked, so handles to one object may be copied
// and released on several threads.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/uu/UUDelete.h"

using UUCountCell = std::atomic<int32_t>;

// A cell from the pool (its value is for the caller to set).
UUCountCell* UUAllocateCountCell();
// Returns a cell; when none is in use any more, every pool block is freed.
void UUFreeCountCell(UUCountCell* cell);
// Pool figures: blocks held and cells in use.
int32_t UUCountCellPoolBlocks();
int32_t UUCountCellsInUse();
// Cells per pool block.
inline constexpr int32_t kUUCountCellsPerBlock = 255;

template <class T>
class UURefCount {
public:
    UURefCount() = default;
    explicit UURefCount(T* p) { Reset(p); }
    UURefCount(const UURefCount& other) { CopyFrom(other.count_, other.object_); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    UURefCount(const UURefCount<U>& other)
    {
        CopyFrom(other.count_, other.object_);
    }
    UURefCount(UURefCount&& other) noexcept : count_(other.count_), object_(other.object_)
    {
        other.count_ = nullptr;
        other.object_ = nullptr;
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    UURefCount(UURefCount<U>&& other) noexcept : count_(other.count_), object_(other.object_)
    {
        other.count_ = nullptr;
        other.object_ = nullptr;
    }
    ~UURefCount() { Clear(); }

    // Copy and swap: the temporary releases the old reference.
    UURefCount& operator=(const UURefCount& other)
    {
        UURefCount copy(other);
        Swap(copy);
        return *this;
    }
    UURefCount& operator=(UURefCount&& other) noexcept
    {
        UURefCount moved(std::move(other));
        Swap(moved);
        return *this;
    }

    // Releases the current reference, then holds p with a count of 1 (null
    // leaves the handle empty).
    void Reset(T* p = nullptr)
    {
        Clear();
        if (p != nullptr) {
            UUCountCell* cell = UUAllocateCountCell();
            cell->store(1, std::memory_order_relaxed);
            count_ = cell;
            object_ = p;
        }
    }
    // Drops this handle's reference; the last one deletes the object.
    void Clear()
    {
        UUCountCell* cell = count_;
        T* object = object_;
        count_ = nullptr;
        object_ = nullptr;
        if (cell != nullptr && cell->fetch_sub(1, std::memory_order_acq_rel) == 1) {
            UUFreeCountCell(cell);
            UUDelete(object);
        }
    }
    // Gives up the object without looking at the count; for a holder that
    // knows it has the sole reference.
    T* Detach()
    {
        T* object = object_;
        if (count_ != nullptr)
            UUFreeCountCell(count_);
        count_ = nullptr;
        object_ = nullptr;
        return object;
    }
    void Swap(UURefCount& other) noexcept
    {
        std::swap(count_, other.count_);
        std::swap(object_, other.object_);
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool IsEmpty() const { return object_ == nullptr; }
    // Number of handles sharing the object (0 when empty).
    int32_t GetCount() const { return count_ != nullptr ? count_->load(std::memory_order_acquire) : 0; }
    bool operator==(const UURefCount& other) const { return object_ == other.object_; }

private:
    template <class U>
    friend class UURefCount;

    void CopyFrom(UUCountCell* cell, T* object)
    {
        if (cell != nullptr) {
            cell->fetch_add(1, std::memory_order_relaxed);
            count_ = cell;
            object_ = object;
        }
    }

    UUCountCell* count_ = nullptr;
    T* object_ = nullptr;
};
