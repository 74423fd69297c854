#pragma once
// Callbacks: a target and up to two stored arguments, called later with no
// arguments. Always held through UURefCount<UUCallback>.
#include <type_traits>
#include <utility>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UURefCount.h"

class UUCallback : public ALObject {
public:
    virtual ~UUCallback() = default;
    virtual void Call() = 0;
};

using UUCallbackRef = UURefCount<UUCallback>;

template <class T, class R = void>
class UUClassCallback : public UUCallback {
public:
    using Method = R (T::*)();
    UUClassCallback(T* object, Method method) : object_(object), method_(method) {}
    void Call() override { (object_->*method_)(); }

private:
    T* object_;
    Method method_;
};

template <class T, class P, class R = void>
class UUClassCallback1Parameter : public UUCallback {
public:
    using Method = R (T::*)(P);
    UUClassCallback1Parameter(T* object, Method method, P value)
        : object_(object), method_(method), value_(std::move(value))
    {
    }
    void Call() override { (object_->*method_)(value_); }

private:
    T* object_;
    Method method_;
    // A member taking a reference still gets a value of the callback's own:
    // the caller's object may be gone (or changed) by the time of the call.
    std::remove_cvref_t<P> value_;
};

// The member takes the first value and a reference to the second, so changes
// it makes to the second stay in the callback for the next call.
template <class T, class P1, class P2, class R = void>
class UUClassCallback2Parameters : public UUCallback {
public:
    using Method = R (T::*)(P1, P2&);
    UUClassCallback2Parameters(T* object, Method method, P1 first, P2 second)
        : object_(object), method_(method), first_(std::move(first)), second_(std::move(second))
    {
    }
    void Call() override { (object_->*method_)(first_, second_); }

private:
    T* object_;
    Method method_;
    std::remove_cvref_t<P1> first_;
    P2 second_;
};

template <class F = void (*)()>
class UUFunctionCallback : public UUCallback {
public:
    explicit UUFunctionCallback(F function) : function_(function) {}
    void Call() override { function_(); }

private:
    F function_;
};

// Makers: a new callback, handed at once to a counted handle.
template <class T, class R>
UUCallbackRef UUMakeCallback(T* object, R (T::*method)())
{
    return UUCallbackRef(ALMake<UUClassCallback<T, R>>(object, method));
}

template <class T, class P, class R, class V>
UUCallbackRef UUMakeCallback(T* object, R (T::*method)(P), V&& value)
{
    return UUCallbackRef(ALMake<UUClassCallback1Parameter<T, P, R>>(object, method, P(std::forward<V>(value))));
}

template <class T, class P1, class P2, class R, class V1, class V2>
UUCallbackRef UUMakeCallback(T* object, R (T::*method)(P1, P2&), V1&& first, V2&& second)
{
    return UUCallbackRef(ALMake<UUClassCallback2Parameters<T, P1, P2, R>>(
        object, method, P1(std::forward<V1>(first)), P2(std::forward<V2>(second))));
}

inline UUCallbackRef UUMakeFunctionCallback(void (*function)())
{
    return UUCallbackRef(ALMake<UUFunctionCallback<>>(function));
}
