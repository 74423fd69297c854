#include "mmfw/act/MMTransition.h"

#include "foundation/al/ALTime.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/surface/MMDrawingSurface.h"

void MM2DTransitionEffect::Store(MMControlSurface* control, MMDrawingSurface* drawing)
{
    control_ = control;
    drawing_ = drawing;
}

void MM2DTransitionEffect::Copy(const UUBoxBase& box)
{
    if (control_ != nullptr && drawing_ != nullptr)
        control_->CopyFromDrawingSurface(*drawing_, box);
}

void MM2DTransitionEffect::SelectPalette(const MMPaletteEntry*)
{
    // The screen always shows true colour here: the colours of an 8-bit
    // drawing surface are applied when it is copied, so there is no screen
    // palette to select.
}

void MM2DTransitionEffect::Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                               const MMPaletteEntry* palette)
{
    Store(control, drawing);
    startTime_ = ALGetTime();
    SelectPalette(palette);
    // Thread priorities are not changed on this platform.
    Copy(box);
}

void MM2DTransitionCut::Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                            const MMPaletteEntry* palette)
{
    Store(control, drawing);
    SelectPalette(palette);
    Copy(box);
}
