// The window layer: records, messages to windows, the loop functions,
// focus, activation, capture, timers, paint and the routing of input.
//
// One lock guards every record. No window procedure is ever called while it
// is held: a procedure may do anything, including destroy its own window.
#include "platform/OSWindow.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/OSBackend.h"
#include "platform/OSClock.h"
#include "platform/OSCursor.h"
#include "platform/OSInput.h"
#include "platform/internal/OSWindowInternal.h"

namespace {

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
WindowLayerState& State()
{
    static auto* state = new WindowLayerState;
    return *state;
}

// Holds the layer's lock for a scope.
class LayerLock {
public:
    LayerLock() : guard_(State().lock) {}

private:
    std::lock_guard<std::recursive_mutex> guard_;
};

uint64_t IdOf(OSWindowHandle h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }
OSWindowHandle HandleOf(uint64_t id) { return reinterpret_cast<OSWindowHandle>(static_cast<uintptr_t>(id)); }

Record* Find(uint64_t id)
{
    if (id == 0)
        return nullptr;
    auto& windows = State().windows;
    auto it = windows.find(id);
    return it == windows.end() || it->second->destroying ? nullptr : it->second.get();
}
Record* Find(OSWindowHandle h) { return Find(IdOf(h)); }
// The handle of a window that is there, else null.
OSWindowHandle LiveHandle(uint64_t id) { return Find(id) != nullptr ? HandleOf(id) : nullptr; }
// Also finds a window while it is being destroyed.
Record* FindAny(uint64_t id)
{
    auto& windows = State().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

// The screen position of a window's client origin.
OSPoint Origin(const Record* r)
{
    OSPoint p{r->rect.left, r->rect.top};
    for (const Record* parent = Find(r->parent); parent != nullptr; parent = Find(parent->parent)) {
        p.x += parent->rect.left;
        p.y += parent->rect.top;
    }
    return p;
}

bool Visible(const Record* r)
{
    for (; r != nullptr; r = r->parent != 0 ? Find(r->parent) : nullptr)
        if ((r->style & OS_WS_VISIBLE) == 0)
            return false;
    return true;
}

int64_t DispatchSent(const OSMessage& message);

// Follows the key state of the messages that threads take, so that the key
// state read while handling a message is the state of that message.
void ObserveTaken(const OSMessage& m)
{
    LayerLock lock;
    uint8_t* keys = State().messageKeys;
    switch (m.id) {
    case OSM_KEYDOWN:
    case OSM_SYSKEYDOWN: {
        uint8_t& k = keys[m.wparam & 0xFF];
        if ((k & 0x80) == 0)
            k ^= 1;
        k |= 0x80;
        break;
    }
    case OSM_KEYUP:
    case OSM_SYSKEYUP:
        keys[m.wparam & 0xFF] &= 0x7F;
        break;
    default:
        if (m.id >= OSM_MOUSEFIRST && m.id <= OSM_MOUSELAST) {
            const struct {
                uint32_t flag;
                uint32_t key;
            } kMap[] = {{OS_MK_LBUTTON, OS_VK_LBUTTON}, {OS_MK_RBUTTON, OS_VK_RBUTTON}, {OS_MK_MBUTTON, OS_VK_MBUTTON},
                        {OS_MK_SHIFT, OS_VK_SHIFT},     {OS_MK_CONTROL, OS_VK_CONTROL}};
            for (const auto& e : kMap) {
                uint8_t& k = keys[e.key];
                if ((m.wparam & e.flag) != 0)
                    k |= 0x80;
                else
                    k &= 0x7F;
            }
        }
        break;
    }
}

void EnsureDispatcher()
{
    std::call_once(State().dispatcherOnce, [] {
        OSSetWindowMessageDispatcher(&DispatchSent);
        OSSetTakenMessageObserver(&ObserveTaken);
    });
}

// Calls the window's procedure on this thread (the caller has checked that
// it is the owner). 0 when the window is gone.
int64_t CallProc(OSWindowHandle h, uint32_t message, uint64_t wparam, int64_t lparam)
{
    OSWindowProc proc = nullptr;
    {
        LayerLock lock;
        Record* r = FindAny(IdOf(h));
        if (r != nullptr)
            proc = r->proc;
    }
    return proc != nullptr ? proc(h, message, wparam, lparam) : 0;
}

int64_t DispatchSent(const OSMessage& message)
{
    return CallProc(message.window, message.id, message.wparam, message.lparam);
}

OSThreadId OwnerOf(OSWindowHandle h)
{
    LayerLock lock;
    Record* r = Find(h);
    return r != nullptr ? r->owner : 0;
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
    m.time = time != 0 ? time : OSClockNow();
    m.point = point;
    // A post to the main thread also wakes its backend wait (the queue tells
    // the main thread's waiter).
    return OSPostMessage(owner, m);
}

void RefreshFrame()
{
    bool visible = false;
    {
        LayerLock lock;
        for (auto& [id, r] : State().windows)
            if (!r->destroying && r->parent == 0 && (r->style & OS_WS_VISIBLE) != 0)
                visible = true;
        if (visible == State().frameVisible)
            return;
        State().frameVisible = visible;
    }
    OSUpdateFrameVisible(visible);
}

// The deepest visible child of r under a point of r's client area (r itself
// when there is none); later children lie on top.
Record* DeepestAt(Record* r, OSPoint p)
{
    for (;;) {
        Record* hit = nullptr;
        for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
            Record* c = Find(*it);
            if (c != nullptr && (c->style & OS_WS_VISIBLE) != 0 && c->rect.Contains(p.x, p.y)) {
                hit = c;
                break;
            }
        }
        if (hit == nullptr)
            return r;
        p.x -= hit->rect.left;
        p.y -= hit->rect.top;
        r = hit;
    }
}

Record* TopLevelAt(OSPoint p)
{
    auto& windows = State().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Record* r = it->second.get();
        if (!r->destroying && r->parent == 0 && (r->style & OS_WS_VISIBLE) != 0 && r->rect.Contains(p.x, p.y))
            return r;
    }
    return nullptr;
}

uint64_t WindowAt(OSPoint screen)
{
    Record* top = TopLevelAt(screen);
    if (top == nullptr)
        return 0;
    OSPoint p{screen.x - top->rect.left, screen.y - top->rect.top};
    return DeepestAt(top, p)->id;
}

bool TimerDue(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

// A paint or timer message of this thread's windows, when one is there.
bool SyntheticMessage(OSMessage& message, bool remove)
{
    const OSThreadId self = OSGetCurrentThreadId();
    LayerLock lock;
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
        if (delay < 0)
            delay = 0;
        if (best < 0 || delay < best)
            best = delay;
    }
    return best;
}

void RemoveRecord(uint64_t id)
{
    LayerLock lock;
    Record* r = FindAny(id);
    if (r == nullptr)
        return;
    if (Record* parent = FindAny(r->parent)) {
        auto& siblings = parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == id) {
                siblings.erase(it);
                break;
            }
        }
    }
    auto& timers = State().timers;
    for (size_t i = timers.size(); i-- > 0;)
        if (timers[i].window == id)
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
    WindowLayerState& s = State();
    for (uint64_t* held : {&s.focus, &s.active, &s.capture, &s.hover})
        if (*held == id)
            *held = 0;
    s.windows.erase(id);
}

} // namespace

// Classes ------------------------------------------------------------------

bool OSRegisterWindowClass(const OSWindowClassInfo& info)
{
    if (info.name == nullptr || info.name[0] == '\0' || info.windowProc == nullptr)
        return false;
    EnsureDispatcher();
    LayerLock lock;
    auto& classes = State().classes;
    if (classes.count(info.name) != 0)
        return false;
    ClassRecord& c = classes[info.name];
    c.name = info.name;
    c.info = info;
    c.info.name = c.name.c_str();
    return true;
}

bool OSGetWindowClassInfo(const char* name, OSWindowClassInfo* info)
{
    if (name == nullptr)
        return false;
    LayerLock lock;
    auto it = State().classes.find(name);
    if (it == State().classes.end())
        return false;
    if (info != nullptr)
        *info = it->second.info;
    return true;
}

bool OSUnregisterWindowClass(const char* name)
{
    if (name == nullptr)
        return false;
    LayerLock lock;
    for (auto& [id, r] : State().windows)
        if (r->className == name)
            return false;
    return State().classes.erase(name) != 0;
}

// Creation and destruction ---------------------------------------------------

OSWindowHandle OSCreateWindow(const char* className, uint32_t style, uint32_t exStyle, const OSRect& rect,
                              OSWindowHandle parent, void* createParam)
{
    EnsureDispatcher();
    uint64_t id = 0;
    {
        LayerLock lock;
        if (className == nullptr)
            return nullptr;
        auto it = State().classes.find(className);
        if (it == State().classes.end())
            return nullptr;
        Record* parentRecord = nullptr;
        if (parent != nullptr) {
            parentRecord = Find(parent);
            if (parentRecord == nullptr)
                return nullptr;
        }
        auto record = std::make_unique<Record>();
        id = State().nextId++;
        record->id = id;
        record->owner = OSGetCurrentThreadId();
        record->proc = it->second.info.windowProc;
        record->className = className;
        record->classStyle = it->second.info.style;
        record->style = style & ~OS_WS_VISIBLE;
        record->exStyle = exStyle;
        record->rect = rect;
        record->parent = parentRecord != nullptr ? parentRecord->id : 0;
        if (parentRecord != nullptr)
            parentRecord->children.push_back(id);
        State().windows[id] = std::move(record);
    }
    OSWindowHandle h = HandleOf(id);
    OSCreateStruct create;
    create.createParam = createParam;
    create.parent = parent;
    create.style = style;
    create.exStyle = exStyle;
    create.rect = rect;
    create.className = className;
    const int64_t lparam = static_cast<int64_t>(reinterpret_cast<intptr_t>(&create));
    if (CallProc(h, OSM_NCCREATE, 0, lparam) == 0) {
        RemoveRecord(id);
        return nullptr;
    }
    if (CallProc(h, OSM_CREATE, 0, lparam) == -1) {
        OSDestroyWindow(h);
        return nullptr;
    }
    if ((style & OS_WS_VISIBLE) != 0 && OSIsWindow(h))
        OSShowWindow(h, true);
    return OSIsWindow(h) ? h : nullptr;
}

bool OSDestroyWindow(OSWindowHandle window)
{
    const uint64_t id = IdOf(window);
    std::vector<uint64_t> children;
    {
        LayerLock lock;
        Record* r = Find(id);
        if (r == nullptr || r->owner != OSGetCurrentThreadId())
            return false;
        r->destroying = true;
        children = r->children;
        if (State().capture == id)
            State().capture = 0;
    }
    CallProc(window, OSM_DESTROY, 0, 0);
    const OSThreadId self = OSGetCurrentThreadId();
    for (uint64_t child : children) {
        bool own = false;
        {
            LayerLock lock;
            Record* c = Find(child);
            if (c == nullptr)
                continue;
            own = c->owner == self;
            if (!own) {
                // Not ours to destroy: it loses its parent and is hidden,
                // and its own thread destroys it.
                Record* r = FindAny(id);
                if (r != nullptr) {
                    auto& list = r->children;
                    for (auto it = list.begin(); it != list.end(); ++it) {
                        if (*it == child) {
                            list.erase(it);
                            break;
                        }
                    }
                }
                c->parent = 0;
                c->style &= ~OS_WS_VISIBLE;
            }
        }
        if (own)
            OSDestroyWindow(HandleOf(child));
    }
    CallProc(window, OSM_NCDESTROY, 0, 0);
    RemoveRecord(id);
    RefreshFrame();
    return true;
}

bool OSIsWindow(OSWindowHandle window)
{
    LayerLock lock;
    return Find(window) != nullptr;
}

uint32_t OSGetWindowThreadId(OSWindowHandle window) { return OwnerOf(window); }

// Procedures -------------------------------------------------------------------

int64_t OSDefWindowProc(OSWindowHandle window, uint32_t message, uint64_t /*wparam*/, int64_t /*lparam*/)
{
    switch (message) {
    case OSM_NCCREATE:
        return 1;
    case OSM_CLOSE:
        OSDestroyWindow(window);
        return 0;
    case OSM_ERASEBKGND:
        return 1;
    case OSM_PAINT:
        // Unpainted, it is validated all the same, or it would come again.
        OSBeginPaint(window, nullptr);
        OSEndPaint(window);
        return 0;
    case OSM_SETCURSOR: {
        // Over the client area: the class cursor, when the class has one.
        OSCursor* cursor = nullptr;
        {
            LayerLock lock;
            Record* r = Find(window);
            if (r != nullptr) {
                auto it = State().classes.find(r->className);
                if (it != State().classes.end())
                    cursor = it->second.info.cursor;
            }
        }
        if (cursor == nullptr)
            return 0;
        OSSetCursor(cursor);
        return 1;
    }
    default:
        return 0;
    }
}

int64_t OSCallWindowProc(OSWindowProc proc, OSWindowHandle window, uint32_t message, uint64_t wparam,
                         int64_t lparam)
{
    return proc != nullptr ? proc(window, message, wparam, lparam) : 0;
}

OSWindowProc OSSetWindowProc(OSWindowHandle window, OSWindowProc proc)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || proc == nullptr)
        return nullptr;
    OSWindowProc previous = r->proc;
    r->proc = proc;
    return previous;
}

OSWindowProc OSGetWindowProc(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr ? r->proc : nullptr;
}

int64_t OSSetWindowUserData(OSWindowHandle window, int64_t value)
{
    LayerLock lock;
    Record* r = FindAny(IdOf(window));
    if (r == nullptr)
        return 0;
    const int64_t previous = r->userData;
    r->userData = value;
    return previous;
}

int64_t OSGetWindowUserData(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = FindAny(IdOf(window));
    return r != nullptr ? r->userData : 0;
}

bool OSSetWindowProperty(OSWindowHandle window, const char* name, void* value)
{
    if (name == nullptr)
        return false;
    LayerLock lock;
    Record* r = FindAny(IdOf(window));
    if (r == nullptr)
        return false;
    for (auto& [key, v] : r->properties) {
        if (key == name) {
            v = value;
            return true;
        }
    }
    r->properties.emplace_back(name, value);
    return true;
}

void* OSGetWindowProperty(OSWindowHandle window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    LayerLock lock;
    Record* r = FindAny(IdOf(window));
    if (r == nullptr)
        return nullptr;
    for (auto& [key, v] : r->properties)
        if (key == name)
            return v;
    return nullptr;
}

void* OSRemoveWindowProperty(OSWindowHandle window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    LayerLock lock;
    Record* r = FindAny(IdOf(window));
    if (r == nullptr)
        return nullptr;
    for (auto it = r->properties.begin(); it != r->properties.end(); ++it) {
        if (it->first == name) {
            void* value = it->second;
            r->properties.erase(it);
            return value;
        }
    }
    return nullptr;
}

uint32_t OSGetWindowStyle(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr ? r->style : 0;
}

uint32_t OSGetWindowExStyle(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr ? r->exStyle : 0;
}

bool OSSetWindowText(OSWindowHandle window, const char* text)
{
    bool topLevel = false;
    std::string copy;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        r->text = text != nullptr ? text : "";
        topLevel = r->parent == 0;
        copy = r->text;
    }
    if (topLevel)
        OSUpdateFrameTitle(copy.c_str());
    return true;
}

int32_t OSGetWindowText(OSWindowHandle window, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr)
        return 0;
    int32_t n = static_cast<int32_t>(r->text.size());
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, r->text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// Geometry ---------------------------------------------------------------------

bool OSGetWindowRect(OSWindowHandle window, OSRect* screenRect)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || screenRect == nullptr)
        return false;
    const OSPoint o = Origin(r);
    *screenRect = {o.x, o.y, o.x + r->rect.Width(), o.y + r->rect.Height()};
    return true;
}

bool OSGetClientRect(OSWindowHandle window, OSRect* clientRect)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || clientRect == nullptr)
        return false;
    *clientRect = {0, 0, r->rect.Width(), r->rect.Height()};
    return true;
}

bool OSScreenToClient(OSWindowHandle window, OSPoint* point)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || point == nullptr)
        return false;
    const OSPoint o = Origin(r);
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

bool OSClientToScreen(OSWindowHandle window, OSPoint* point)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr || point == nullptr)
        return false;
    const OSPoint o = Origin(r);
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool OSSetWindowPos(OSWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    OSWindowPosObserver observer;
    void* context;
    {
        LayerLock lock;
        observer = State().posObserver;
        context = State().posObserverContext;
    }
    if (observer != nullptr)
        observer(window, x, y, width, height, flags, context);
    bool moved = false;
    bool sized = false;
    OSRect now;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        OSRect next = r->rect;
        if ((flags & OS_SWP_NOMOVE) == 0) {
            next.right = x + r->rect.Width();
            next.bottom = y + r->rect.Height();
            next.left = x;
            next.top = y;
        }
        if ((flags & OS_SWP_NOSIZE) == 0) {
            next.right = next.left + (width > 0 ? width : 0);
            next.bottom = next.top + (height > 0 ? height : 0);
        }
        moved = next.left != r->rect.left || next.top != r->rect.top;
        sized = next.Width() != r->rect.Width() || next.Height() != r->rect.Height();
        r->rect = next;
        now = next;
    }
    if (moved)
        OSSendMessage(window, OSM_MOVE, 0, OSMakePointParam(now.left, now.top));
    if (sized)
        OSSendMessage(window, OSM_SIZE, OS_SIZE_RESTORED, OSMakePointParam(now.Width(), now.Height()));
    return true;
}

void OSSetWindowPosObserver(OSWindowPosObserver observer, void* context)
{
    LayerLock lock;
    State().posObserver = observer;
    State().posObserverContext = context;
}

// Visibility and state -----------------------------------------------------------

bool OSShowWindow(OSWindowHandle window, bool show)
{
    bool was = false;
    bool topLevel = false;
    bool activate = false;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        was = (r->style & OS_WS_VISIBLE) != 0;
        if (was == show)
            return was;
        if (show)
            r->style |= OS_WS_VISIBLE;
        else
            r->style &= ~OS_WS_VISIBLE;
        topLevel = r->parent == 0;
        activate = show && topLevel && Find(State().active) == nullptr;
    }
    OSSendMessage(window, OSM_SHOWWINDOW, show ? 1 : 0, 0);
    if (show) {
        OSInvalidateRect(window, nullptr, true);
        OSWindowHandle descendants[64];
        int32_t n = OSGetDescendantWindows(window, descendants, 64);
        for (int32_t i = 0; i < n && i < 64; ++i)
            if (OSIsWindowVisible(descendants[i]))
                OSInvalidateRect(descendants[i], nullptr, true);
    }
    if (topLevel)
        RefreshFrame();
    if (activate)
        OSSetActiveWindow(window);
    return was;
}

bool OSIsWindowVisible(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr && Visible(r);
}

bool OSEnableWindow(OSWindowHandle window, bool enable)
{
    bool wasDisabled = false;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        wasDisabled = (r->style & OS_WS_DISABLED) != 0;
        if (wasDisabled != enable)
            return wasDisabled;
        if (enable)
            r->style &= ~OS_WS_DISABLED;
        else
            r->style |= OS_WS_DISABLED;
    }
    OSSendMessage(window, OSM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool OSIsWindowEnabled(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr && (r->style & OS_WS_DISABLED) == 0;
}

// Relations --------------------------------------------------------------------

OSWindowHandle OSGetParent(OSWindowHandle window)
{
    LayerLock lock;
    Record* r = Find(window);
    return r != nullptr && r->parent != 0 ? HandleOf(r->parent) : nullptr;
}

bool OSIsChild(OSWindowHandle parent, OSWindowHandle window)
{
    LayerLock lock;
    const uint64_t want = IdOf(parent);
    Record* r = Find(window);
    if (r == nullptr || want == 0)
        return false;
    for (Record* p = Find(r->parent); p != nullptr; p = Find(p->parent))
        if (p->id == want)
            return true;
    return false;
}

int32_t OSGetChildWindows(OSWindowHandle parent, OSWindowHandle* children, int32_t capacity)
{
    LayerLock lock;
    Record* r = Find(parent);
    if (r == nullptr)
        return 0;
    int32_t n = 0;
    for (uint64_t c : r->children) {
        if (Find(c) == nullptr)
            continue;
        if (children != nullptr && n < capacity)
            children[n] = HandleOf(c);
        ++n;
    }
    return n;
}

namespace {
void CollectDescendants(Record* r, OSWindowHandle* windows, int32_t capacity, int32_t& n)
{
    for (uint64_t c : r->children) {
        Record* child = Find(c);
        if (child == nullptr)
            continue;
        if (windows != nullptr && n < capacity)
            windows[n] = HandleOf(c);
        ++n;
        CollectDescendants(child, windows, capacity, n);
    }
}
} // namespace

int32_t OSGetDescendantWindows(OSWindowHandle parent, OSWindowHandle* windows, int32_t capacity)
{
    LayerLock lock;
    Record* r = Find(parent);
    if (r == nullptr)
        return 0;
    int32_t n = 0;
    CollectDescendants(r, windows, capacity, n);
    return n;
}

int32_t OSGetThreadWindows(uint32_t threadId, OSWindowHandle* windows, int32_t capacity)
{
    LayerLock lock;
    int32_t n = 0;
    for (auto& [id, r] : State().windows) {
        if (r->destroying || r->parent != 0 || r->owner != threadId || (r->exStyle & OS_WS_EX_LAYER_INTERNAL) != 0)
            continue;
        if (windows != nullptr && n < capacity)
            windows[n] = HandleOf(id);
        ++n;
    }
    return n;
}

OSWindowHandle OSChildWindowFromPoint(OSWindowHandle parent, OSPoint clientPoint)
{
    LayerLock lock;
    Record* r = Find(parent);
    if (r == nullptr || clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= r->rect.Width() ||
        clientPoint.y >= r->rect.Height())
        return nullptr;
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) {
        Record* c = Find(*it);
        if (c != nullptr && (c->style & OS_WS_VISIBLE) != 0 && (c->style & OS_WS_DISABLED) == 0 &&
            c->rect.Contains(clientPoint.x, clientPoint.y))
            return HandleOf(c->id);
    }
    return parent;
}

OSWindowHandle OSWindowFromPoint(OSPoint screenPoint)
{
    LayerLock lock;
    const uint64_t id = WindowAt(screenPoint);
    return id != 0 ? HandleOf(id) : nullptr;
}

// Focus, activation, capture ---------------------------------------------------------

OSWindowHandle OSSetFocus(OSWindowHandle window)
{
    uint64_t previous;
    {
        LayerLock lock;
        previous = State().focus;
        const uint64_t next = window != nullptr && Find(window) != nullptr ? IdOf(window) : 0;
        if (window != nullptr && next == 0)
            return nullptr;
        if (next == previous)
            return HandleOf(previous);
        State().focus = next;
    }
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
        if (State().hover == r->id)
            r->trackLeave = true;
        else
            leaveNow = true;
    }
    if (leaveNow)
        PostTo(window, OSM_MOUSELEAVE, 0, 0, 0, OSGetCursorPos());
    return true;
}

// Timers and paint ----------------------------------------------------------------------

bool OSSetTimer(OSWindowHandle window, uint64_t id, uint32_t elapse)
{
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr)
        return false;
    if (elapse == 0)
        elapse = 1;
    const uint32_t due = OSClockNow() + elapse;
    bool restarted = false;
    for (Timer& t : State().timers) {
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
    OSThreadId owner;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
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
        if (add.Width() <= 0 || add.Height() <= 0)
            return true;
        if (!r->hasUpdate) {
            r->update = add;
            r->hasUpdate = true;
        } else {
            OSRect& u = r->update;
            u = {u.left < add.left ? u.left : add.left, u.top < add.top ? u.top : add.top,
                 u.right > add.right ? u.right : add.right, u.bottom > add.bottom ? u.bottom : add.bottom};
        }
        owner = r->owner;
    }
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
    r->hasUpdate = false;
    return true;
}

void OSEndPaint(OSWindowHandle /*window*/) {}

// Messages to windows ----------------------------------------------------------------------

bool OSPostMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    return PostTo(window, message, wparam, lparam, 0, OSGetCursorPos());
}

int64_t OSSendMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    const OSThreadId owner = OwnerOf(window);
    if (owner == 0)
        return 0;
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
            const int32_t spent = static_cast<int32_t>(OSClockNow() - start);
            if (spent >= timeout)
                return false;
            slice = timeout - spent;
        }
        const int32_t timer = NextTimerDelay();
        if (timer >= 0 && (slice < 0 || timer < slice))
            slice = timer;
        OSWaitMessage(slice < 0 ? OSInfinite : static_cast<uint32_t>(slice));
    }
}

int64_t OSDispatchMessage(const OSMessage& message)
{
    if (message.window == nullptr)
        return 0;
    if (OwnerOf(message.window) != OSGetCurrentThreadId())
        return 0;
    return CallProc(message.window, message.id, message.wparam, message.lparam);
}

bool OSTranslateMessage(const OSMessage& /*message*/) { return false; }

OSPoint OSGetCursorPos()
{
    LayerLock lock;
    return State().cursor;
}

int16_t OSGetKeyState(uint32_t virtualKey)
{
    LayerLock lock;
    const uint8_t k = State().messageKeys[virtualKey & 0xFF];
    return static_cast<int16_t>(((k & 0x80) != 0 ? 0x8000 : 0) | (k & 1));
}

// Input routing -----------------------------------------------------------------------------

namespace {

uint64_t MouseKeyFlags()
{
    const uint8_t* keys = State().keys;
    uint64_t flags = 0;
    if ((keys[OS_VK_LBUTTON] & 0x80) != 0)
        flags |= OS_MK_LBUTTON;
    if ((keys[OS_VK_RBUTTON] & 0x80) != 0)
        flags |= OS_MK_RBUTTON;
    if ((keys[OS_VK_MBUTTON] & 0x80) != 0)
        flags |= OS_MK_MBUTTON;
    if ((keys[OS_VK_SHIFT] & 0x80) != 0)
        flags |= OS_MK_SHIFT;
    if ((keys[OS_VK_CONTROL] & 0x80) != 0)
        flags |= OS_MK_CONTROL;
    return flags;
}

struct Routed {
    OSWindowHandle window = nullptr;
    OSPoint client;
    uint64_t flags = 0;
    OSWindowHandle left = nullptr; // a window that the pointer left
    bool doubleClicks = false;
};

// Moves the pointer and finds the window for a mouse message.
Routed RouteMouse(int32_t x, int32_t y)
{
    LayerLock lock;
    WindowLayerState& s = State();
    Routed out;
    s.cursor = {x, y};
    OSSetMessagePoint(s.cursor);
    const uint64_t under = WindowAt(s.cursor);
    if (under != s.hover) {
        Record* old = Find(s.hover);
        if (old != nullptr && old->trackLeave) {
            old->trackLeave = false;
            out.left = HandleOf(old->id);
        }
        s.hover = under;
    }
    uint64_t target = Find(s.capture) != nullptr ? s.capture : under;
    Record* r = Find(target);
    if (r == nullptr || (r->style & OS_WS_DISABLED) != 0)
        return out;
    const OSPoint o = Origin(r);
    out.window = HandleOf(target);
    out.client = {x - o.x, y - o.y};
    out.flags = MouseKeyFlags();
    out.doubleClicks = (r->classStyle & 0x0008) != 0;
    return out;
}

OSWindowHandle KeyTarget()
{
    LayerLock lock;
    if (OSWindowHandle focus = LiveHandle(State().focus))
        return focus;
    return LiveHandle(State().active);
}

uint32_t Stamp(uint32_t time) { return time != 0 ? time : OSClockNow(); }

// The window under the pointer chooses the cursor before each mouse message
// (not while another window has the capture): OSM_SETCURSOR with the window
// in wparam, the client hit code 1 and the mouse message in lparam. It is
// posted, so that input never waits for a busy thread.
void PostSetCursor(const Routed& r, uint32_t mouseMessage, uint32_t time, OSPoint point)
{
    if (OSGetCapture() != nullptr)
        return;
    PostTo(r.window, OSM_SETCURSOR, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.window)),
           static_cast<int64_t>(1 | (mouseMessage << 16)), time, point);
}

} // namespace

void OSInputMouseMove(int32_t x, int32_t y, uint32_t time)
{
    const Routed r = RouteMouse(x, y);
    if (r.left != nullptr)
        PostTo(r.left, OSM_MOUSELEAVE, 0, 0, Stamp(time), {x, y});
    if (r.window == nullptr)
        return;
    PostSetCursor(r, OSM_MOUSEMOVE, Stamp(time), {x, y});
    PostTo(r.window, OSM_MOUSEMOVE, r.flags, OSMakePointParam(r.client.x, r.client.y), Stamp(time), {x, y});
}

void OSInputMouseButton(OSMouseButton button, bool down, int32_t clicks, int32_t x, int32_t y, uint32_t time)
{
    static const uint32_t kKeys[3] = {OS_VK_LBUTTON, OS_VK_RBUTTON, OS_VK_MBUTTON};
    static const uint32_t kDown[3] = {OSM_LBUTTONDOWN, OSM_RBUTTONDOWN, OSM_MBUTTONDOWN};
    const int32_t index = static_cast<int32_t>(button);
    if (index < 0 || index > 2)
        return;
    {
        LayerLock lock;
        uint8_t& k = State().keys[kKeys[index]];
        if (down)
            k = static_cast<uint8_t>((k ^ 1) | 0x80);
        else
            k &= 0x7F;
    }
    const Routed r = RouteMouse(x, y);
    if (r.left != nullptr)
        PostTo(r.left, OSM_MOUSELEAVE, 0, 0, Stamp(time), {x, y});
    if (r.window == nullptr)
        return;
    uint32_t message = kDown[index] + (down ? 0 : 1);
    if (down && clicks >= 2 && r.doubleClicks)
        message = kDown[index] + 2;
    PostSetCursor(r, message, Stamp(time), {x, y});
    PostTo(r.window, message, r.flags, OSMakePointParam(r.client.x, r.client.y), Stamp(time), {x, y});
}

void OSInputMouseLeft(uint32_t time)
{
    OSWindowHandle left = nullptr;
    OSPoint at;
    {
        LayerLock lock;
        WindowLayerState& s = State();
        Record* old = Find(s.hover);
        if (old != nullptr && old->trackLeave) {
            old->trackLeave = false;
            left = HandleOf(old->id);
        }
        s.hover = 0;
        at = s.cursor;
    }
    if (left != nullptr)
        PostTo(left, OSM_MOUSELEAVE, 0, 0, Stamp(time), at);
}

void OSInputKey(uint32_t virtualKey, bool down, bool repeat, uint32_t scanCode, uint32_t time)
{
    const uint32_t key = virtualKey & 0xFF;
    bool wasDown;
    bool alt;
    {
        LayerLock lock;
        uint8_t* keys = State().keys;
        wasDown = (keys[key] & 0x80) != 0;
        if (down)
            keys[key] = static_cast<uint8_t>((wasDown ? keys[key] : (keys[key] ^ 1)) | 0x80);
        else
            keys[key] &= 0x7F;
        alt = (keys[OS_VK_MENU] & 0x80) != 0 || (key == OS_VK_MENU && down);
    }
    OSWindowHandle target = KeyTarget();
    if (target == nullptr)
        return;
    int64_t lparam = 1 | (static_cast<int64_t>(scanCode & 0xFF) << 16);
    if (alt)
        lparam |= int64_t{1} << 29;
    if (wasDown || repeat)
        lparam |= int64_t{1} << 30;
    if (!down)
        lparam |= int64_t{1} << 31;
    const bool system = alt || key == 0x79; // F10 is a system key too
    uint32_t message;
    if (system)
        message = down ? OSM_SYSKEYDOWN : OSM_SYSKEYUP;
    else
        message = down ? OSM_KEYDOWN : OSM_KEYUP;
    PostTo(target, message, key, lparam, Stamp(time), OSGetCursorPos());
}

void OSInputText(const char* characters, uint32_t time)
{
    if (characters == nullptr)
        return;
    OSWindowHandle target = KeyTarget();
    if (target == nullptr)
        return;
    for (const char* c = characters; *c != '\0'; ++c)
        PostTo(target, OSM_CHAR, static_cast<uint8_t>(*c), 1, Stamp(time), OSGetCursorPos());
}

void OSInputActivateApplication(bool active, uint32_t time)
{
    std::vector<OSWindowHandle> tops;
    OSWindowHandle frame = nullptr;
    {
        LayerLock lock;
        for (auto& [id, r] : State().windows) {
            if (r->destroying || r->parent != 0 || (r->exStyle & OS_WS_EX_LAYER_INTERNAL) != 0)
                continue;
            tops.push_back(HandleOf(id));
            if (frame == nullptr && (r->style & OS_WS_VISIBLE) != 0)
                frame = HandleOf(id);
        }
        if (Find(State().active) != nullptr)
            frame = HandleOf(State().active);
        if (active && frame != nullptr)
            State().active = IdOf(frame);
    }
    const uint32_t t = Stamp(time);
    if (active) {
        for (OSWindowHandle h : tops)
            PostTo(h, OSM_ACTIVATEAPP, 1, 0, t, OSGetCursorPos());
        if (frame != nullptr)
            PostTo(frame, OSM_ACTIVATE, OS_WA_ACTIVE, 0, t, OSGetCursorPos());
    } else {
        if (frame != nullptr)
            PostTo(frame, OSM_ACTIVATE, OS_WA_INACTIVE, 0, t, OSGetCursorPos());
        for (OSWindowHandle h : tops)
            PostTo(h, OSM_ACTIVATEAPP, 0, 0, t, OSGetCursorPos());
    }
}

void OSInputCloseRequest(uint32_t time)
{
    OSWindowHandle frame = nullptr;
    {
        LayerLock lock;
        if (Find(State().active) != nullptr) {
            frame = HandleOf(State().active);
        } else {
            for (auto& [id, r] : State().windows) {
                if (!r->destroying && r->parent == 0 && (r->style & OS_WS_VISIBLE) != 0) {
                    frame = HandleOf(id);
                    break;
                }
            }
        }
    }
    if (frame != nullptr)
        PostTo(frame, OSM_CLOSE, 0, 0, Stamp(time), OSGetCursorPos());
}

bool OSInputIsKeyDown(uint32_t virtualKey)
{
    LayerLock lock;
    return (State().keys[virtualKey & 0xFF] & 0x80) != 0;
}
