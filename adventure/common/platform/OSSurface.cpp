#include "platform/OSSurface.h"

#include <cstdlib>
#include <cstring>

#include "platform/OSDisplay.h"
#include "platform/OSDrawingSurface.h"

OSSurfaceBox OSSurfaceBox::Intersect(const OSSurfaceBox& o) const
{
    OSSurfaceBox r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                   bottom < o.bottom ? bottom : o.bottom};
    if (r.IsEmpty())
        return {};
    return r;
}

// ---------------------------------------------------------------------------
// OSSurfaceMemoryTarget

OSSurfaceMemoryTarget::OSSurfaceMemoryTarget(int32_t width, int32_t height, int32_t screenBits)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), bits_(screenBits)
{
    const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (n > 0)
        pixels_ = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
    if (pixels_ == nullptr)
        width_ = height_ = 0;
}

OSSurfaceMemoryTarget::~OSSurfaceMemoryTarget()
{
    std::free(pixels_);
}

uint8_t* OSSurfaceMemoryTarget::LockPixels(int32_t* stride)
{
    *stride = width_ * 4;
    return reinterpret_cast<uint8_t*>(pixels_);
}

void OSSurfaceMemoryTarget::UnlockPixels(const OSSurfaceBox& changed)
{
    ++updates_;
    last_ = changed;
}

uint32_t OSSurfaceMemoryTarget::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void OSSurfaceMemoryTarget::Fill(uint32_t pixel)
{
    for (int32_t i = 0; i < width_ * height_; ++i)
        pixels_[i] = pixel;
}

// ---------------------------------------------------------------------------
// OSSurface

OSSurface::OSSurface(OSSurfaceTarget* target) : target_(target) {}

int32_t OSSurface::GetWidth() const
{
    return target_ != nullptr ? target_->GetWidth() : 0;
}

int32_t OSSurface::GetHeight() const
{
    return target_ != nullptr ? target_->GetHeight() : 0;
}

void OSSurface::SelectClipBox(const OSSurfaceBox& deviceBox)
{
    hasClip_ = true;
    clip_ = deviceBox;
    ++clipSelections_;
}

void OSSurface::SelectNoClip()
{
    hasClip_ = false;
    clip_ = {};
    ++clipSelections_;
}

OSSurfaceBox OSSurface::GetWritableBox() const
{
    const OSSurfaceBox whole{0, 0, GetWidth(), GetHeight()};
    return hasClip_ ? whole.Intersect(clip_) : whole;
}

void OSSurface::SelectPalette(const uint32_t* colours)
{
    hasPalette_ = colours != nullptr;
    if (colours != nullptr)
        std::memcpy(palette_, colours, sizeof palette_);
}

uint32_t OSSurface::ResolveColour(const OSSurfaceColour& colour, const uint32_t* fallbackPalette) const
{
    if (colour.indexed) {
        const uint32_t* palette = GetSelectedPalette() != nullptr ? GetSelectedPalette() : fallbackPalette;
        return palette != nullptr ? palette[colour.index] & 0x00FFFFFFu : 0;
    }
    return static_cast<uint32_t>(colour.blue) | static_cast<uint32_t>(colour.green) << 8 |
           static_cast<uint32_t>(colour.red) << 16;
}

bool OSSurface::FillBox(const OSSurfaceBox& logical, const OSSurfaceColour& colour)
{
    if (target_ == nullptr)
        return false;
    const OSSurfaceBox box = ToDevice(logical).Intersect(GetWritableBox());
    if (box.IsEmpty())
        return false;
    int32_t stride = 0;
    uint8_t* pixels = target_->LockPixels(&stride);
    if (pixels == nullptr)
        return false;
    const uint32_t value = ResolveColour(colour, nullptr);
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint8_t* row = pixels + static_cast<intptr_t>(y) * stride + static_cast<intptr_t>(box.left) * 4;
        for (int32_t x = 0; x < box.Width(); ++x)
            std::memcpy(row + 4 * x, &value, 4);
    }
    target_->UnlockPixels(box);
    return true;
}

bool OSSurface::GetCopyBoxes(const OSSurface& destination, const OSDrawingSurface& source, const OSSurfaceBox& logical,
                             OSSurfaceBox& sourceBox, OSSurfaceBox& destinationBox)
{
    const int32_t dx = source.GetOriginX() - destination.GetOriginX();
    const int32_t dy = source.GetOriginY() - destination.GetOriginY();
    const OSSurfaceBox sourceWhole{0, 0, source.GetWidth(), source.GetHeight()};
    destinationBox = destination.ToDevice(logical)
                         .Intersect(destination.GetWritableBox())
                         .Intersect(sourceWhole.Offset(dx, dy));
    if (destinationBox.IsEmpty())
        return false;
    sourceBox = destinationBox.Offset(-dx, -dy);
    return true;
}

bool OSSurface::CopyFrom(const OSDrawingSurface& source, const OSSurfaceBox& logical)
{
    if (target_ == nullptr)
        return false;
    OSSurfaceBox sourceBox;
    OSSurfaceBox box;
    if (!GetCopyBoxes(*this, source, logical, sourceBox, box))
        return false;
    int32_t stride = 0;
    uint8_t* pixels = target_->LockPixels(&stride);
    if (pixels == nullptr)
        return false;
    OSDrawingSurface::ConvertTo32(source, sourceBox,
                                  pixels + static_cast<intptr_t>(box.top) * stride + static_cast<intptr_t>(box.left) * 4,
                                  stride);
    target_->UnlockPixels(box);
    return true;
}

// ---------------------------------------------------------------------------
// OSSurfaceFrameBufferTarget

OSSurfaceFrameBufferTarget::OSSurfaceFrameBufferTarget(int32_t left, int32_t top, int32_t width, int32_t height)
    : left_(left), top_(top), width_(width > 0 ? width : 0), height_(height > 0 ? height : 0)
{
}

int32_t OSSurfaceFrameBufferTarget::GetBitsPerPixel() const
{
    const int32_t bits = OSGetCurrentDisplayMode().bitsPerPixel;
    return bits > 0 ? bits : 32;
}

uint8_t* OSSurfaceFrameBufferTarget::LockPixels(int32_t* stride)
{
    const OSFrameBufferAccess access = OSLockFrameBuffer();
    // The part must lie inside the buffer, or nothing is written.
    if (access.pixels == nullptr || left_ < 0 || top_ < 0 || left_ + width_ > access.width ||
        top_ + height_ > access.height) {
        // The buffer is held even when it gives no pixels.
        OSUnlockFrameBuffer(0, 0, 0, 0);
        *stride = 0;
        return nullptr;
    }
    *stride = access.pitch * 4;
    return reinterpret_cast<uint8_t*>(access.pixels + static_cast<intptr_t>(top_) * access.pitch + left_);
}

void OSSurfaceFrameBufferTarget::UnlockPixels(const OSSurfaceBox& changed)
{
    OSUnlockFrameBuffer(changed.left + left_, changed.top + top_, changed.right + left_, changed.bottom + top_);
    OSPresentFrameBuffer();
}
