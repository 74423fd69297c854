// Timers and paint: the messages a thread's loop makes for its own windows
// when its queue holds nothing else.
#include "platform/OSClock.h"
#include "platform/OSWindow.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

namespace {

// The signed difference keeps the order right when the clock wraps: with due = 5 and now =
// 0xFFFFFFF0 it is -21, so not due yet. This holds while the two lie less than 2^31 ms apart.
bool TimerDue(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

} // namespace

namespace windowlayer {

// A paint or timer message of this thread's windows, when one is there.
bool SyntheticMessage(OSMessage& message, bool remove)
{
    const OSThreadId self = OSGetCurrentThreadId();
    LayerLock lock;
    // Paint comes ahead of timers. The update area isn't cleared here, even when remove is set;
    // that is left to OSBeginPaint, and until then the same window is reported again.
    for (auto& [id, r] : State().windows) {
        if (!r->destroying && r->owner == self && r->hasUpdate) {
            message = OSMessage();
            message.window = HandleOf(id);
            message.id = OSM_PAINT;
            message.time = OSClockNow();
            message.point = State().cursor;
            return true;
        }
    }
    const uint32_t now = OSClockNow();
    // Picks the first due timer in list order, which need not be the one that has been due
    // longest.
    for (Timer& t : State().timers) {
        Record* r = Find(t.window);
        if (r == nullptr || r->owner != self || !TimerDue(now, t.due))
            continue;
        message = OSMessage();
        message.window = HandleOf(t.window);
        message.id = OSM_TIMER;
        message.wparam = t.id;
        message.time = now;
        message.point = State().cursor;
        // The next period counts from the moment of taking, so missed periods merge into one
        // message: elapse 10, due at 100, taken at 135 makes it due at 145. A peek that keeps the
        // message leaves the timer due.
        if (remove)
            t.due = now + t.elapse;
        return true;
    }
    return false;
}

// Milliseconds until this thread's next timer is due (-1: none).
int32_t NextTimerDelay()
{
    const OSThreadId self = OSGetCurrentThreadId();
    LayerLock lock;
    const uint32_t now = OSClockNow();
    int32_t best = -1;
    for (const Timer& t : State().timers) {
        Record* r = Find(t.window);
        if (r == nullptr || r->owner != self)
            continue;
        int32_t delay = static_cast<int32_t>(t.due - now);
        // An overdue timer counts as 0, so that the waiting side doesn't sleep and a negative
        // delay can't be mistaken for -1, no timer.
        if (delay < 0)
            delay = 0;
        if (best < 0 || delay < best)
            best = delay;
    }
    return best;
}

} // namespace windowlayer

bool OSSetTimer(OSWindowHandle window, uint64_t id, uint32_t elapse)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr)
        return false;
    // With a period of 0 the timer would be due again at every look.
    if (elapse == 0)
        elapse = 1;
    const uint32_t due = OSClockNow() + elapse;
    bool restarted = false;
    for (Timer& t : State().timers) {
        // Window and id together identify a timer; setting the same pair again restarts it with
        // the new period instead of adding a second one.
        if (t.window == r->id && t.id == id) {
            t.elapse = elapse;
            t.due = due;
            restarted = true;
            break;
        }
    }
    if (!restarted)
        State().timers.push_back({r->id, id, elapse, due});
    // The owner may be waiting for the timer's old time: it looks again.
    if (r->owner != OSGetCurrentThreadId())
        OSWakeThread(r->owner);
    return true;
}

bool OSKillTimer(OSWindowHandle window, uint64_t id)
{
    LayerLock lock;
    auto& timers = State().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->window == IdOf(window) && it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

bool OSInvalidateRect(OSWindowHandle window, const OSRect* rect, bool /*erase*/)
{
    // Copied out under the lock so that the wake below happens after the lock is released.
    OSThreadId owner;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        // Update areas are in the window's own coordinates, starting at 0, 0. For a window of 100
        // x 50, the rect {-10, 20, 40, 80} is cut to {0, 20, 40, 50}.
        OSRect all{0, 0, r->rect.Width(), r->rect.Height()};
        OSRect add = rect != nullptr ? *rect : all;
        if (add.left < 0)
            add.left = 0;
        if (add.top < 0)
            add.top = 0;
        if (add.right > all.right)
            add.right = all.right;
        if (add.bottom > all.bottom)
            add.bottom = all.bottom;
        // Nothing inside the window is touched: this is a success, but no paint message will
        // follow.
        if (add.Width() <= 0 || add.Height() <= 0)
            return true;
        if (!r->hasUpdate) {
            r->update = add;
            r->hasUpdate = true;
        } else {
            OSRect& u = r->update;
            // Keeps one bounding box, not a list: {0, 0, 10, 10} and {50, 50, 60, 60} become {0,
            // 0, 60, 60}.
            u = {u.left < add.left ? u.left : add.left, u.top < add.top ? u.top : add.top,
                 u.right > add.right ? u.right : add.right, u.bottom > add.bottom ? u.bottom : add.bottom};
        }
        owner = r->owner;
    }
    // The owner may be asleep in its wait and has to look again to find the paint message.
    if (owner != OSGetCurrentThreadId())
        OSWakeThread(owner);
    return true;
}

bool OSGetUpdateRect(OSWindowHandle window, OSRect* rect)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || !r->hasUpdate)
        return false;
    if (rect != nullptr)
        *rect = r->update;
    return true;
}

bool OSBeginPaint(OSWindowHandle window, OSRect* paintRect)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr)
        return false;
    if (paintRect != nullptr)
        *paintRect = r->hasUpdate ? r->update : OSRect();
    // Cleared at the start of painting, so an invalidation made while painting opens a new area
    // and brings another paint message. This is also why OSEndPaint has nothing to do.
    r->hasUpdate = false;
    return true;
}

void OSEndPaint(OSWindowHandle /*window*/) {}
