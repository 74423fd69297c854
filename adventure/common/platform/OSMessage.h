#pragma once
// A message of a thread's message queue.
#include <cstdint>

// A window of the window layer; the queue only carries the handle. Null for a
// message to a thread rather than to one of its windows.
struct OSWindowRecord;
using OSWindowHandle = OSWindowRecord*;

struct OSPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const OSPoint&) const = default;
};

struct OSMessage {
    OSWindowHandle window = nullptr;
    uint32_t id = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    // Platform clock reading (OSClockNow) when the message was made.
    uint32_t time = 0;
    // Pointer position when the message was made, in screen coordinates.
    OSPoint point;
};
