#pragma once
// Window objects: AFWindow is a top-level window, AFControl a child window
// inside one. Each object is bound to its window and receives the window's
// messages through one shared window procedure, which turns the messages it
// cares about into virtual calls.
#include <atomic>
#include <cstdint>

#include "foundation/af/AFPalette.h"
#include "foundation/al/ALAllocator.h"
#include "foundation/al/win/ALCriticalSection.h"
#include "foundation/uu/UUGeometry.h"
#include "platform/OSCursor.h"
#include "platform/OSWindow.h"

class AFControl;

// Private messages the frame window sends to its child windows.
constexpr uint32_t kAFMessageApplicationActivate = 0x8000;
constexpr uint32_t kAFMessageApplicationDeactivate = 0x8001;
constexpr uint32_t kAFMessageWindowActivate = 0x8002;
constexpr uint32_t kAFMessageWindowDeactivate = 0x8003;
constexpr uint32_t kAFMessageWindowMoved = 0x8004;
constexpr uint32_t kAFMessagePaletteChanged = 0x8005;
// Sent by a window being destroyed to a child window of another thread, so
// that the child's own thread destroys the control object bound to it.
constexpr uint32_t kAFMessageDestroyWithWindow = 0xBF00;

// The name of the window property that holds a window's AFWindow object
// ("Nivelo APFW"); null while no window holds a reference to it.
extern std::atomic<const char*> AFWindowAtom;

// Cursor of a class whose cursor comes from the program: the program's
// loader, when it has set one (else the system arrow stands).
extern OSCursor* (*AFLoadProgramCursor)(int32_t id);

// The static description of a window class.
struct AFWindowClass {
    uint32_t style = 0;
    uint16_t classExtra = 0;
    uint16_t windowExtra = 0;
    uint8_t iconFromProgram = 0;
    int32_t icon = 0;
    int32_t smallIcon = 0;
    uint8_t cursorFromProgram = 0;
    int32_t cursor = 0; // 0: the system arrow
    intptr_t background = 0;
    int32_t menuName = 0;
    const char* className = nullptr;
    OSWindowProc windowProc = nullptr;

    // True when the class is registered (now or before).
    bool Register() const;
};

// The foundation's own class "AFDefaultWindowClass".
extern AFWindowClass AFDefaultWindowClass;

// What a window is made from: its class, its client box in screen
// coordinates, its style words.
struct AFWindowDescriptor {
    AFWindowClass* windowClass = nullptr;
    UUBoxBase box;
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

struct AFClientSizeLimits {
    UUDeltaBase minimum;
    UUDeltaBase maximum;
};

// What OSM_GETMINMAXINFO carries in lparam (a pointer to this).
struct AFMinMaxInfo {
    OSPoint reserved;
    OSPoint maxSize;
    OSPoint maxPosition;
    OSPoint minTrackSize;
    OSPoint maxTrackSize;
};

// What OSM_NOTIFY carries in lparam (a pointer to this at the start of the
// notification).
struct AFNotifyHeader {
    OSWindowHandle from = nullptr;
    uint64_t id = 0;
    uint32_t code = 0;
};

class AFWindow : public ALObject {
public:
    explicit AFWindow(const AFWindowDescriptor& descriptor);
    virtual ~AFWindow();
    AFWindow(const AFWindow&) = delete;
    AFWindow& operator=(const AFWindow&) = delete;

    virtual void Detach() {}
    virtual bool CanClose() { return true; }
    virtual void OnInitMenu() {}
    virtual bool OnCommand(int32_t /*commandId*/) { return false; }
    virtual AFControl* GetNextFocusControl(AFControl* from, bool forward);
    virtual void OnApplicationActivate();
    virtual void OnApplicationDeactivate();
    virtual void OnActivate();
    virtual void OnDeactivate();
    virtual void OnMoved();
    virtual void OnPaletteChanged();
    virtual void GetClientSizeLimits(AFClientSizeLimits* limits);
    virtual void ApplyVisible(bool visible);
    virtual bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                               int64_t* result);

    // The window procedure of every class made for AFWindow objects.
    static int64_t WindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
    // The object bound to a window, or null.
    static AFWindow* FromWindow(OSWindowHandle window);

    OSWindowHandle GetWindow() const { return hwnd_; }
    void SetScreenRect(const UUBoxBase& box);
    UUBoxBase GetScreenRect() const;
    void SetVisible(bool visible);
    void SetTitle(const char* text);
    void SetPalette(const AFPaletteQuad* entries);
    const AFPaletteQuad* GetPaletteEntries() const { return paletteEntries_; }
    const AFLogicalPalette* GetLogicalPalette() const { return palette_; }
    AFControl* GetFocusedControl() const;
    void SetFocusedControl(AFControl* control);
    void ShowMenu(bool show);
    bool HasMenu() const { return menu_ != nullptr; }

protected:
    // Sends a message with wparam 0 and lparam 0 to every descendant window.
    void SendToChildren(uint32_t message);

    OSWindowHandle hwnd_ = nullptr;
    AFLogicalPalette* palette_ = nullptr;
    void* menu_ = nullptr;         // the layer has no menus
    void* accelerators_ = nullptr; // nor accelerator tables
    uint8_t menuHidden_ = 0;
    ALCriticalSection paletteLock_;
    AFControl* savedFocusControl_ = nullptr;
    AFPaletteQuad paletteEntries_[256] = {};

private:
    // A control's Detach makes its owner forget it.
    friend class AFControl;
    void RealizePalette();
    // True when the control is bound to one of this window's child windows.
    bool HasControl(const AFControl* control) const;
};

class AFControl : public ALObject {
public:
    AFControl() = default;
    // Clears the window's user-data word, then destroys the window.
    virtual ~AFControl();
    AFControl(const AFControl&) = delete;
    AFControl& operator=(const AFControl&) = delete;

    virtual void Detach();
    virtual UUBoxBase GetRect() = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsEnabled() = 0;
    virtual bool AcceptsFocus() { return false; }
    virtual void OnApplicationActivate() {}
    virtual void OnApplicationDeactivate() {}
    virtual void OnWindowActivate() {}
    virtual void OnWindowDeactivate() {}
    virtual void OnWindowMoved() {}
    virtual void OnPaletteChanged();
    virtual void OnSetFocus() { hasFocus_ = 1; }
    virtual void OnKillFocus() { hasFocus_ = 0; }
    virtual void ApplyRect(const UUBoxBase& /*box*/) {}
    virtual void ApplyVisible(bool /*visible*/) {}
    virtual void ApplyEnabled(bool /*enabled*/) {}
    virtual bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                               int64_t* result);

    // The window procedure of control classes.
    static int64_t WindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam);
    static AFControl* FromWindow(OSWindowHandle window);
    void AttachWindow(OSWindowHandle window);

    void SetRect(const UUBoxBase& box);
    void SetVisible(bool visible);
    void Hide();

    OSWindowHandle GetWindow() const { return hwnd_; }
    AFWindow* GetOwner() const { return owner_; }
    bool HasFocus() const { return hasFocus_ != 0; }
    bool DeletesWithWindow() const { return deleteWithWindow_ != 0; }

protected:
    AFWindow* owner_ = nullptr;
    OSWindowHandle hwnd_ = nullptr;
    OSWindowProc previousWindowProc_ = nullptr;
    int32_t deleteWithWindow_ = 0;
    int32_t hasFocus_ = 0;
};
