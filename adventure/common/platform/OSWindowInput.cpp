// Input routing and key state: the backends' input (OSInput.h) goes to the
// window concerned on its owner thread; the key tables follow the input and
// the messages that threads take.
#include "platform/OSClock.h"
#include "platform/OSInput.h"
#include "platform/OSWindow.h"
#include "platform/internal/OSWindowInternal.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

namespace {

// Entries of the key tables.
constexpr uint8_t kKeyDown = 0x80;
constexpr uint8_t kKeyToggled = 0x01;

bool IsDown(uint8_t key) { return (key & kKeyDown) != 0; }
// A key goes down; a press toggles it, a repeat (down already) does not.
void PressKey(uint8_t& key)
{
    // From 0x00 a first press gives 0x81, the release leaves 0x01, and the next press gives 0x80.
    // A repeat finds the key down and keeps the toggle bit.
    if (!IsDown(key))
        key ^= kKeyToggled;
    key |= kKeyDown;
}
void ReleaseKey(uint8_t& key) { key &= static_cast<uint8_t>(~kKeyDown); }

// The keys that mouse messages carry as flags in wparam.
struct MouseKey {
    uint32_t flag;
    uint32_t key;
};
// Used in both directions: MouseKeyFlags turns key state into wparam flags, and ObserveTaken turns
// the flags of a taken message back into key state.
constexpr MouseKey kMouseKeys[] = {{OS_MK_LBUTTON, OS_VK_LBUTTON},
                                   {OS_MK_RBUTTON, OS_VK_RBUTTON},
                                   {OS_MK_MBUTTON, OS_VK_MBUTTON},
                                   {OS_MK_SHIFT, OS_VK_SHIFT},
                                   {OS_MK_CONTROL, OS_VK_CONTROL}};

// Bits of a key message's lparam above the repeat count and scan code.
constexpr int64_t kKeyParamAltDown = int64_t{1} << 29;
constexpr int64_t kKeyParamWasDown = int64_t{1} << 30;
// The constant is 64 bits wide, so this bit does not make lparam negative; test the bit itself.
constexpr int64_t kKeyParamReleased = int64_t{1} << 31;

} // namespace

namespace windowlayer {

// Follows the key state of the messages that threads take, so that the key
// state read while handling a message is the state of that message.
void ObserveTaken(const OSMessage& m)
{
    LayerLock lock;
    // There are two key tables. State().keys changes as input arrives, messageKeys changes here as
    // messages are taken, so it can lag behind while messages wait in a queue.
    uint8_t* keys = State().messageKeys;
    switch (m.id) {
    case OSM_KEYDOWN:
    case OSM_SYSKEYDOWN:
        PressKey(keys[m.wparam & 0xFF]);
        break;
    case OSM_KEYUP:
    case OSM_SYSKEYUP:
        ReleaseKey(keys[m.wparam & 0xFF]);
        break;
    default:
        if (m.id >= OSM_MOUSEFIRST && m.id <= OSM_MOUSELAST) {
            for (const MouseKey& e : kMouseKeys) {
                // A mouse message states all the keys of the table, so a missing flag means the
                // key is up. The down bit is set directly rather than through PressKey, which
                // leaves the toggle bit untouched.
                if ((m.wparam & e.flag) != 0)
                    keys[e.key] |= kKeyDown;
                else
                    ReleaseKey(keys[e.key]);
            }
        }
        break;
    }
}

} // namespace windowlayer

OSPoint OSGetCursorPos()
{
    LayerLock lock;
    return State().cursor;
}

int16_t OSGetKeyState(uint32_t virtualKey)
{
    LayerLock lock;
    const uint8_t k = State().messageKeys[virtualKey & 0xFF];
    // A key that is down and toggled (0x81) gives 0x8001, which is -32767 as int16_t; one that is
    // up and toggled gives 1.
    return static_cast<int16_t>((IsDown(k) ? 0x8000 : 0) | (k & kKeyToggled));
}

// Input routing -----------------------------------------------------------------------------

namespace {

// Takes no lock itself: the caller must hold it, as RouteMouse does.
uint64_t MouseKeyFlags()
{
    const uint8_t* keys = State().keys;
    uint64_t flags = 0;
    for (const MouseKey& e : kMouseKeys)
        if (IsDown(keys[e.key]))
            flags |= e.flag;
    return flags;
}

// The result of RouteMouse, used after its lock is gone. A null window means there is no mouse
// message to post, but left may be set even then.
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
            // The request is good for one leave; the window has to call OSTrackMouseLeave again
            // for the next.
            old->trackLeave = false;
            out.left = HandleOf(old->id);
        }
        s.hover = under;
    }
    // The capture decides only who gets the message. The hover window above still follows the
    // pointer, so leaves are reported during a capture too.
    uint64_t target = Find(s.capture) != nullptr ? s.capture : under;
    Record* r = Find(target);
    // A disabled target swallows the input; it is not passed on to a parent or to another window.
    if (r == nullptr || (r->style & OS_WS_DISABLED) != 0)
        return out;
    const OSPoint o = Origin(r);
    out.window = HandleOf(target);
    // With the window's origin at (100, 50), a pointer at (130, 70) becomes (30, 20). During a
    // capture the pointer may lie outside the window, so the values can be negative.
    out.client = {x - o.x, y - o.y};
    out.flags = MouseKeyFlags();
    out.doubleClicks = (r->classStyle & OS_CS_DBLCLKS) != 0;
    return out;
}

OSWindowHandle KeyTarget()
{
    LayerLock lock;
    // Keys and text go to the focus window and fall back to the active window when there is none.
    if (OSWindowHandle focus = LiveHandle(State().focus))
        return focus;
    return LiveHandle(State().active);
}

// A time of 0 counts as not given and is replaced by the layer's clock.
uint32_t Stamp(uint32_t time) { return time != 0 ? time : OSClockNow(); }

// The window under the pointer chooses the cursor before each mouse message
// (not while another window has the capture): OSM_SETCURSOR with the window
// in wparam, the client hit code and the mouse message in lparam. It is
// posted, so that input never waits for a busy thread.
void PostSetCursor(const Routed& r, uint32_t mouseMessage, uint32_t time, OSPoint point)
{
    if (OSGetCapture() != nullptr)
        return;
    // The low word of lparam holds the hit code and the high word the mouse message.
    PostTo(r.window, OSM_SETCURSOR, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.window)),
           static_cast<int64_t>(OS_HTCLIENT | (mouseMessage << 16)), time, point);
}

} // namespace

void OSInputMouseMove(int32_t x, int32_t y, uint32_t time)
{
    const Routed r = RouteMouse(x, y);
    // Posted before the test for a target, because the pointer may have left one window without
    // entering another.
    if (r.left != nullptr)
        PostTo(r.left, OSM_MOUSELEAVE, 0, 0, Stamp(time), {x, y});
    if (r.window == nullptr)
        return;
    PostSetCursor(r, OSM_MOUSEMOVE, Stamp(time), {x, y});
    PostTo(r.window, OSM_MOUSEMOVE, r.flags, OSMakePointParam(r.client.x, r.client.y), Stamp(time), {x, y});
}

void OSInputMouseButton(OSMouseButton button, bool down, int32_t clicks, int32_t x, int32_t y, uint32_t time)
{
    // Both tables are indexed by the value of the button, so their order must match OSMouseButton.
    static const uint32_t kKeys[3] = {OS_VK_LBUTTON, OS_VK_RBUTTON, OS_VK_MBUTTON};
    static const uint32_t kDown[3] = {OSM_LBUTTONDOWN, OSM_RBUTTONDOWN, OSM_MBUTTONDOWN};
    const int32_t index = static_cast<int32_t>(button);
    if (index < 0 || index > 2)
        return;
    {
        // The key table changes before RouteMouse collects the flags, so a down message carries
        // its own button's flag and an up message does not.
        LayerLock lock;
        uint8_t& k = State().keys[kKeys[index]];
        if (down)
            k = static_cast<uint8_t>((k ^ kKeyToggled) | kKeyDown);
        else
            ReleaseKey(k);
    }
    const Routed r = RouteMouse(x, y);
    if (r.left != nullptr)
        PostTo(r.left, OSM_MOUSELEAVE, 0, 0, Stamp(time), {x, y});
    if (r.window == nullptr)
        return;
    // Relies on the ids of each button being consecutive: down, then up, then double click. The
    // double click replaces the down message, and only for window classes that ask for it; others
    // get a second plain down.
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
        // With no hover window left, the pointer's return counts as entering a window anew.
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
        // Read before the table changes, otherwise a release would find its own key already up.
        wasDown = IsDown(keys[key]);
        if (down)
            PressKey(keys[key]);
        else
            ReleaseKey(keys[key]);
        // Read after the change, so the press of Alt itself already counts as a system key.
        alt = IsDown(keys[OS_VK_MENU]);
    }
    OSWindowHandle target = KeyTarget();
    if (target == nullptr)
        return;
    // Repeat count 1 in the low word, scan code in bits 16 to 23: scan code 0x1E gives 0x001E0001.
    // Releasing that key when it was held, without Alt, gives 0xC01E0001.
    int64_t lparam = 1 | (static_cast<int64_t>(scanCode & 0xFF) << 16);
    if (alt)
        lparam |= kKeyParamAltDown;
    if (wasDown || repeat)
        lparam |= kKeyParamWasDown;
    if (!down)
        lparam |= kKeyParamReleased;
    const bool system = alt || key == OS_VK_F10; // F10 is a system key too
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
    // Each byte becomes a message of its own. The cast to uint8_t keeps a byte such as 0xE9 from
    // being sign-extended in wparam.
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
            // The first visible top-level window is only a fallback; an active window that still
            // exists replaces it below.
            if (frame == nullptr && (r->style & OS_WS_VISIBLE) != 0)
                frame = HandleOf(id);
        }
        if (Find(State().active) != nullptr)
            frame = HandleOf(State().active);
        // Only activation writes the active window. Deactivation leaves it in place, so the same
        // window is chosen when the application comes back.
        if (active && frame != nullptr)
            State().active = IdOf(frame);
    }
    const uint32_t t = Stamp(time);
    if (active) {
        // On activation the top-level windows hear of the application first and the frame is
        // activated last; deactivation runs the other way round.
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
    // This only asks: nothing is destroyed here, and what follows is up to the window that takes
    // the message.
    if (frame != nullptr)
        PostTo(frame, OSM_CLOSE, 0, 0, Stamp(time), OSGetCursorPos());
}

bool OSInputIsKeyDown(uint32_t virtualKey)
{
    LayerLock lock;
    // Reads the table that follows arriving input, so the answer may be ahead of OSGetKeyState.
    return IsDown(State().keys[virtualKey & 0xFF]);
}
