/*
 * Presents a box of the drawing surface in a fixed order: store the surfaces, select the palette,
 * then copy. Without surface operations nothing reaches the screen, though the surfaces are still
 * stored.
 */
#include "mmfw/MMTransition.h"

#include "foundation/al/ALTime.h"

void MM2DTransitionEffect::Store(MMControlSurface* control, MMDrawingSurface* drawing)
{
    control_ = control;
    drawing_ = drawing;
}

void MM2DTransitionEffect::SelectPalette(const MMPaletteEntry* palette)
{
    if (palette != nullptr && surfaces_ != nullptr)
        surfaces_->SelectPalette(control_, palette);
}

void MM2DTransitionEffect::Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                               const MMPaletteEntry* palette)
{
    Store(control, drawing);
    startTime_ = ALGetTime();
    // SelectPalette works on control_, not on an argument, so Store has to run before it.
    SelectPalette(palette);
    // Thread priorities are not changed on this platform.
    if (surfaces_ != nullptr)
        surfaces_->CopyFromDrawingSurface(control, drawing, box);
}

void MM2DTransitionCut::Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                            const MMPaletteEntry* palette)
{
    // Unlike the base effect, the cut leaves startTime_ alone, so GetStartTime stays 0.
    Store(control, drawing);
    SelectPalette(palette);
    if (surfaces_ != nullptr)
        surfaces_->CopyFromDrawingSurface(control, drawing, box);
}
