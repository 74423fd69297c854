#pragma once
// The window system behind the layer. Two backends implement it: SDL2 (what
// the programs use) and headless (in memory, for tests and automated runs).
// The layer keeps the window records, the queues and the routing of input;
// a backend shows the frame window, produces input and answers the display,
// cursor and message-box calls.
//
// Every call of a backend is made on the main thread (the window thread)
// except Wake, which any thread may call.
#include <cstdint>

#include "platform/OSDisplay.h"

struct OSCursorImage {
    const uint32_t* pixels = nullptr; // 0xAARRGGBB, rows top down
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
};

class OSBackend {
public:
    virtual ~OSBackend() = default;

    virtual const char* GetName() const = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // True when the backend's calls must run on the main thread; the layer
    // then carries calls made on other threads over to it.
    virtual bool NeedsMainThread() const = 0;

    // The frame window: the one real window. Rectangles are in screen
    // coordinates of the picture.
    virtual void ShowFrame(bool visible) = 0;
    virtual void SetFrameTitle(const char* utf8Title) = 0;

    // Turns native events into layer input (OSInput.h). Returns at once.
    virtual void PumpEvents() = 0;
    // Waits up to timeout milliseconds (negative: without limit) for a
    // native event or a Wake; returns at once when one is pending.
    virtual void WaitEvents(int32_t timeout) = 0;
    // Ends a WaitEvents early; any thread.
    virtual void Wake() = 0;

    // Shows the frame buffer's pixels.
    virtual void Present(const uint32_t* pixels, int32_t pitch) = 0;

    // Cursors: a backend handle for an image; null shows no pointer.
    virtual void* CreateCursor(const OSCursorImage& image) = 0;
    virtual void DestroyCursor(void* cursor) = 0;
    virtual void ShowCursor(void* cursor, bool visible) = 0;

    virtual int32_t ShowMessageBox(const char* utf8Text, const char* utf8Caption, uint32_t flags) = 0;

    virtual OSDisplayMode GetCurrentMode() = 0;
    virtual int32_t GetModes(OSDisplayMode* modes, int32_t capacity) = 0;
    virtual bool SetMode(const OSDisplayMode& mode) = 0;
    virtual void RestoreMode() = 0;

    virtual bool IsScreenSaverEnabled() = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;
};

// The environment variable that makes a program run headless: set to 1.
constexpr const char* OS_HEADLESS_ENVIRONMENT_VARIABLE = "ADVENTURE_HEADLESS";

// Installs a backend (the layer owns it from then on) and starts it on the
// calling thread, which becomes the main thread. Stops and deletes the one
// before. False when it cannot start (the backend is then deleted).
bool OSInstallBackend(OSBackend* backend);
// Installs SDL2, or the headless backend when ADVENTURE_HEADLESS=1.
bool OSInstallDefaultBackend();
// Stops and deletes the backend.
void OSRemoveBackend();
// The installed backend, or null.
OSBackend* OSGetBackend();
// True on the thread that installed the backend.
bool OSIsMainThread();

// Makes the backends.
OSBackend* OSMakeSdlBackend();
OSBackend* OSMakeHeadlessBackend();
