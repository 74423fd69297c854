#pragma once
// The callbacks an object posts as tasks to itself. A task posted to a group
// runs in a later frame, so an object that goes away first would be called
// after its deletion. Such an object makes each callback bound to itself
// through Make and calls CancelAll when it goes (molecules do so in Detach):
// the tasks already posted leave their groups, and every copy still kept
// elsewhere does nothing when it is posted or run later.
//
// Rule: every class that posts callbacks bound to itself keeps them so.
#include <cstdint>

#include "foundation/uu/UUCallback.h"
#include "foundation/uu/UUVector.h"
#include "mmfw/task/MMTaskCallback.h"

class MMSelfCallbacks {
public:
    MMSelfCallbacks() = default;
    // Cancels what is left (an owner that never called CancelAll).
    ~MMSelfCallbacks() { CancelAll(); }
    MMSelfCallbacks(const MMSelfCallbacks&) = delete;
    MMSelfCallbacks& operator=(const MMSelfCallbacks&) = delete;

    // A task of group that calls callback until CancelAll.
    MMTaskCallback Make(MMTaskGroup* group, UUCallbackRef callback);
    // Removes the posted tasks of every callback made here and disarms them.
    void CancelAll();
    int32_t GetCount() const { return made_.GetCount(); }

private:
    struct Made {
        MMTaskGroup* group;
        UUCallbackRef guard;
    };
    UUVector<Made> made_;
};
