#pragma once
// Windows of the layer. A window is a record: handle, owner thread, window
// procedure, rectangle, style word, visibility, enabled state, parent and
// children, properties and a user-data word. Top-level windows stand for the
// frame window that the backend shows; child windows are rectangles inside
// their parent. A window's messages run on its owner thread: messages posted
// or sent to it go to that thread's queue, and sends from other threads wait
// for the owner to serve them.
//
// Coordinates are those of the 640 x 480 picture: a top-level window's
// rectangle is in screen coordinates, a child's in its parent's client
// coordinates. Windows have no frame: the client area is the whole window.
#include <cstdint>
#include <vector>

#include "platform/OSMessage.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSWindowMessages.h"

struct OSRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const OSRect&) const = default;
};

using OSWindowProc = int64_t (*)(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);

// What OSM_NCCREATE and OSM_CREATE carry in lparam (a pointer to this).
struct OSCreateStruct {
    void* createParam = nullptr;
    OSWindowHandle parent = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    OSRect rect;
    const char* className = nullptr;
};

// A window class: a named procedure with its class style and cursor.
struct OSWindowClassInfo {
    const char* name = nullptr;
    OSWindowProc windowProc = nullptr;
    uint32_t style = 0;
    struct OSCursor* cursor = nullptr;
};

// Registers a class; false when the name is taken or the record is
// incomplete. The name is copied.
bool OSRegisterWindowClass(const OSWindowClassInfo& info);
// True and the record when a class of that name is registered.
bool OSGetWindowClassInfo(const char* name, OSWindowClassInfo* info);
bool OSUnregisterWindowClass(const char* name);

// Creates a window owned by the calling thread and sends it OSM_NCCREATE
// (a false result refuses the window) and OSM_CREATE (-1 refuses it). Null
// when the class is unknown, the parent is not a window, or the window was
// refused. A window made with OS_WS_VISIBLE is shown.
OSWindowHandle OSCreateWindow(const char* className, uint32_t style, uint32_t exStyle, const OSRect& rect,
                              OSWindowHandle parent, void* createParam);
// Destroys a window of the calling thread: OSM_DESTROY to it, then its child
// windows of the same thread are destroyed, then OSM_NCDESTROY. Child windows
// of other threads are not destroyed here: they lose their parent and are
// hidden, and their owner destroys them. False for a window of another
// thread or no window.
bool OSDestroyWindow(OSWindowHandle window);
bool OSIsWindow(OSWindowHandle window);
// The owner thread's id (0 for no window).
uint32_t OSGetWindowThreadId(OSWindowHandle window);

// Procedures.
int64_t OSDefWindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
int64_t OSCallWindowProc(OSWindowProc proc, OSWindowHandle window, uint32_t message, uint64_t wparam,
                          int64_t lparam);
// Replaces the window's procedure; returns the previous one.
OSWindowProc OSSetWindowProc(OSWindowHandle window, OSWindowProc proc);
OSWindowProc OSGetWindowProc(OSWindowHandle window);

// The user-data word and named properties.
int64_t OSSetWindowUserData(OSWindowHandle window, int64_t value);
int64_t OSGetWindowUserData(OSWindowHandle window);
bool OSSetWindowProperty(OSWindowHandle window, const char* name, void* value);
void* OSGetWindowProperty(OSWindowHandle window, const char* name);
void* OSRemoveWindowProperty(OSWindowHandle window, const char* name);

// Style word.
uint32_t OSGetWindowStyle(OSWindowHandle window);
uint32_t OSGetWindowExStyle(OSWindowHandle window);

// Title (code page text); a top-level window's title is the frame's title.
bool OSSetWindowText(OSWindowHandle window, const char* text);
int32_t OSGetWindowText(OSWindowHandle window, char* buffer, int32_t size);

// Geometry.
bool OSGetWindowRect(OSWindowHandle window, OSRect* screenRect);
bool OSGetClientRect(OSWindowHandle window, OSRect* clientRect);
bool OSScreenToClient(OSWindowHandle window, OSPoint* point);
bool OSClientToScreen(OSWindowHandle window, OSPoint* point);
// Moves and sizes the window (parent client coordinates for a child);
// OS_SWP_NOMOVE and OS_SWP_NOSIZE keep position or size. Sends OSM_MOVE
// when the position changed and OSM_SIZE (OS_SIZE_RESTORED) when the size
// changed.
bool OSSetWindowPos(OSWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);

// Visibility and enabled state. OSShowWindow returns whether the window was
// visible before; a window that becomes visible is invalid as a whole, so it
// gets OSM_PAINT. OSIsWindowVisible is true when it and all its parents are.
bool OSShowWindow(OSWindowHandle window, bool show);
bool OSIsWindowVisible(OSWindowHandle window);
bool OSEnableWindow(OSWindowHandle window, bool enable);
bool OSIsWindowEnabled(OSWindowHandle window);

// Relations.
OSWindowHandle OSGetParent(OSWindowHandle window);
bool OSIsChild(OSWindowHandle parent, OSWindowHandle window);
// Lists of windows, all of them, as they stand at the call: the caller walks
// the copy without the lock, so windows may come and go meanwhile (check
// OSIsWindow where that matters).
// The direct children in creation order (first made first).
std::vector<OSWindowHandle> OSGetChildWindows(OSWindowHandle parent);
// Every descendant, depth first, parents before their children.
std::vector<OSWindowHandle> OSGetDescendantWindows(OSWindowHandle parent);
// The top-level windows owned by a thread, in creation order.
std::vector<OSWindowHandle> OSGetThreadWindows(uint32_t threadId);
// The direct child under a point of the parent's client area, skipping
// hidden and disabled children (the parent itself when no child is there,
// null when the point is outside the parent).
OSWindowHandle OSChildWindowFromPoint(OSWindowHandle parent, OSPoint clientPoint);
// The window under a point of the screen, or null.
OSWindowHandle OSWindowFromPoint(OSPoint screenPoint);

// Focus, activation and capture. The keyboard focus is one window for the
// whole process; OSM_KILLFOCUS and OSM_SETFOCUS are sent to the windows
// concerned on their own threads. Null clears the focus.
OSWindowHandle OSSetFocus(OSWindowHandle window);
OSWindowHandle OSGetFocus();
// Activates a top-level window: OSM_ACTIVATE (OS_WA_INACTIVE) to the one
// before, OSM_ACTIVATE (OS_WA_ACTIVE) to this one.
OSWindowHandle OSSetActiveWindow(OSWindowHandle window);
OSWindowHandle OSGetActiveWindow();
// Mouse capture: all mouse input goes to the capturing window.
OSWindowHandle OSSetCapture(OSWindowHandle window);
bool OSReleaseCapture();
OSWindowHandle OSGetCapture();
// Asks for one OSM_MOUSELEAVE when the pointer leaves the window.
bool OSTrackMouseLeave(OSWindowHandle window);

// Timers: OSM_TIMER (wparam = id) to the window on its thread every elapse
// milliseconds, when the thread's queue has nothing else. Setting an id again
// restarts it.
bool OSSetTimer(OSWindowHandle window, uint64_t id, uint32_t elapse);
bool OSKillTimer(OSWindowHandle window, uint64_t id);

// Painting: the invalid part of a window is one rectangle; OSM_PAINT comes
// when the thread's queue has nothing else. Null rect: the whole window.
bool OSInvalidateRect(OSWindowHandle window, const OSRect* rect, bool erase);
bool OSGetUpdateRect(OSWindowHandle window, OSRect* rect);
// Returns the invalid rectangle and validates it.
bool OSBeginPaint(OSWindowHandle window, OSRect* paintRect);
void OSEndPaint(OSWindowHandle window);

// Messages to windows. Post queues the message on the owner thread; send
// calls the procedure on the owner thread and waits (serving messages sent
// to the caller meanwhile); send-notify calls at once on the same thread and
// posts to another without waiting. A send to a window that is gone, or whose
// thread has ended, returns 0.
bool OSPostMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
int64_t OSSendMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
bool OSSendNotifyMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);

// The message loop side, for the calling thread. These take what the queue
// holds and, when it holds nothing else, the due timers and the paint of the
// thread's windows; on the main thread they also take the backend's input
// and show a presented frame buffer.
// Takes (remove) or looks at the next message; false when there is none.
bool OSPeekWindowMessage(OSMessage& message, bool remove);
// Waits for the next message; false when it is OSM_QUIT.
bool OSGetWindowMessage(OSMessage& message);
// Waits until a message is there or timeout milliseconds have passed
// (negative: without limit). True when a message is there.
bool OSWaitWindowMessage(int32_t timeout);
// The time and pointer of the last message the calling thread took with
// OSPeekWindowMessage or OSGetWindowMessage, timers and paint included (the
// queue's own OSGetMessageTime knows only the messages of the queue).
uint32_t OSGetWindowMessageTime();
OSPoint OSGetWindowMessagePos();
// Calls the procedure of the message's window; messages without a window
// are not dispatched. Returns the procedure's result.
int64_t OSDispatchMessage(const OSMessage& message);
// Makes OSM_CHAR messages out of key messages. Text input arrives as
// OSM_CHAR by itself, so this does nothing; kept for the loops that call it.
bool OSTranslateMessage(const OSMessage& message);
// The pointer position in screen coordinates.
OSPoint OSGetCursorPos();
// Key state as of the key and mouse messages taken so far (so, while a
// message is handled, as of that message): bit 15 set when down (a negative
// value), bit 0 toggled. OSInputIsKeyDown gives the state as input arrives.
int16_t OSGetKeyState(uint32_t virtualKey);

// Input is shared by all threads here, so attaching one thread's input to
// another's has nothing to do; kept for the callers that ask for it.
inline bool OSAttachThreadInput(uint32_t /*thread*/, uint32_t /*toThread*/, bool /*attach*/) { return true; }

// Called with every OSSetWindowPos request before it is carried out; for
// tests that check what a caller asked for. Null removes it.
using OSWindowPosObserver = void (*)(OSWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t flags, void* context);
void OSSetWindowPosObserver(OSWindowPosObserver observer, void* context);
