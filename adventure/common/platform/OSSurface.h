#pragma once
// Drawing targets of the platform layer. An OSSurface is what the drawing
// code draws on: a window origin (device = logical - origin), a clip box in
// device coordinates that writes never pass, the selected palette that
// palette-index colours are taken from, and the text state that fonts use
// (current position, alignment, background mode). A plain OSSurface writes
// into an OSSurfaceTarget: the frame buffer where presented pictures go.
// OSDrawingSurface (OSDrawingSurface.h) holds its own pixels.
#include <cstdint>

class OSDrawingSurface;

struct OSSurfaceBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // The common part; empty (all zero) when the boxes do not meet.
    OSSurfaceBox Intersect(const OSSurfaceBox& o) const;
    OSSurfaceBox Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const OSSurfaceBox&) const = default;
};

// A solid colour: a palette index, or blue, green and red.
struct OSSurfaceColour {
    bool indexed = false;
    uint8_t index = 0;
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
};

// The frame buffer that a surface without pixels of its own writes into:
// 32-bit pixels (blue, green, red, unused), rows top-down.
class OSSurfaceTarget {
public:
    virtual ~OSSurfaceTarget() = default;
    // The depth of the screen the pictures are shown on.
    virtual int32_t GetBitsPerPixel() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Holds the buffer for writing; null when it cannot be had.
    virtual uint8_t* LockPixels(int32_t* stride) = 0;
    // Ends a write that changed box (device coordinates) and lets the
    // presenter know.
    virtual void UnlockPixels(const OSSurfaceBox& changed) = 0;
};

// A frame buffer in memory, for headless runs and tests.
class OSSurfaceMemoryTarget : public OSSurfaceTarget {
public:
    OSSurfaceMemoryTarget(int32_t width, int32_t height, int32_t screenBits = 32);
    ~OSSurfaceMemoryTarget() override;
    OSSurfaceMemoryTarget(const OSSurfaceMemoryTarget&) = delete;
    OSSurfaceMemoryTarget& operator=(const OSSurfaceMemoryTarget&) = delete;

    int32_t GetBitsPerPixel() const override { return bits_; }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    uint8_t* LockPixels(int32_t* stride) override;
    void UnlockPixels(const OSSurfaceBox& changed) override;

    // The pixel at (x, y) as 0xTTRRGGBB (blue in the low byte).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void Fill(uint32_t pixel);
    // How many writes ended, and the box of the last.
    int32_t GetUpdateCount() const { return updates_; }
    const OSSurfaceBox& GetLastUpdate() const { return last_; }

private:
    int32_t width_;
    int32_t height_;
    int32_t bits_;
    uint32_t* pixels_ = nullptr;
    int32_t updates_ = 0;
    OSSurfaceBox last_;
};

class OSSurface {
public:
    // A surface that writes into target (not owned).
    explicit OSSurface(OSSurfaceTarget* target);
    virtual ~OSSurface() = default;
    OSSurface(const OSSurface&) = delete;
    OSSurface& operator=(const OSSurface&) = delete;

    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    OSSurfaceTarget* GetTarget() const { return target_; }

    void SetWindowOrigin(int32_t x, int32_t y)
    {
        originX_ = x;
        originY_ = y;
    }
    int32_t GetOriginX() const { return originX_; }
    int32_t GetOriginY() const { return originY_; }
    // Logical to device coordinates.
    OSSurfaceBox ToDevice(const OSSurfaceBox& logical) const { return logical.Offset(-originX_, -originY_); }

    // Clip region: one box in device coordinates, or none (the whole
    // surface).
    void SelectClipBox(const OSSurfaceBox& deviceBox);
    void SelectNoClip();
    bool HasClip() const { return hasClip_; }
    const OSSurfaceBox& GetClipBox() const { return clip_; }
    // How many times a clip region was selected (or removed).
    int32_t GetClipSelections() const { return clipSelections_; }
    // The device pixels that writes may touch.
    OSSurfaceBox GetWritableBox() const;

    // The palette that palette-index colours use (256 words of blue, green,
    // red, flags); null selects the default palette. The colours are copied.
    void SelectPalette(const uint32_t* colours);
    const uint32_t* GetSelectedPalette() const { return hasPalette_ ? palette_ : nullptr; }

    // Text state.
    void MoveTo(int32_t x, int32_t y)
    {
        currentX_ = x;
        currentY_ = y;
    }
    int32_t GetCurrentX() const { return currentX_; }
    int32_t GetCurrentY() const { return currentY_; }
    void SetTextAlign(uint32_t flags) { textAlign_ = flags; }
    uint32_t GetTextAlign() const { return textAlign_; }
    void SetTransparentBackground(bool transparent) { transparentBackground_ = transparent; }
    bool HasTransparentBackground() const { return transparentBackground_; }

    // Fills a logical box inside the clip. False when nothing could be
    // written.
    virtual bool FillBox(const OSSurfaceBox& logical, const OSSurfaceColour& colour);
    // Copies a logical box of source to the same logical box here, inside
    // the clip, converting the pixels to this surface's format.
    virtual bool CopyFrom(const OSDrawingSurface& source, const OSSurfaceBox& logical);

    // The 32-bit value of a colour on this surface (blue in the low byte).
    uint32_t ResolveColour(const OSSurfaceColour& colour, const uint32_t* fallbackPalette) const;

protected:
    OSSurface() = default;

private:
    OSSurfaceTarget* target_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    bool hasClip_ = false;
    OSSurfaceBox clip_;
    int32_t clipSelections_ = 0;
    bool hasPalette_ = false;
    uint32_t palette_[256] = {};
    int32_t currentX_ = 0;
    int32_t currentY_ = 0;
    uint32_t textAlign_ = 0;
    bool transparentBackground_ = false;
};

// Text alignment flags.
inline constexpr uint32_t kOSTextAlignUpdatePosition = 1;
inline constexpr uint32_t kOSTextAlignBaseline = 24;

// The backend's frame buffer (OSDisplay.h) as a target: the part of the
// picture at (left, top) of the given size, such as the stage control's
// rectangle. Each finished write is handed to the presenter.
class OSSurfaceFrameBufferTarget : public OSSurfaceTarget {
public:
    OSSurfaceFrameBufferTarget(int32_t left, int32_t top, int32_t width, int32_t height);

    // The depth of the display mode.
    int32_t GetBitsPerPixel() const override;
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    uint8_t* LockPixels(int32_t* stride) override;
    void UnlockPixels(const OSSurfaceBox& changed) override;

private:
    int32_t left_;
    int32_t top_;
    int32_t width_;
    int32_t height_;
};
