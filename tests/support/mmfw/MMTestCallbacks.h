/*
 * Wraps a std::function in a counted callback object, so a test can pass a lambda where a
 * UUCallbackRef is wanted and can observe when the object is destroyed.
 */
#pragma once
// Callbacks for tests: any function, called through a counted handle.
#include <functional>
#include <utility>

#include "foundation/uu/UUCallback.h"

class MMTestFunctionCallback : public UUCallback {
public:
    explicit MMTestFunctionCallback(std::function<void()> function, bool* destroyed = nullptr)
        : function_(std::move(function)), destroyed_(destroyed)
    {
    }
    ~MMTestFunctionCallback() override
    {
        // The flag must outlive the callback and start out false, because nothing here resets it.
        if (destroyed_ != nullptr)
            *destroyed_ = true;
    }
    void Call() override { function_(); }

private:
    std::function<void()> function_;
    bool* destroyed_;
};

inline UUCallbackRef MMTestCallback(std::function<void()> function, bool* destroyed = nullptr)
{
    return UUCallbackRef(ALMake<MMTestFunctionCallback>(std::move(function), destroyed));
}
