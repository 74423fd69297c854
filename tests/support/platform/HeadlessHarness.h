#pragma once
// A headless window system for tests: installs the headless backend on the
// calling thread (which becomes the main thread) and removes it again, and
// runs the calling thread's messages.
#include <cstdint>

#include "platform/OSWindow.h"
#include "platform/headless/OSHeadlessBackend.h"

class HeadlessHarness {
public:
    HeadlessHarness();
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    OSHeadlessBackend& Backend() { return *backend_; }

    // Dispatches every message the calling thread has now (timers and paint
    // included); returns how many. A quit message stops it and is counted.
    int32_t PumpMessages();

private:
    OSHeadlessBackend* backend_ = nullptr;
};
