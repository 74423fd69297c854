// Messages to windows and the message loop side: posts, sends, and taking,
// waiting for and dispatching the next message of the calling thread.
#include "platform/OSClock.h"
#include "platform/OSWindow.h"
#include "platform/internal/OSWindowInternal.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

namespace {

// Unpacks a message struct into the four arguments CallProc takes, so that it fits the function
// pointer EnsureDispatcher registers.
int64_t DispatchSent(const OSMessage& message)
{
    return CallProc(message.window, message.id, message.wparam, message.lparam);
}

} // namespace

namespace windowlayer {

void EnsureDispatcher()
{
    // Several threads may get here first: the hooks are still registered once, and a thread that
    // loses the race returns only after the registration is complete.
    std::call_once(State().dispatcherOnce, [] {
        OSSetWindowMessageDispatcher(&DispatchSent);
        OSSetTakenMessageObserver(&ObserveTaken);
    });
}

bool PostTo(OSWindowHandle h, uint32_t message, uint64_t wparam, int64_t lparam, uint32_t time, OSPoint point)
{
    const OSThreadId owner = OwnerOf(h);
    if (owner == 0)
        return false;
    OSMessage m;
    m.window = h;
    m.id = message;
    m.wparam = wparam;
    m.lparam = lparam;
    // A time of 0 asks for the current clock reading, which is what the window-level OSPostMessage
    // passes; another value is kept, so a caller can post with a time of its choosing.
    m.time = time != 0 ? time : OSClockNow();
    m.point = point;
    // A post to the main thread also wakes its backend wait (the queue tells
    // the main thread's waiter).
    return OSPostMessage(owner, m);
}

} // namespace windowlayer

bool OSPostMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    return PostTo(window, message, wparam, lparam, 0, OSGetCursorPos());
}

int64_t OSSendMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    const OSThreadId owner = OwnerOf(window);
    if (owner == 0)
        return 0;
    // A send to the caller's own window runs the procedure right here, nested in the caller. Only
    // a window of another thread goes through the thread-level send, which fills in the result. A
    // 0 can also mean no owner or a failed send.
    if (owner == OSGetCurrentThreadId())
        return CallProc(window, message, wparam, lparam);
    int64_t result = 0;
    if (!OSSendMessage(owner, OSMakeMessage(window, message, wparam, lparam), &result))
        return 0;
    return result;
}

bool OSSendNotifyMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    const OSThreadId owner = OwnerOf(window);
    if (owner == 0)
        return false;
    if (owner == OSGetCurrentThreadId()) {
        CallProc(window, message, wparam, lparam);
        return true;
    }
    return OSSendNotifyMessage(owner, OSMakeMessage(window, message, wparam, lparam));
}

// The loop side ------------------------------------------------------------------------------

namespace {
// Kept per thread and written only when OSPeekWindowMessage removes a message, so a peek that
// keeps it leaves the previous time and position readable.
thread_local uint32_t tMessageTime = 0;
thread_local OSPoint tMessagePos;
} // namespace

bool OSPeekWindowMessage(OSMessage& message, bool remove)
{
    if (OSGetCurrentThreadId() == OSGetMainThreadId())
        OSServiceMainThread();
    if (!OSPeekMessage(message, remove ? OSPeekMode::Remove : OSPeekMode::Keep) &&
        !SyntheticMessage(message, remove))
        return false;
    if (remove) {
        tMessageTime = message.time;
        tMessagePos = message.point;
    }
    return true;
}

uint32_t OSGetWindowMessageTime() { return tMessageTime; }

OSPoint OSGetWindowMessagePos() { return tMessagePos; }

bool OSGetWindowMessage(OSMessage& message)
{
    for (;;) {
        // A quit message is still stored in the caller's message, but ends the loop with false.
        if (OSPeekWindowMessage(message, true))
            return message.id != OSM_QUIT;
        OSWaitWindowMessage(-1);
    }
}

bool OSWaitWindowMessage(int32_t timeout)
{
    const uint32_t start = OSClockNow();
    const bool main = OSGetCurrentThreadId() == OSGetMainThreadId();
    for (;;) {
        // On the main thread the queue's wait is the backend's (its waiter),
        // which also wakes for the backend's own events.
        if (main)
            OSServiceMainThread();
        OSMessage m;
        if (OSPeekMessage(m, OSPeekMode::Keep) || SyntheticMessage(m, false))
            return true;
        int32_t slice = -1;
        if (timeout >= 0) {
            // Unsigned subtraction survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10
            // give 32 ms.
            const int32_t spent = static_cast<int32_t>(OSClockNow() - start);
            if (spent >= timeout)
                return false;
            slice = timeout - spent;
        }
        const int32_t timer = NextTimerDelay();
        // Sleeps for the shorter of the remaining timeout and the next timer: timeout 100, spent
        // 30, timer in 20 gives a slice of 20. The next pass then finds the timer message through
        // SyntheticMessage.
        if (timer >= 0 && (slice < 0 || timer < slice))
            slice = timer;
        OSWaitMessage(slice < 0 ? OSInfinite : static_cast<uint32_t>(slice));
    }
}

int64_t OSDispatchMessage(const OSMessage& message)
{
    if (message.window == nullptr)
        return 0;
    // A procedure runs only on the thread that owns its window; for a message taken elsewhere the
    // result is 0 and nothing is called.
    if (OwnerOf(message.window) != OSGetCurrentThreadId())
        return 0;
    return CallProc(message.window, message.id, message.wparam, message.lparam);
}

bool OSTranslateMessage(const OSMessage& /*message*/) { return false; }
