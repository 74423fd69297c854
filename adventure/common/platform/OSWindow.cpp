// Window records and the tree they make: creation and destruction, the
// procedures, the data a window holds, geometry, visibility and relations.
#include "platform/OSWindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/OSCursor.h"
#include "platform/internal/OSWindowInternal.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

namespace windowlayer {

// Allocated once and not deleted, so the state can still be used while static objects are
// destroyed at exit.
WindowLayerState& State()
{
    static auto* state = new WindowLayerState;
    return *state;
}

// Hides windows whose destruction has begun, which makes most calls treat them as gone. The
// pointer belongs to the map, so use it under the LayerLock and look it up again after unlocking.
Record* Find(uint64_t id)
{
    if (id == 0)
        return nullptr;
    auto& windows = State().windows;
    auto it = windows.find(id);
    return it == windows.end() || it->second->destroying ? nullptr : it->second.get();
}
Record* Find(OSWindowHandle h) { return Find(IdOf(h)); }
// Turns a stored id back into a handle, or into null when that window has gone or is being
// destroyed.
OSWindowHandle LiveHandle(uint64_t id) { return Find(id) != nullptr ? HandleOf(id) : nullptr; }
// Also finds windows being destroyed. The last messages, the user data, the properties and the
// removal of the record depend on that.
Record* FindAny(uint64_t id)
{
    auto& windows = State().windows;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.get();
}

// Each rect is relative to its parent, so the screen position is the sum up the chain: a child at
// (10, 20) in a top-level window at (100, 50) has its origin at (110, 70). The caller holds the
// lock.
OSPoint Origin(const Record* r)
{
    OSPoint p{r->rect.left, r->rect.top};
    for (const Record* parent = Find(r->parent); parent != nullptr; parent = Find(parent->parent)) {
        p.x += parent->rect.left;
        p.y += parent->rect.top;
    }
    return p;
}

// A window shows when it and its ancestors all carry the visible bit; one hidden ancestor is
// enough to hide it.
bool Visible(const Record* r)
{
    for (; r != nullptr; r = r->parent != 0 ? Find(r->parent) : nullptr)
        if ((r->style & OS_WS_VISIBLE) == 0)
            return false;
    return true;
}

// Copies the procedure under the lock and calls it after unlocking, so the procedure is free to
// call back into the layer. FindAny lets the destroy messages through. The call runs on the
// calling thread, whoever owns the window, and gives 0 when there is no procedure.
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

OSThreadId OwnerOf(OSWindowHandle h)
{
    LayerLock lock;
    Record* r = Find(h);
    return r != nullptr ? r->owner : 0;
}

// Derives the frame's visibility from the top-level windows: it shows while at least one of them
// is visible. The new value is stored under the lock and passed on after it, and an unchanged
// value is not reported.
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

namespace {

// The deepest visible child of r under a point of r's client area (r itself
// when there is none); later children lie on top.
Record* DeepestAt(Record* r, OSPoint p)
{
    // Goes down one level per round, moving p into the child's coordinates. With p at (30, 30) and
    // a child at (10, 20), the next round tests (20, 10) against that child's children. A child is
    // therefore hit only where its parent is hit too.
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
    // Ids grow with each creation, so walking the records backwards tries the newest top-level
    // window first, and it counts as the one on top.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Record* r = it->second.get();
        if (!r->destroying && r->parent == 0 && (r->style & OS_WS_VISIBLE) != 0 && r->rect.Contains(p.x, p.y))
            return r;
    }
    return nullptr;
}

} // namespace

// The caller holds the lock. Disabled windows are found as well, unlike in OSChildWindowFromPoint.
uint64_t WindowAt(OSPoint screen)
{
    Record* top = TopLevelAt(screen);
    if (top == nullptr)
        return 0;
    OSPoint p{screen.x - top->rect.left, screen.y - top->rect.top};
    return DeepestAt(top, p)->id;
}

} // namespace windowlayer

namespace {

// Clears the references to the id before the record itself goes, so that no list, timer or held id
// names a window that no longer exists.
void RemoveRecord(uint64_t id)
{
    LayerLock lock;
    WindowLayerState& s = State();
    Record* r = FindAny(id);
    if (r == nullptr)
        return;
    // The parent may be in the middle of its own destruction, which is why FindAny looks it up.
    if (Record* parent = FindAny(r->parent)) {
        auto& siblings = parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == id) {
                siblings.erase(it);
                break;
            }
        }
    }
    auto& timers = s.timers;
    // Counts down because erasing entry i shifts the later ones: after removing entry 2, the next
    // one to test is 1, which has not moved.
    for (size_t i = timers.size(); i-- > 0;)
        if (timers[i].window == id)
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
    for (uint64_t* held : {&s.focus, &s.active, &s.capture, &s.hover})
        if (*held == id)
            *held = 0;
    // Frees the record, so r must not be used after this line.
    s.windows.erase(id);
}

} // namespace

// Creation and destruction ---------------------------------------------------

OSWindowHandle OSCreateWindow(const char* className, uint32_t style, uint32_t exStyle, const OSRect& rect,
                              OSWindowHandle parent, void* createParam)
{
    // Runs before the lock is taken.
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
            // Find refuses a parent that is being destroyed, so no child can be added after
            // OSDestroyWindow has copied the list of children.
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
        // Created hidden even when asked to be visible. OSShowWindow sets the bit at the end; were
        // it set already, that call would see no change and send nothing.
        record->style = style & ~OS_WS_VISIBLE;
        record->exStyle = exStyle;
        record->rect = rect;
        record->parent = parentRecord != nullptr ? parentRecord->id : 0;
        if (parentRecord != nullptr)
            parentRecord->children.push_back(id);
        State().windows[id] = std::move(record);
    }
    OSWindowHandle h = HandleOf(id);
    // Lives on this stack frame, so a procedure may use the pointer in lparam during the two
    // creation messages but must not keep it.
    OSCreateStruct create;
    create.createParam = createParam;
    create.parent = parent;
    create.style = style;
    create.exStyle = exStyle;
    create.rect = rect;
    create.className = className;
    const int64_t lparam = static_cast<int64_t>(reinterpret_cast<intptr_t>(&create));
    // Zero refuses the window before it counts as created, so the record is dropped without any
    // destroy messages.
    if (CallProc(h, OSM_NCCREATE, 0, lparam) == 0) {
        RemoveRecord(id);
        return nullptr;
    }
    // Here the window has been through OSM_NCCREATE, so a refusal takes the full path with
    // OSM_DESTROY and OSM_NCDESTROY.
    if (CallProc(h, OSM_CREATE, 0, lparam) == -1) {
        OSDestroyWindow(h);
        return nullptr;
    }
    // The procedure may have destroyed the window while handling OSM_CREATE, or may do so while it
    // is shown, hence the check here and again on return.
    if ((style & OS_WS_VISIBLE) != 0 && OSIsWindow(h))
        OSShowWindow(h, true);
    return OSIsWindow(h) ? h : nullptr;
}

// Works only on the thread that owns the window. The order is OSM_DESTROY to the window, then its
// children, then OSM_NCDESTROY, and last the record, so a procedure can still reach its children
// in the first message and its user data in the last.
bool OSDestroyWindow(OSWindowHandle window)
{
    const uint64_t id = IdOf(window);
    std::vector<uint64_t> children;
    {
        LayerLock lock;
        Record* r = Find(id);
        if (r == nullptr || r->owner != OSGetCurrentThreadId())
            return false;
        // From here Find no longer sees the window, so a second call from inside a procedure
        // returns false instead of starting over.
        r->destroying = true;
        // A copy, because each child destroyed below removes itself from the parent's own list.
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
            // A procedure may have destroyed this child already.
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
                // Without a parent it would count as a top-level window; clearing the visible bit
                // keeps it from holding the frame open or taking hits.
                c->parent = 0;
                c->style &= ~OS_WS_VISIBLE;
            }
        }
        // Called outside the lock, since it runs the child's procedure.
        if (own)
            OSDestroyWindow(HandleOf(child));
    }
    CallProc(window, OSM_NCDESTROY, 0, 0);
    RemoveRecord(id);
    // Follows the removal, since this may have been the last visible top-level window.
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
    // OSCreateWindow reads 0 as a refusal, so the default must be 1. OSM_CREATE can fall to the
    // default 0, because there only -1 refuses.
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

// Returns the procedure it replaces, so that the new one can pass messages on through
// OSCallWindowProc. Messages already being handled finish in the old procedure; the next CallProc
// picks up the new one.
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

// Uses FindAny so that a procedure can still reach its data in OSM_DESTROY and OSM_NCDESTROY. A
// result of 0 may mean no window or a previous value of 0.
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
    // An existing name has its value replaced, so a name occurs at most once and removal can stop
    // at the first match.
    for (auto& [key, v] : r->properties) {
        if (key == name) {
            v = value;
            return true;
        }
    }
    r->properties.emplace_back(name, value);
    return true;
}

// Null may mean no window, no such property or a stored null.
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

// Hands the stored pointer back without freeing what it points to; that remains the caller's
// business.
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
        // The copy lets the title be passed on after unlocking, when another thread may already be
        // changing the text.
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
    // Emptied before the lookup, so the caller gets a valid string even when the window is gone.
    buffer[0] = '\0';
    LayerLock lock;
    Record* r = Find(window);
    if (r == nullptr)
        return 0;
    int32_t n = static_cast<int32_t>(r->text.size());
    // Leaves room for the terminator: with size 5, "Window" becomes "Wind" and the result is 4.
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
    // The stored rect is relative to the parent, so only its size is used here: 100 by 50 with an
    // origin at (110, 70) gives {110, 70, 210, 120}.
    const OSPoint o = Origin(r);
    *screenRect = {o.x, o.y, o.x + r->rect.Width(), o.y + r->rect.Height()};
    return true;
}

// The client area is the whole window, with no border taken off, so both have the same origin and
// the conversions below can use Origin directly.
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
    // Told of the request before the window is looked up: it sees the raw arguments, even for a
    // dead handle or a call that changes nothing. It runs without the lock, so it may call the
    // layer.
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
        // The move is applied first and keeps the size; the resize then measures from the new
        // corner. {10, 20, 110, 70} moved to (30, 40) is {30, 40, 130, 90}, and resized to 200 by
        // 80 it is {30, 40, 230, 120}.
        OSRect next = r->rect;
        if ((flags & OS_SWP_NOMOVE) == 0) {
            next.right = x + r->rect.Width();
            next.bottom = y + r->rect.Height();
            next.left = x;
            next.top = y;
        }
        if ((flags & OS_SWP_NOSIZE) == 0) {
            // A negative width or height counts as 0, so the rect does not turn inside out.
            next.right = next.left + (width > 0 ? width : 0);
            next.bottom = next.top + (height > 0 ? height : 0);
        }
        moved = next.left != r->rect.left || next.top != r->rect.top;
        sized = next.Width() != r->rect.Width() || next.Height() != r->rect.Height();
        r->rect = next;
        // Kept for the messages below, which are sent after unlocking, when the record may have
        // changed or gone.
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
    // Both are set under one lock, as OSSetWindowPos reads both under one, so an observer is not
    // paired with another's context. Null turns observing off.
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
        // Decided under the lock, before any procedure runs. Only a top-level window being shown
        // takes activation, and only when no live window has it.
        activate = show && topLevel && Find(State().active) == nullptr;
    }
    OSSendMessage(window, OSM_SHOWWINDOW, show ? 1 : 0, 0);
    if (show) {
        OSInvalidateRect(window, nullptr, true);
        // Showing a window uncovers its descendants as well, so those now visible need painting
        // too; the ones with a hidden ancestor are passed over.
        for (OSWindowHandle descendant : OSGetDescendantWindows(window))
            if (OSIsWindowVisible(descendant))
                OSInvalidateRect(descendant, nullptr, true);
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

// Returns whether the window was disabled before, not whether the call succeeded.
bool OSEnableWindow(OSWindowHandle window, bool enable)
{
    bool wasDisabled = false;
    {
        LayerLock lock;
        Record* r = Find(window);
        if (r == nullptr)
            return false;
        wasDisabled = (r->style & OS_WS_DISABLED) != 0;
        // The two flags are opposites, so differing values mean nothing changes: a window that is
        // not disabled (false) asked to enable (true) returns here without a message.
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
    // Starts at the window's parent, so a window is not its own child, and climbs all the way up,
    // so grandchildren count as well.
    for (Record* p = Find(r->parent); p != nullptr; p = Find(p->parent))
        if (p->id == want)
            return true;
    return false;
}

// Listed from bottom to top, as later children lie over earlier ones. The handles are a snapshot
// and may be dead by the time the caller uses them.
std::vector<OSWindowHandle> OSGetChildWindows(OSWindowHandle parent)
{
    LayerLock lock;
    std::vector<OSWindowHandle> children;
    if (Record* r = Find(parent)) {
        for (uint64_t c : r->children)
            if (Find(c) != nullptr)
                children.push_back(HandleOf(c));
    }
    return children;
}

namespace {
// Lists each child directly before its own descendants. A child being destroyed is left out with
// everything below it. The caller holds the lock.
void CollectDescendants(const Record* r, std::vector<OSWindowHandle>& windows)
{
    for (uint64_t c : r->children) {
        const Record* child = Find(c);
        if (child == nullptr)
            continue;
        windows.push_back(HandleOf(c));
        CollectDescendants(child, windows);
    }
}
} // namespace

std::vector<OSWindowHandle> OSGetDescendantWindows(OSWindowHandle parent)
{
    LayerLock lock;
    std::vector<OSWindowHandle> windows;
    if (const Record* r = Find(parent))
        CollectDescendants(r, windows);
    return windows;
}

std::vector<OSWindowHandle> OSGetThreadWindows(uint32_t threadId)
{
    LayerLock lock;
    std::vector<OSWindowHandle> windows;
    // Only top-level windows count, and those marked with OS_WS_EX_LAYER_INTERNAL are left out.
    for (auto& [id, r] : State().windows)
        if (!r->destroying && r->parent == 0 && r->owner == threadId && (r->exStyle & OS_WS_EX_LAYER_INTERNAL) == 0)
            windows.push_back(HandleOf(id));
    return windows;
}

OSWindowHandle OSChildWindowFromPoint(OSWindowHandle parent, OSPoint clientPoint)
{
    LayerLock lock;
    Record* r = Find(parent);
    // The far edges are outside: in a window 100 wide, x = 99 is in and x = 100 is not.
    if (r == nullptr || clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= r->rect.Width() ||
        clientPoint.y >= r->rect.Height())
        return nullptr;
    // Looks one level deep, from the topmost child down, and passes over hidden and disabled
    // children so that one beneath them can be found. With no hit the answer is the parent itself,
    // while null means the point lies outside it.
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
