// Focus, activation and capture, and the tracking of the pointer leaving a
// window.
#include "platform/OSWindow.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

OSWindowHandle OSSetFocus(OSWindowHandle window)
{
    uint64_t previous;
    {
        // The lock covers only the change of state. The messages go out after it is released,
        // because a send can wait for another thread, and that thread's procedure may call back
        // into the layer.
        LayerLock lock;
        previous = State().focus;
        const uint64_t next = window != nullptr && Find(window) != nullptr ? IdOf(window) : 0;
        // Both null and an unknown handle give a next of 0. Null goes on and clears the focus, an
        // unknown handle stops here and leaves the focus alone.
        if (window != nullptr && next == 0)
            return nullptr;
        if (next == previous)
            return HandleOf(previous);
        State().focus = next;
    }
    // The loser hears first and gets the id of the new focus window; the winner then gets the id
    // of the old one. State().focus has already changed by the time either procedure runs.
    if (previous != 0)
        OSSendMessage(HandleOf(previous), OSM_KILLFOCUS, IdOf(window), 0);
    if (window != nullptr)
        OSSendMessage(window, OSM_SETFOCUS, previous, 0);
    return HandleOf(previous);
}

OSWindowHandle OSGetFocus()
{
    LayerLock lock;
    return LiveHandle(State().focus);
}

OSWindowHandle OSSetActiveWindow(OSWindowHandle window)
{
    uint64_t previous;
    {
        LayerLock lock;
        Record* r = Find(window);
        // Child windows are refused, only a window without a parent can be active. Null passes
        // this test.
        if (window != nullptr && (r == nullptr || r->parent != 0))
            return nullptr;
        previous = State().active;
        if (previous == IdOf(window))
            return window;
        State().active = IdOf(window);
    }
    if (previous != 0)
        OSSendMessage(HandleOf(previous), OSM_ACTIVATE, OS_WA_INACTIVE, static_cast<int64_t>(IdOf(window)));
    if (window != nullptr)
        OSSendMessage(window, OSM_ACTIVATE, OS_WA_ACTIVE, static_cast<int64_t>(previous));
    return HandleOf(previous);
}

OSWindowHandle OSGetActiveWindow()
{
    LayerLock lock;
    return LiveHandle(State().active);
}

OSWindowHandle OSSetCapture(OSWindowHandle window)
{
    uint64_t previous;
    {
        LayerLock lock;
        if (Find(window) == nullptr)
            return nullptr;
        previous = State().capture;
        State().capture = IdOf(window);
    }
    // Taking the capture again with the same window sends nothing. Otherwise the old holder learns
    // in lparam which window took over.
    if (previous != 0 && previous != IdOf(window))
        OSSendMessage(HandleOf(previous), OSM_CAPTURECHANGED, 0, static_cast<int64_t>(IdOf(window)));
    return HandleOf(previous);
}

bool OSReleaseCapture()
{
    uint64_t previous;
    {
        LayerLock lock;
        previous = State().capture;
        State().capture = 0;
    }
    if (previous != 0)
        OSSendMessage(HandleOf(previous), OSM_CAPTURECHANGED, 0, 0);
    return true;
}

OSWindowHandle OSGetCapture()
{
    LayerLock lock;
    return LiveHandle(State().capture);
}

bool OSTrackMouseLeave(OSWindowHandle window)
{
    bool leaveNow = false;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        // RouteMouse reports a leave only for the window in State().hover. For any other window
        // the pointer is already outside, so the message is posted at once instead of waiting for
        // a change that would not come.
        if (State().hover == r->id)
            r->trackLeave = true;
        else
            leaveNow = true;
    }
    if (leaveNow)
        PostTo(window, OSM_MOUSELEAVE, 0, 0, 0, OSGetCursorPos());
    return true;
}
