/*
 * Maps the rectangle, visibility and enabled state of a control onto its child window. Positions
 * are in the owner window's client coordinates: GetRect converts the screen rectangle into them,
 * and ApplyRect compares against that result before moving anything. Until a window is attached,
 * the Apply methods do nothing and the state queries answer false.
 */
#include "foundation/af/win/WinAFSystemControl.h"

WinAFSystemControl::WinAFSystemControl(AFWindow* ownerWindow, const UUBoxBase& box) : initialBox_(box)
{
    owner_ = ownerWindow;
    hwnd_ = nullptr;
    previousWindowProc_ = nullptr;
    deleteWithWindow_ = 1;
    hasFocus_ = 0;
}

UUBoxBase WinAFSystemControl::GetRect()
{
    OSRect r;
    if (hwnd_ == nullptr || !OSGetWindowRect(hwnd_, &r))
        return UUBoxBase();
    OSPoint topLeft{r.left, r.top};
    OSPoint bottomRight{r.right, r.bottom};
    OSWindowHandle ownerWindow = owner_ != nullptr ? owner_->GetWindow() : nullptr;
    if (ownerWindow != nullptr) {
        OSScreenToClient(ownerWindow, &topLeft);
        OSScreenToClient(ownerWindow, &bottomRight);
    }
    return UUBoxBase(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void WinAFSystemControl::ApplyRect(const UUBoxBase& box)
{
    if (hwnd_ == nullptr)
        return;
    const UUBoxBase current = GetRect();
    // Position and size are compared separately so the unchanged half can be masked out. From
    // (10,10,50,30) to (20,10,60,30) the left edge differs but the size stays 40 by 20, so only
    // OS_SWP_NOSIZE is added.
    const bool moved = current.left != box.left || current.top != box.top;
    const bool sized = current.Width() != box.Width() || current.Height() != box.Height();
    if (!moved && !sized)
        return;
    uint32_t flags = OS_SWP_NOZORDER | OS_SWP_NOACTIVATE | OS_SWP_NOCOPYBITS; // 0x114
    if (!sized)
        flags |= OS_SWP_NOSIZE; // 0x115
    else if (!moved)
        flags |= OS_SWP_NOMOVE; // 0x116
    OSSetWindowPos(hwnd_, box.left, box.top, box.Width(), box.Height(), flags);
}

bool WinAFSystemControl::IsVisible() { return hwnd_ != nullptr && (OSGetWindowStyle(hwnd_) & OS_WS_VISIBLE) != 0; }

void WinAFSystemControl::ApplyVisible(bool visible)
{
    if (hwnd_ != nullptr)
        OSShowWindow(hwnd_, visible);
}

bool WinAFSystemControl::IsEnabled() { return hwnd_ != nullptr && OSIsWindowEnabled(hwnd_); }

void WinAFSystemControl::ApplyEnabled(bool enabled)
{
    if (hwnd_ != nullptr)
        OSEnableWindow(hwnd_, enabled);
}
