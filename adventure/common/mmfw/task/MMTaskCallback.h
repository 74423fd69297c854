#pragma once
// A callback bound to the task group that runs it: what users keep in order
// to post an immediate task later. Copies share the callback object.
#include <utility>

#include "foundation/uu/UUCallback.h"
#include "mmfw/task/MMTaskManager.h"

class MMTaskCallback {
public:
    MMTaskCallback() = default;
    // Takes a new callback object, which gets a count of its own.
    MMTaskCallback(MMTaskGroup* group, UUCallback* callback) : group_(group), callback_(callback) {}
    // Shares a counted callback.
    MMTaskCallback(MMTaskGroup* group, UUCallbackRef callback) : group_(group), callback_(std::move(callback)) {}

    // Schedules the callback as an immediate task of the group; nothing
    // without a group or a callback.
    void Post() const
    {
        if (group_ != nullptr && callback_)
            group_->ScheduleImmediate(callback_);
    }

    MMTaskGroup* GetTaskGroup() const { return group_; }
    const UUCallbackRef& GetCallback() const { return callback_; }
    bool IsEmpty() const { return group_ == nullptr || !callback_; }

private:
    MMTaskGroup* group_ = nullptr;
    UUCallbackRef callback_;
};
