#pragma once
// A control over a child window of the layer. Subclasses create the window
// (and attach it with AttachWindow or through AFControl::WindowProc).
#include "foundation/af/AFWindow.h"

class WinAFSystemControl : public AFControl {
public:
    WinAFSystemControl(AFWindow* ownerWindow, const UUBoxBase& box);

    UUBoxBase GetRect() override;
    bool IsVisible() override;
    bool IsEnabled() override;
    void ApplyRect(const UUBoxBase& box) override;
    void ApplyVisible(bool visible) override;
    void ApplyEnabled(bool enabled) override;

protected:
    // The box given to the constructor, for the subclass that creates the
    // window.
    UUBoxBase initialBox_;
};
