#pragma once
// Sole owner of an object, with transfer of ownership.
#include <type_traits>
#include <utility>

#include "foundation/uu/UUDelete.h"

template <class T>
class UUOwned {
public:
    UUOwned() = default;
    explicit UUOwned(T* p) : object_(p) {}
    // Transfer: takes over the source's object and clears the source.
    UUOwned(UUOwned&& other) noexcept : object_(other.Release()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    UUOwned(UUOwned<U>&& other) noexcept : object_(other.Release())
    {
    }
    UUOwned(const UUOwned&) = delete;
    UUOwned& operator=(const UUOwned&) = delete;
    UUOwned& operator=(UUOwned&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~UUOwned() { Reset(); }

    T* Get() const { return object_; }
    // Gives up the object without destroying it.
    T* Release()
    {
        T* p = object_;
        object_ = nullptr;
        return p;
    }
    // Destroys the held object (detach first for types that have it) and
    // holds p instead.
    void Reset(T* p = nullptr)
    {
        T* old = object_;
        object_ = p;
        UUDestroy(old);
    }
    // Detach, then delete; null does nothing.
    static void DestroyObject(T* p) { UUDestroyObject(p); }

    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const UUOwned& other) const { return object_ == other.object_; }

private:
    T* object_ = nullptr;
};
