#pragma once
// Transition effects copy a box of the drawing surface to the screen when an
// act presents. The cut copies it at once.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/MMStageInterface.h"

class MM2DTransitionEffect : public ALObject {
public:
    explicit MM2DTransitionEffect(MMStageSurfaceOperations* surfaces) : surfaces_(surfaces) {}
    virtual ~MM2DTransitionEffect() = default;
    MM2DTransitionEffect(const MM2DTransitionEffect&) = delete;
    MM2DTransitionEffect& operator=(const MM2DTransitionEffect&) = delete;

    // Copies the box (drawn progressively by effects that want it) with the
    // stage thread at its highest priority.
    virtual void Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                     const MMPaletteEntry* palette);
    // Selects the palette into the screen; null does nothing.
    virtual void SelectPalette(const MMPaletteEntry* palette);

    MMControlSurface* GetControlSurface() const { return control_; }
    MMDrawingSurface* GetDrawingSurface() const { return drawing_; }
    int32_t GetStartTime() const { return startTime_; }

protected:
    void Store(MMControlSurface* control, MMDrawingSurface* drawing);
    MMStageSurfaceOperations* GetSurfaces() const { return surfaces_; }

    MMStageSurfaceOperations* surfaces_;
    MMControlSurface* control_ = nullptr;
    MMDrawingSurface* drawing_ = nullptr;
    int32_t startTime_ = 0;
};

class MM2DTransitionCut : public MM2DTransitionEffect {
public:
    explicit MM2DTransitionCut(MMStageSurfaceOperations* surfaces) : MM2DTransitionEffect(surfaces) {}
    ~MM2DTransitionCut() override = default;

    void Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
             const MMPaletteEntry* palette) override;
};
