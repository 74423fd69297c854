#pragma once
// What the window layer's tests share: a recording window procedure, a child
// window on a thread of its own, and a fixture with a visible frame window
// on the headless backend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/OSClock.h"
#include "platform/OSWindow.h"
#include "support/platform/HeadlessHarness.h"

namespace windowlayertest {

// What the test procedure saw.
struct Seen {
    OSWindowHandle window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    OSThreadId thread;
};

inline std::mutex gSeenLock;
inline std::condition_variable gSeenChanged;
inline std::vector<Seen> gSeen;

inline int64_t RecordingProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    {
        std::lock_guard<std::mutex> lock(gSeenLock);
        gSeen.push_back({window, message, wparam, lparam, OSGetCurrentThreadId()});
    }
    gSeenChanged.notify_all();
    if (message == 0x9001) // a send answered with a known value
        return 4242;
    return OSDefWindowProc(window, message, wparam, lparam);
}

inline std::vector<Seen> SeenFor(OSWindowHandle window, uint32_t message)
{
    std::lock_guard<std::mutex> lock(gSeenLock);
    std::vector<Seen> out;
    for (const Seen& s : gSeen)
        if (s.window == window && s.message == message)
            out.push_back(s);
    return out;
}

// Waits (bounded) until the window's procedure has seen the message count
// times on its own thread.
inline bool WaitSeen(OSWindowHandle window, uint32_t message, size_t count = 1)
{
    std::unique_lock<std::mutex> lock(gSeenLock);
    return gSeenChanged.wait_for(lock, std::chrono::seconds(10), [&] {
        size_t n = 0;
        for (const Seen& s : gSeen)
            if (s.window == window && s.message == message)
                ++n;
        return n >= count;
    });
}

constexpr const char* kClass = "TestRecordingClass";
constexpr const char* kDoubleClickClass = "TestDoubleClickClass";

// A child window owned by a thread of its own, which runs a message loop.
class ChildThread {
public:
    ChildThread(OSWindowHandle parent, OSRect rect, const char* className = kClass)
    {
        thread_ = std::thread([this, parent, rect, className] {
            child_ = OSCreateWindow(className, OS_WS_CHILD | OS_WS_VISIBLE, 0, rect, parent, nullptr);
            id_ = OSGetCurrentThreadId();
            {
                std::lock_guard<std::mutex> lock(lock_);
                ready_ = true;
            }
            cv_.notify_all();
            OSMessage m;
            while (OSGetWindowMessage(m))
                OSDispatchMessage(m);
            OSDestroyWindow(child_);
        });
        std::unique_lock<std::mutex> lock(lock_);
        cv_.wait(lock, [this] { return ready_; });
    }
    ~ChildThread()
    {
        OSPostThreadMessage(id_, OSMessageQuit, 0);
        thread_.join();
    }
    OSWindowHandle Child() const { return child_; }
    OSThreadId Id() const { return id_; }

private:
    std::thread thread_;
    std::atomic<OSWindowHandle> child_{nullptr};
    std::atomic<OSThreadId> id_{0};
    std::mutex lock_;
    std::condition_variable cv_;
    bool ready_ = false;
};

// A visible 640 x 480 frame window of the recording class.
class WindowLayer : public testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(gSeenLock);
            gSeen.clear();
        }
        OSWindowClassInfo info;
        info.name = kClass;
        info.windowProc = &RecordingProc;
        OSRegisterWindowClass(info);
        info.name = kDoubleClickClass;
        info.style = OS_CS_DBLCLKS;
        OSRegisterWindowClass(info);
        frame = OSCreateWindow(kClass, OS_WS_POPUP | OS_WS_VISIBLE, 0, OSRect{0, 0, 640, 480}, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (OSIsWindow(frame))
            OSDestroyWindow(frame);
        harness.PumpMessages();
        OSSetClockSource(nullptr);
    }

    HeadlessHarness harness;
    OSWindowHandle frame = nullptr;
};

} // namespace windowlayertest
