#pragma once
// The window layer's state and the helpers its files share (OSWindow.cpp and
// the OSWindow*.cpp files beside it); not for use outside the layer.
//
// One lock guards all of the state. No window procedure is ever called while
// it is held: a procedure may do anything, including destroy its own window,
// so a call that runs one copies what it needs under the lock, lets go, then
// calls.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/OSWindow.h"

namespace windowlayer {

struct Timer {
    uint64_t window;
    uint64_t id;
    uint32_t elapse;
    uint32_t due;
};

struct Record {
    uint64_t id = 0;
    OSThreadId owner = 0;
    OSWindowProc proc = nullptr;
    std::string className;
    uint32_t classStyle = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    OSRect rect;
    uint64_t parent = 0;
    std::vector<uint64_t> children;
    std::vector<std::pair<std::string, void*>> properties;
    int64_t userData = 0;
    std::string text;
    bool hasUpdate = false;
    OSRect update;
    bool trackLeave = false;
    bool destroying = false;
};

struct ClassRecord {
    std::string name;
    OSWindowClassInfo info;
};

// Everything the layer knows about its windows. One lock guards all of it.
struct WindowLayerState {
    std::recursive_mutex lock;
    std::map<uint64_t, std::unique_ptr<Record>> windows;
    std::map<std::string, ClassRecord> classes;
    std::vector<Timer> timers;
    uint64_t nextId = 1;
    uint64_t focus = 0;
    uint64_t active = 0;
    uint64_t capture = 0;
    uint64_t hover = 0;
    bool frameVisible = false;
    OSPoint cursor;
    uint8_t keys[256] = {};        // as input arrives: bit 7 down, bit 0 toggled
    uint8_t messageKeys[256] = {}; // as of the messages taken so far
    OSWindowPosObserver posObserver = nullptr;
    void* posObserverContext = nullptr;
    std::once_flag dispatcherOnce;
};


// The layer's state, made on first use and never destroyed: windows may be
// touched while the process ends.
WindowLayerState& State();

// Holds the layer's lock for a scope.
class LayerLock {
public:
    LayerLock() : guard_(State().lock) {}

private:
    std::lock_guard<std::recursive_mutex> guard_;
};

inline uint64_t IdOf(OSWindowHandle h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }
inline OSWindowHandle HandleOf(uint64_t id) { return reinterpret_cast<OSWindowHandle>(static_cast<uintptr_t>(id)); }

// With the lock held. ----------------------------------------------------------

// The record of a window that is there (not being destroyed), else null.
Record* Find(uint64_t id);
Record* Find(OSWindowHandle h);
// The handle of a window that is there, else null.
OSWindowHandle LiveHandle(uint64_t id);
// Also finds a window while it is being destroyed.
Record* FindAny(uint64_t id);
// The screen position of a window's client origin.
OSPoint Origin(const Record* r);
// True when the window and all its parents are visible.
bool Visible(const Record* r);
// The deepest visible window under a point of the screen (0: none).
uint64_t WindowAt(OSPoint screen);

// Without the lock (they take it). -----------------------------------------------

// Makes the message queues hand sent messages to window procedures and tell
// the key state about the messages that threads take; once per process.
void EnsureDispatcher();
// Calls the window's procedure on this thread (the caller has checked that
// it is the owner). 0 when the window is gone.
int64_t CallProc(OSWindowHandle h, uint32_t message, uint64_t wparam, int64_t lparam);
// The owner thread of a window that is there (0: none).
OSThreadId OwnerOf(OSWindowHandle h);
// Posts a message to the window's owner thread; time 0 stands for now.
bool PostTo(OSWindowHandle h, uint32_t message, uint64_t wparam, int64_t lparam, uint32_t time, OSPoint point);
// Tells the backend whether the frame is shown: while any top-level window is.
void RefreshFrame();
// A paint or timer message of this thread's windows, when one is there.
bool SyntheticMessage(OSMessage& message, bool remove);
// Milliseconds until this thread's next timer is due (-1: none).
int32_t NextTimerDelay();
// Follows the key state of the messages that threads take.
void ObserveTaken(const OSMessage& m);

} // namespace windowlayer
