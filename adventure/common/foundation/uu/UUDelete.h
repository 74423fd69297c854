#pragma once
// Null-safe destroy functions.
#include <type_traits>

// Deletes through the object's (virtual) deleting destructor; null does nothing.
template <class T>
void UUDelete(T* p)
{
    if (p != nullptr)
        delete p;
}

// True for types whose objects must be detached before they are deleted.
template <class T>
struct UUHasDetach : std::bool_constant<requires(T* t) { t->Detach(); }> {};

// Detach (give up focus, stop running, release contexts), then delete.
template <class T>
void UUDestroyObject(T* p)
{
    if (p == nullptr)
        return;
    if constexpr (UUHasDetach<T>::value)
        p->Detach();
    delete p;
}

// The destroy function that owners of T use.
template <class T>
void UUDestroy(T* p)
{
    if constexpr (UUHasDetach<T>::value)
        UUDestroyObject(p);
    else
        UUDelete(p);
}
