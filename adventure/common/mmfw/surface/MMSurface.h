#pragma once
// The surfaces that the stage draws into (MMDrawingSurface) and presents on
// (MMControlSurface). A surface is a drawing target of the platform layer
// with a clip box that is applied lazily, only when something is drawn.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/text/MMFont.h"
#include "platform/OSSurface.h"

class OSSurface;
class MMDrawingSurface;
class MMControlSurface;

// Pixel formats of surfaces: those of image descriptions, and 3 for a
// screen that is not 8-bit.
enum MMSurfacePixelFormat : int32_t {
    kMMSurface8Bit = 0,
    kMMSurface32Bit = 1,
    kMMSurface24Bit = 2,
    kMMSurfaceScreen = 3,
};

// The platform surface's form of a colour (a palette index or an RGB value).
OSSurfaceColour MMToSurfaceColour(const MMColor& color);

class MMSurface : public ALObject {
public:
    // Nothing is clipped at first.
    static constexpr UUBoxBase kNoClip{-32768, -32768, 32767, 32767};

    // The surface draws on dc (owned by the concrete surface).
    explicit MMSurface(OSSurface* dc);
    virtual ~MMSurface() = default;
    MMSurface(const MMSurface&) = delete;
    MMSurface& operator=(const MMSurface&) = delete;

    // Selects the default palette back.
    virtual void Detach();
    virtual UUBoxBase GetBounds() = 0;
    virtual int32_t GetPixelFormat() = 0;
    virtual bool GetBitmap(UUBitmap& bitmap) = 0;
    // The bitmap of the part of the surface inside the clip box; false when
    // that part is empty.
    virtual bool GetClippedBitmap(UUBitmap& bitmap) = 0;
    // Selects the clip box into the device when it changed.
    virtual void ApplyClip();

    void SetClip(const UUBoxBase& box);
    const UUBoxBase& GetClip() const { return clip_; }
    bool IsClipChanged() const { return clipChanged_; }
    // Applies the clip; for drawing by others (fonts).
    OSSurface* GetDC();
    void FillBox(const UUBoxBase& box, const MMColor& color);

    // Text in a style (alignment shifts from the font's metrics).
    void DrawText(const char* text, int32_t x, int32_t y, const MMTextStyle& style);
    UUBoxBase MeasureText(const char* text, int32_t x, int32_t y, const MMTextStyle& style);
    // Alignment conversions with the font begun by BeginText.
    int32_t AlignY(int32_t y, MMVerticalAlignment from, MMVerticalAlignment to);
    int32_t AlignX(int32_t x, MMHorizontalAlignment from, MMHorizontalAlignment to, const char* text);
    void BeginText(MMFont* font);
    void EndText();
    MMFont* GetTextFont() const { return font_; }

    // The colours of 8-bit pixels on this surface; null when it has none.
    const uint32_t* GetPalette() const { return palette_; }

protected:
    OSSurface* dc_;
    const uint32_t* palette_ = nullptr;

private:
    UUBoxBase clip_ = kNoClip;
    bool clipChanged_ = true;
    MMFont* font_ = nullptr;
};
