#include "mmfw/task/MMSelfCallbacks.h"

#include <utility>

#include "mmfw/task/MMTaskManager.h"

namespace {

// Calls the callback it guards until it is disarmed.
class GuardedCallback : public UUCallback {
public:
    explicit GuardedCallback(UUCallbackRef callback) : callback_(std::move(callback)) {}
    void Call() override
    {
        // Kept for the call: it may disarm this guard on its way.
        const UUCallbackRef callback = callback_;
        if (callback)
            callback->Call();
    }
    void Disarm() { callback_ = UUCallbackRef(); }

private:
    UUCallbackRef callback_;
};

} // namespace

MMTaskCallback MMSelfCallbacks::Make(MMTaskGroup* group, UUCallbackRef callback)
{
    UUCallbackRef guard(ALMake<GuardedCallback>(std::move(callback)));
    made_.PushBack(Made{group, guard});
    return MMTaskCallback(group, guard);
}

void MMSelfCallbacks::CancelAll()
{
    for (Made& made : made_) {
        if (made.group != nullptr)
            made.group->CancelTask(made.guard.Get());
        static_cast<GuardedCallback*>(made.guard.Get())->Disarm();
    }
    made_.Clear();
}
