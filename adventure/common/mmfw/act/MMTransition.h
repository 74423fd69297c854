#pragma once
// Transition effects copy a box of the drawing surface to the screen when an
// act presents. The cut copies it at once.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/stage/MMStageInterface.h"

class MM2DTransitionEffect : public ALObject {
public:
    MM2DTransitionEffect() = default;
    virtual ~MM2DTransitionEffect() = default;
    MM2DTransitionEffect(const MM2DTransitionEffect&) = delete;
    MM2DTransitionEffect& operator=(const MM2DTransitionEffect&) = delete;

    // Copies the box; effects of their own may draw it progressively.
    virtual void Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
                     const MMPaletteEntry* palette);
    // Selects a palette into the screen; null does nothing.
    virtual void SelectPalette(const MMPaletteEntry* palette);

    MMControlSurface* GetControlSurface() const { return control_; }
    MMDrawingSurface* GetDrawingSurface() const { return drawing_; }
    int32_t GetStartTime() const { return startTime_; }

protected:
    void Store(MMControlSurface* control, MMDrawingSurface* drawing);
    void Copy(const UUBoxBase& box);

    MMControlSurface* control_ = nullptr;
    MMDrawingSurface* drawing_ = nullptr;
    int32_t startTime_ = 0;
};

class MM2DTransitionCut : public MM2DTransitionEffect {
public:
    MM2DTransitionCut() = default;
    ~MM2DTransitionCut() override = default;

    void Run(MMControlSurface* control, MMDrawingSurface* drawing, const UUBoxBase& box,
             const MMPaletteEntry* palette) override;
};
