#pragma once
// Growable array. Storage is a sized block from the application's allocator
// (must-succeed); growth goes to max(requested, twice the capacity) and the
// storage never shrinks.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUStream.h"

template <class T>
class UUVector {
public:
    using Iterator = T*;
    using ConstIterator = const T*;

    UUVector() = default;
    UUVector(const UUVector& other)
        requires std::is_copy_constructible_v<T>
    {
        Reserve(other.count_);
        for (int32_t i = 0; i < other.count_; ++i)
            new (&data_[i]) T(other.data_[i]);
        count_ = other.count_;
    }
    UUVector(UUVector&& other) noexcept { Swap(other); }
    ~UUVector()
    {
        Clear();
        ALFreeSizedBlock(data_);
    }

    UUVector& operator=(const UUVector& other)
        requires std::is_copy_constructible_v<T>
    {
        if (this != &other) {
            UUVector copy(other);
            Swap(copy);
        }
        return *this;
    }
    UUVector& operator=(UUVector&& other) noexcept
    {
        if (this != &other) {
            UUVector moved(std::move(other));
            Swap(moved);
        }
        return *this;
    }

    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }

    T* Begin() { return data_; }
    T* End() { return data_ + count_; }
    const T* Begin() const { return data_; }
    const T* End() const { return data_ + count_; }
    T* begin() { return Begin(); }
    T* end() { return End(); }
    const T* begin() const { return Begin(); }
    const T* end() const { return End(); }

    T& operator[](int32_t i) { return data_[i]; }
    const T& operator[](int32_t i) const { return data_[i]; }
    T& Front() { return data_[0]; }
    T& Back() { return data_[count_ - 1]; }
    const T& Back() const { return data_[count_ - 1]; }

    void Reserve(int32_t n)
    {
        if (capacity_ < n)
            Reallocate(n > 2 * capacity_ ? n : 2 * capacity_, count_, 0);
    }

    // Inserts n copies of value before index (index == count appends). The
    // value may be an element of this vector.
    void Insert(int32_t index, int32_t n, const T& value)
        requires std::is_copy_constructible_v<T>
    {
        if (n <= 0)
            return;
        T copy(value);
        OpenGap(index, n);
        for (int32_t i = 0; i < n; ++i)
            new (&data_[index + i]) T(copy);
        count_ += n;
    }
    void Insert(int32_t index, T&& value)
    {
        T moved(std::move(value));
        OpenGap(index, 1);
        new (&data_[index]) T(std::move(moved));
        count_ += 1;
    }
    void Insert(int32_t index, const T& value)
        requires std::is_copy_constructible_v<T>
    {
        Insert(index, 1, value);
    }
    void PushBack(const T& value)
        requires std::is_copy_constructible_v<T>
    {
        Insert(count_, 1, value);
    }
    void PushBack(T&& value) { Insert(count_, std::move(value)); }
    void PopBack() { Erase(End() - 1, End()); }

    // Erases [first, last); later elements move down.
    T* Erase(T* first, T* last)
    {
        if (first == last)
            return first;
        T* out = first;
        for (T* in = last; in != End(); ++in, ++out)
            *out = std::move(*in);
        for (T* p = out; p != End(); ++p)
            p->~T();
        count_ = static_cast<int32_t>(out - data_);
        return first;
    }
    T* Erase(T* position) { return Erase(position, position + 1); }
    void EraseAt(int32_t index, int32_t n = 1) { Erase(data_ + index, data_ + index + n); }
    void Clear() { Erase(Begin(), End()); }

    // Sets the count to n, value-initialising new elements. A negative n is
    // refused (nothing changes).
    void Resize(int32_t n)
    {
        if (n < 0)
            return;
        if (n < count_) {
            Erase(data_ + n, End());
            return;
        }
        Reserve(n);
        for (int32_t i = count_; i < n; ++i)
            new (&data_[i]) T();
        count_ = n;
    }

    void Swap(UUVector& other) noexcept
    {
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
        std::swap(data_, other.data_);
    }

    // The first element equal to value, else End().
    template <class V>
    T* Find(const V& value)
    {
        for (T* p = Begin(); p != End(); ++p)
            if (*p == value)
                return p;
        return End();
    }
    template <class V>
    const T* Find(const V& value) const
    {
        return const_cast<UUVector*>(this)->Find(value);
    }
    template <class V>
    bool Contains(const V& value) const
    {
        return Find(value) != End();
    }

    // Byte vectors in stored data: a 32-bit count, then the bytes.
    bool WriteTo(UUWriter& writer) const
        requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        const int32_t count = count_;
        return writer.WriteLong(count) && writer.Write(data_, count_);
    }
    // Reads the stored form. A count that is negative or larger than what
    // the reader has left fails (error 38) before anything is allocated; on
    // failure the vector is unchanged.
    bool ReadFrom(UUReader& reader)
        requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        int32_t count = 0;
        if (!reader.ReadLong(count) || !reader.CheckRemaining(count))
            return false;
        UUVector fresh;
        // Grow with the data actually read, for readers that cannot tell
        // how much is left.
        constexpr int32_t kChunk = 4096;
        for (int32_t done = 0; done < count;) {
            const int32_t chunk = count - done < kChunk ? count - done : kChunk;
            fresh.Resize(done + chunk);
            if (!reader.Read(fresh.data_ + done, chunk))
                return false;
            done += chunk;
        }
        Swap(fresh);
        return true;
    }

private:
    // Makes room for n elements at index, reallocating when needed.
    void OpenGap(int32_t index, int32_t n)
    {
        const int32_t needed = count_ + n;
        if (needed > capacity_) {
            Reallocate(needed > 2 * capacity_ ? needed : 2 * capacity_, index, n);
            return;
        }
        for (int32_t i = count_ - 1; i >= index; --i) {
            new (&data_[i + n]) T(std::move(data_[i]));
            data_[i].~T();
        }
    }

    // New storage of capacity elements; elements [0, split) keep their places
    // and [split, count) move up by gap.
    void Reallocate(int32_t capacity, int32_t split, int32_t gap)
    {
        T* fresh = static_cast<T*>(
            ALAllocateSizedBlock(sizeof(T) * static_cast<std::size_t>(capacity), ALApplicationAllocator.load(), true));
        for (int32_t i = 0; i < count_; ++i) {
            new (&fresh[i < split ? i : i + gap]) T(std::move(data_[i]));
            data_[i].~T();
        }
        ALFreeSizedBlock(data_);
        data_ = fresh;
        capacity_ = capacity;
    }

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    T* data_ = nullptr;
};
