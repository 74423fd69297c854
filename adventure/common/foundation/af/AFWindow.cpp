/*
 * Binds window and control objects to native handles and turns the messages of those handles into
 * method calls. A handle is created with the object as its creation parameter; the window
 * procedure stores the link during OSM_NCCREATE, as a named property for a window and as user data
 * for a control, and later messages find the object through it. HandleMessage returns true when it
 * has dealt with a message and false to pass it on. Activation, movement and palette changes go
 * down to the child windows as kAFMessage messages, which controls turn back into method calls.
 */
#include "foundation/af/AFWindow.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/af/AFApplication.h"
#include "foundation/uu/UUDelete.h"
#include "foundation/uu/UUOwned.h"
#include "platform/OSCursor.h"

// Optional hook that Register asks for a class's own cursor; while it is null, classes get the
// system arrow.
OSCursor* (*AFLoadProgramCursor)(int32_t id) = nullptr;
// Null while no window holds a reference, in which case AFWindow::FromWindow finds no object for
// any handle.
std::atomic<const char*> AFWindowAtom{nullptr};

// No extra bytes, no small icon, the system arrow: those fields stay 0.
AFWindowClass AFDefaultWindowClass = {
    .style = OS_CS_OWNDC | OS_CS_DBLCLKS,
    .iconFromProgram = 1,
    .icon = 425,
    .background = 13, // the application-workspace colour + 1
    .menuName = 425,
    .className = "AFDefaultWindowClass",
    .windowProc = &AFWindow::WindowProc,
};

namespace {

// The name of the window property that holds a window's object. It stands
// while at least one window holds a reference to it.
const char kWindowAtomText[] = "Nivelo APFW";
// References and the name change together under one lock.
std::mutex gAtomLock;
// Counts the windows bound to an object. With two windows the count is 2; the first release leaves
// 1 and the name stands, the second reaches 0 and clears it.
int32_t gAtomReferences = 0;

void AddAtomReference()
{
    std::lock_guard<std::mutex> lock(gAtomLock);
    ++gAtomReferences;
    AFWindowAtom.store(kWindowAtomText);
}

void ReleaseAtomReference()
{
    std::lock_guard<std::mutex> lock(gAtomLock);
    if (gAtomReferences > 0 && --gAtomReferences == 0)
        AFWindowAtom.store(nullptr);
}

AFApplication* Application() { return AFTheApplication.load(std::memory_order_acquire); }

} // namespace

// Makes sure a class of this name exists and returns false when it has no name or the system
// refuses it. Only the name, procedure, style and cursor are handed on.
bool AFWindowClass::Register() const
{
    if (className == nullptr)
        return false;
    OSWindowClassInfo existing;
    // A class already known by this name counts as success, so further windows can share it. Its
    // other fields are not compared: two different descriptions must not use the same name.
    if (OSGetWindowClassInfo(className, &existing))
        return true;
    OSWindowClassInfo info;
    info.name = className;
    info.windowProc = windowProc;
    info.style = style;
    info.cursor = nullptr;
    if (cursorFromProgram != 0 && AFLoadProgramCursor != nullptr)
        info.cursor = AFLoadProgramCursor(cursor);
    // Reached both when no program cursor was asked for and when loading one gave null, so a
    // missing cursor does not stop the registration.
    if (info.cursor == nullptr)
        info.cursor = OSGetArrowCursor();
    return OSRegisterWindowClass(info);
}

// AFWindow ---------------------------------------------------------------

AFWindow::AFWindow(const AFWindowDescriptor& descriptor)
{
    // On failure the constructor just returns without creating a handle; the methods that need one
    // test hwnd_ for null first.
    if (descriptor.windowClass == nullptr || !descriptor.windowClass->Register())
        return;
    // Windows of the layer have no frame: the frame box is the client box.
    OSRect rect{descriptor.box.left, descriptor.box.top, descriptor.box.right, descriptor.box.bottom};
    // Passing this as the creation parameter is what lets WindowProc bind the object. It sets
    // hwnd_ already during OSM_NCCREATE, so messages handled inside this call see a valid handle
    // before the assignment here.
    hwnd_ =
        OSCreateWindow(descriptor.windowClass->className, descriptor.style, descriptor.exStyle, rect, nullptr, this);
    // No menus or accelerator tables exist on the layer; menu and
    // accelerators stay null.
}

// Takes the object apart in a fixed order: the application forgets it, the palette is freed, the
// controls that die with the window are deleted, the property is removed, and the handle is
// destroyed last.
AFWindow::~AFWindow()
{
    AFApplication* application = Application();
    if (application != nullptr && application->GetActiveWindow() == this)
        application->SetActiveWindow(nullptr);
    if (palette_ != nullptr)
        ALDelete(palette_);
    palette_ = nullptr;

    if (hwnd_ != nullptr) {
        // Control objects of child windows that are to die with this window.
        // A child of another thread is asked to destroy its object there.
        const std::vector<OSWindowHandle> children = OSGetDescendantWindows(hwnd_);
        const uint32_t self = OSGetCurrentThreadId();
        // Deepest first, so that a control's own child controls go before it.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            OSWindowHandle child = *it;
            // Deleting a control destroys its window together with the windows nested in it, so a
            // handle from the list collected above may no longer exist.
            if (!OSIsWindow(child))
                continue;
            if (OSGetWindowThreadId(child) != self) {
                // AFControl::WindowProc receives this on the child's own thread and makes the same
                // DeletesWithWindow test there before it deletes the object.
                OSSendMessage(child, kAFMessageDestroyWithWindow, 0, 0);
                continue;
            }
            AFControl* control = AFControl::FromWindow(child);
            if (control != nullptr && control->DeletesWithWindow())
                delete control;
        }
        // The link has to go before OSDestroyWindow: messages sent during the destruction then
        // find no object and get default handling, instead of reaching one whose destructor is
        // running. The reference is released only if the property was really there, which keeps
        // the count equal to the bound windows.
        const char* atom = AFWindowAtom.load();
        if (atom != nullptr && OSRemoveWindowProperty(hwnd_, atom) != nullptr)
            ReleaseAtomReference();
        OSDestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

// Returns null for a handle without the property, so it can be asked about windows that are not
// bound to an AFWindow.
AFWindow* AFWindow::FromWindow(OSWindowHandle window)
{
    const char* atom = AFWindowAtom.load();
    if (atom == nullptr)
        return nullptr;
    return static_cast<AFWindow*>(OSGetWindowProperty(window, atom));
}

// Entry point for the messages of each window whose class names this procedure. Messages that
// arrive before OSM_NCCREATE or after the property is removed have no object and go to the default
// procedure.
int64_t AFWindow::WindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    AFWindow* object = nullptr;
    if (message == OSM_NCCREATE) {
        const auto* create = reinterpret_cast<const OSCreateStruct*>(static_cast<intptr_t>(lparam));
        object = create != nullptr ? static_cast<AFWindow*>(create->createParam) : nullptr;
        if (object != nullptr) {
            // The reference comes first because it also sets the name: for the first window
            // AFWindowAtom is still null until this call returns.
            AddAtomReference();
            object->hwnd_ = window;
            OSSetWindowProperty(window, AFWindowAtom.load(), object);
        }
    } else {
        object = FromWindow(window);
    }
    // The object may be gone once HandleMessage returns (a window that
    // closes itself); only the local result is read after the call.
    int64_t result = 0;
    if (object != nullptr && object->HandleMessage(window, message, wparam, lparam, &result))
        return result;
    return OSDefWindowProc(window, message, wparam, lparam);
}

// Sends one message to the child windows at all depths, so a control need not forward it to its
// own children. The handles are collected before the first send.
void AFWindow::SendToChildren(uint32_t message)
{
    if (hwnd_ == nullptr)
        return;
    for (OSWindowHandle child : OSGetDescendantWindows(hwnd_))
        OSSendMessage(child, message, 0, 0);
}

void AFWindow::OnApplicationActivate() { SendToChildren(kAFMessageApplicationActivate); }
void AFWindow::OnApplicationDeactivate() { SendToChildren(kAFMessageApplicationDeactivate); }

// Tells the controls first and restores the focus afterwards. The saved control is used only when
// no control of this window has the focus by then; with nothing saved, the call below clears the
// focus.
void AFWindow::OnActivate()
{
    SendToChildren(kAFMessageWindowActivate);
    // The saved control may have been destroyed since the window was
    // deactivated: it is only used while it is still bound to one of the
    // window's child windows.
    if (savedFocusControl_ != nullptr && !HasControl(savedFocusControl_))
        savedFocusControl_ = nullptr;
    if (GetFocusedControl() == nullptr)
        SetFocusedControl(savedFocusControl_);
}

// Compares addresses only and does not read through control, so a pointer to an already deleted
// control may be passed. OnActivate depends on that.
bool AFWindow::HasControl(const AFControl* control) const
{
    if (hwnd_ == nullptr || control == nullptr)
        return false;
    for (OSWindowHandle child : OSGetDescendantWindows(hwnd_))
        if (AFControl::FromWindow(child) == control)
            return true;
    return false;
}

void AFWindow::OnDeactivate()
{
    // A null result leaves the saved control as it was, so deactivating twice, or after the focus
    // has already gone, does not lose the control to return to.
    AFControl* focused = GetFocusedControl();
    if (focused != nullptr)
        savedFocusControl_ = focused;
    SendToChildren(kAFMessageWindowDeactivate);
}

void AFWindow::OnMoved() { SendToChildren(kAFMessageWindowMoved); }
void AFWindow::OnPaletteChanged() { SendToChildren(kAFMessagePaletteChanged); }

// The range HandleMessage applies to resizing: 0 to 30000 in both directions.
void AFWindow::GetClientSizeLimits(AFClientSizeLimits* limits)
{
    limits->minimum = UUDeltaBase(0, 0);
    limits->maximum = UUDeltaBase(30000, 30000);
}

void AFWindow::ApplyVisible(bool visible) { OSShowWindow(hwnd_, visible); }

// A true return makes WindowProc give *result back to the system; false sends the message on to
// OSDefWindowProc. As *result starts at 0, cases that need another answer must set it.
bool AFWindow::HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                             int64_t* result)
{
    switch (message) {
    case OSM_MOVE:
        if (hwnd_ != nullptr)
            OnMoved();
        return true;
    case OSM_SIZE:
        // A new size is reported to the controls as a move. Other kinds of size change, such as
        // minimizing, get default handling.
        if (wparam == OS_SIZE_RESTORED || wparam == OS_SIZE_MAXIMIZED) {
            if (hwnd_ != nullptr)
                OnMoved();
            return true;
        }
        return false;
    case OSM_ACTIVATE: {
        // The low 16 bits hold the state and the high 16 bits tell whether the window is
        // minimized: 0x00010001 gives state 1 and minimized true. A minimized window is not made
        // the active one and restores no focus.
        const uint32_t state = static_cast<uint32_t>(wparam & 0xFFFF);
        const bool minimized = ((wparam >> 16) & 0xFFFF) != 0;
        if (state == OS_WA_ACTIVE || state == OS_WA_CLICKACTIVE) {
            if (!minimized) {
                AFApplication* application = Application();
                if (application != nullptr)
                    application->SetActiveWindow(this);
                OnActivate();
            }
        } else {
            OnDeactivate();
        }
        return true;
    }
    case OSM_CLOSE:
        // A refused close also returns true, so the default procedure does not get to act on the
        // message.
        if (CanClose()) {
            // This object is gone after the next line: nothing of it is
            // touched again.
            UUOwned<AFWindow>::DestroyObject(this);
            // Read from the global and not from a member, since this object no longer exists. The
            // application quits once the last window is gone.
            AFApplication* application = Application();
            if (application != nullptr && application->FindAnyWindow() == nullptr)
                application->Quit();
        }
        return true;
    case OSM_ACTIVATEAPP:
        if (wparam != 0)
            OnApplicationActivate();
        else
            OnApplicationDeactivate();
        return true;
    case OSM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<AFMinMaxInfo*>(static_cast<intptr_t>(lparam));
        if (info == nullptr)
            return true;
        AFClientSizeLimits limits;
        GetClientSizeLimits(&limits);
        // The layer's windows have no frame, so nothing is added.
        const OSPoint maximum{limits.maximum.dx, limits.maximum.dy};
        const OSPoint minimum{limits.minimum.dx, limits.minimum.dy};
        // Maximum sizes are only ever lowered and minimum sizes only raised: with the limit of
        // 30000, a proposed 32000 becomes 30000 while 1920 stays.
        if (info->maxSize.x > maximum.x)
            info->maxSize.x = maximum.x;
        if (info->maxSize.y > maximum.y)
            info->maxSize.y = maximum.y;
        if (info->maxTrackSize.x > maximum.x)
            info->maxTrackSize.x = maximum.x;
        if (info->maxTrackSize.y > maximum.y)
            info->maxTrackSize.y = maximum.y;
        if (info->minTrackSize.x < minimum.x)
            info->minTrackSize.x = minimum.x;
        if (info->minTrackSize.y < minimum.y)
            info->minTrackSize.y = minimum.y;
        return true;
    }
    case OSM_NOTIFY: {
        // The notification goes back to the control that sent it, and that control's answer
        // becomes the result.
        const auto* header = reinterpret_cast<const AFNotifyHeader*>(static_cast<intptr_t>(lparam));
        *result = header != nullptr ? OSSendMessage(header->from, message, wparam, lparam) : 0;
        return true;
    }
    case OSM_COMMAND: {
        if (lparam != 0) {
            OSSendNotifyMessage(reinterpret_cast<OSWindowHandle>(static_cast<intptr_t>(lparam)), message, wparam,
                                lparam);
            return true;
        }
        // Without a control handle the command comes from a menu (0) or an accelerator (1). A
        // wparam of 0x00010065 gives code 1 and calls OnCommand(101).
        const uint32_t code = static_cast<uint32_t>((wparam >> 16) & 0xFFFF);
        if (code == 0 || code == 1) {
            OnCommand(static_cast<int32_t>(wparam & 0xFFFF));
            return true;
        }
        return false;
    }
    case OSM_INITMENU:
        OnInitMenu();
        return true;
    case OSM_HSCROLL:
    case OSM_VSCROLL: {
        auto from = reinterpret_cast<OSWindowHandle>(static_cast<intptr_t>(lparam));
        // The test against window matters: passing on a scroll message that names this window
        // itself would send it straight back here without end.
        if (from != nullptr && from != window) {
            *result = OSSendMessage(from, message, wparam, lparam);
            return true;
        }
        return false;
    }
    case OSM_QUERYNEWPALETTE:
        RealizePalette();
        *result = 1;
        return true;
    case OSM_PALETTECHANGED:
        // A change this window caused itself is left alone; answering it by realizing again could
        // set off the next change.
        if (reinterpret_cast<OSWindowHandle>(wparam) == window)
            return false;
        RealizePalette();
        *result = 1;
        return true;
    default:
        break;
    }
    // The whole range of colour requests, both ends included, is answered by the control named in
    // lparam, so each control picks its own colours.
    if (message >= OSM_CTLCOLORMSGBOX && message <= OSM_CTLCOLORSTATIC) {
        *result = OSSendMessage(reinterpret_cast<OSWindowHandle>(static_cast<intptr_t>(lparam)), message, wparam,
                                lparam);
        return true;
    }
    return false;
}

// The layer's display is true colour: realising a palette there changes no
// system entries, so the window never needs repainting for it and there is
// nothing to do under paletteLock. The controls are told (they repaint with
// the new colours); that is done without the lock, since a control's thread
// may be waiting for it in SetPalette.
void AFWindow::RealizePalette() { OnPaletteChanged(); }

void AFWindow::SetScreenRect(const UUBoxBase& box)
{
    if (hwnd_ == nullptr)
        return;
    OSRect current;
    OSGetWindowRect(hwnd_, &current);
    // Stacking order and activation stay untouched. Moving a 640 by 480 window from left 100 to
    // left 120 adds OS_SWP_NOSIZE but not OS_SWP_NOMOVE, so it is moved without being resized.
    uint32_t flags = OS_SWP_NOZORDER | OS_SWP_NOACTIVATE | OS_SWP_NOCOPYBITS;
    if (current.Width() == box.Width() && current.Height() == box.Height())
        flags |= OS_SWP_NOSIZE;
    if (current.left == box.left && current.top == box.top)
        flags |= OS_SWP_NOMOVE;
    OSSetWindowPos(hwnd_, box.left, box.top, box.Width(), box.Height(), flags);
}

// Gives a default-constructed box when there is no handle or its rectangle cannot be read.
UUBoxBase AFWindow::GetScreenRect() const
{
    OSRect r;
    if (hwnd_ == nullptr || !OSGetWindowRect(hwnd_, &r))
        return UUBoxBase();
    return UUBoxBase(r.left, r.top, r.right, r.bottom);
}

void AFWindow::SetVisible(bool visible)
{
    if (hwnd_ == nullptr)
        return;
    // ApplyVisible runs only on a real change and after the null check above; it uses hwnd_
    // without a test of its own.
    if (OSIsWindowVisible(hwnd_) != visible)
        ApplyVisible(visible);
}

void AFWindow::SetTitle(const char* text)
{
    if (hwnd_ != nullptr)
        OSSetWindowText(hwnd_, text);
}

void AFWindow::SetPalette(const AFPaletteQuad* entries)
{
    if (entries == nullptr)
        return;
    // Held to the end of the method, so that two threads setting palettes cannot mix their entries
    // or free the same old block.
    ALCriticalSectionLock lock(paletteLock_);
    AFCopyPalette(paletteEntries_, entries);
    void* block = ALNew(sizeof(AFLogicalPalette), ALApplicationAllocator.load(std::memory_order_relaxed), false);
    if (block == nullptr)
        return; // the palette could not be made: nothing changes
    // Built with paletteDevice false, so all 256 entries carry the caller's colours and none
    // refers to a system index.
    auto* built = new (block) AFLogicalPalette;
    // The layer's display has no hardware palette.
    AFBuildLogicalPalette(paletteEntries_, false, built);
    // The new palette is in place before the old one is freed, so palette_ does not point at a
    // freed block. AFLogicalPalette has nothing to destruct; releasing its memory is enough.
    AFLogicalPalette* previous = palette_;
    palette_ = built;
    if (previous != nullptr)
        ALDelete(previous);
}

// The focus counts only when it lies in a child of this window; focus in another window, or on
// this window itself, gives null.
AFControl* AFWindow::GetFocusedControl() const
{
    OSWindowHandle focus = OSGetFocus();
    if (focus == nullptr || hwnd_ == nullptr || !OSIsChild(hwnd_, focus))
        return nullptr;
    return AFControl::FromWindow(focus);
}

// Null takes the focus away without giving it to another control. A control that has it already is
// left alone, so it gets no needless kill and set notifications.
void AFWindow::SetFocusedControl(AFControl* control)
{
    if (control == nullptr) {
        OSSetFocus(nullptr);
        return;
    }
    if (control->HasFocus())
        return;
    // The old control is told before the focus moves. OSM_KILLFOCUS leads to the same method in
    // AFControl::HandleMessage, so OnKillFocus must tolerate more than one call per change.
    AFControl* current = GetFocusedControl();
    if (current != nullptr && current->HasFocus())
        current->OnKillFocus();
    OSSetFocus(control->GetWindow());
}

// Walks the direct children in a circle and returns the first that accepts the focus. With four
// children and from at index 2, going forward tries 3, 0, 1 and then gives up at 2; going backward
// tries 1, 0, 3.
AFControl* AFWindow::GetNextFocusControl(AFControl* from, bool forward)
{
    if (hwnd_ == nullptr)
        return nullptr;
    const std::vector<OSWindowHandle> children = OSGetChildWindows(hwnd_);
    const auto count = static_cast<int32_t>(children.size());
    if (count == 0)
        return nullptr;
    // Stays -1 when from is null or not a direct child. The walk then begins at the first or last
    // child and tries each one once.
    int32_t start = -1;
    if (from != nullptr) {
        for (int32_t i = 0; i < count; ++i)
            if (children[i] == from->GetWindow())
                start = i;
    }
    int32_t index = start;
    for (int32_t step = 0; step < count; ++step) {
        if (index < 0)
            index = forward ? 0 : count - 1;
        else
            index = forward ? (index + 1) % count : (index + count - 1) % count;
        // Back at the starting control: no other one accepts the focus, and from itself is not
        // returned.
        if (index == start)
            return nullptr;
        AFControl* control = AFControl::FromWindow(children[index]);
        if (control != nullptr && control->AcceptsFocus())
            return control;
    }
    return nullptr;
}

void AFWindow::ShowMenu(bool show)
{
    if (menu_ == nullptr)
        return;
    const uint8_t hidden = show ? 0 : 1;
    if (menuHidden_ != hidden)
        menuHidden_ = hidden;
}

// AFControl --------------------------------------------------------------

AFControl::~AFControl()
{
    if (hwnd_ != nullptr) {
        // Unbinds first, so that messages sent while the window is being destroyed no longer reach
        // this object.
        OSSetWindowUserData(hwnd_, 0);
        OSDestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

// Hides the control and makes its owner let go of it. The window and the object both stay alive,
// and owner_ is kept.
void AFControl::Detach()
{
    if (IsVisible())
        ApplyVisible(false);
    if (owner_ != nullptr && owner_->GetFocusedControl() == this)
        owner_->SetFocusedControl(nullptr);
    // Nor is it given the focus back when the owner is activated again.
    if (owner_ != nullptr && owner_->savedFocusControl_ == this)
        owner_->savedFocusControl_ = nullptr;
}

void AFControl::OnPaletteChanged()
{
    // The null rectangle means the whole client area; false skips erasing the background before
    // the repaint.
    if (hwnd_ != nullptr)
        OSInvalidateRect(hwnd_, nullptr, false);
}

// The user data is taken as an AFControl pointer without a check, so the child windows asked about
// must hold either such a pointer or 0 there.
AFControl* AFControl::FromWindow(OSWindowHandle window)
{
    return reinterpret_cast<AFControl*>(OSGetWindowUserData(window));
}

// Binds the control to a window that exists already and so will not pass through OSM_NCCREATE.
// Both directions of the link are set here; the window's procedure is not changed.
void AFControl::AttachWindow(OSWindowHandle window)
{
    hwnd_ = window;
    OSSetWindowUserData(window, reinterpret_cast<intptr_t>(this));
}

int64_t AFControl::WindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    AFControl* object = nullptr;
    if (message == OSM_NCCREATE) {
        const auto* create = reinterpret_cast<const OSCreateStruct*>(static_cast<intptr_t>(lparam));
        object = create != nullptr ? static_cast<AFControl*>(create->createParam) : nullptr;
        if (object != nullptr) {
            object->hwnd_ = window;
            OSSetWindowUserData(window, reinterpret_cast<intptr_t>(object));
        }
    } else {
        object = FromWindow(window);
    }
    // Handled ahead of HandleMessage because the object may be deleted here and nothing after that
    // may touch it. A control that does not die with its window ignores the request.
    if (message == kAFMessageDestroyWithWindow) {
        if (object != nullptr && object->DeletesWithWindow())
            delete object;
        return 1;
    }
    // Fetched before HandleMessage, which may delete the object; after that call only locals are
    // used.
    OSWindowProc previous = object != nullptr ? object->previousWindowProc_ : nullptr;
    int64_t result = 0;
    if (object != nullptr && object->HandleMessage(window, message, wparam, lparam, &result))
        return result;
    if (previous != nullptr)
        return OSCallWindowProc(previous, window, message, wparam, lparam);
    return OSDefWindowProc(window, message, wparam, lparam);
}

bool AFControl::HandleMessage(OSWindowHandle /*window*/, uint32_t message, uint64_t wparam, int64_t lparam,
                              int64_t* result)
{
    *result = 0;
    switch (message) {
    // Both focus cases return false although they are handled, so the previous or default
    // procedure still does its own focus work.
    case OSM_SETFOCUS:
        OnSetFocus();
        return false;
    case OSM_KILLFOCUS:
        OnKillFocus();
        return false;
    case OSM_COMMAND:
        if (lparam != 0) {
            OSSendNotifyMessage(reinterpret_cast<OSWindowHandle>(static_cast<intptr_t>(lparam)), message, wparam,
                                lparam);
            return true;
        }
        return false;
    // Swallowed: the previous or default procedure does not see a control's own moves and size
    // changes.
    case OSM_MOVE:
    case OSM_SIZE:
        return true;
    case kAFMessageApplicationActivate:
        OnApplicationActivate();
        return true;
    case kAFMessageApplicationDeactivate:
        OnApplicationDeactivate();
        return true;
    case kAFMessageWindowActivate:
        OnWindowActivate();
        return true;
    case kAFMessageWindowDeactivate:
        OnWindowDeactivate();
        return true;
    case kAFMessageWindowMoved:
        OnWindowMoved();
        return true;
    case kAFMessagePaletteChanged:
        OnPaletteChanged();
        return true;
    default:
        return false;
    }
}

void AFControl::SetRect(const UUBoxBase& box)
{
    // An unchanged box does not reach ApplyRect, so setting the same rectangle again cannot be
    // used to force a new layout.
    if (!(GetRect() == box))
        ApplyRect(box);
}

void AFControl::SetVisible(bool visible)
{
    if (IsVisible() != visible)
        ApplyVisible(visible);
}

// Has the same effect as SetVisible(false): an already hidden control is left alone.
void AFControl::Hide()
{
    if (IsVisible())
        ApplyVisible(false);
}
