/*
 * Clips solid fills and pixel copies and writes them either to a lockable 32-bit target or to a
 * surface that owns 8, 24 or 32-bit memory. A logical box is shifted by the window origin, cut to
 * the surface and its clip, and only then turned into pixel addresses, so the inner loops need no
 * bounds checks. Writes to a target run between LockPixels and UnlockPixels, and the unlock
 * reports the changed box. Colours become words with blue in the low byte, through a palette when
 * they are indexed.
 */
#include "platform/OSSurface.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/OSDisplay.h"
#include "platform/OSDrawingSurface.h"

// Right and bottom are exclusive, so boxes that merely touch do not meet: {0,0,10,10} with
// {10,0,20,10} gives left 10 and right 10, which is returned as the all-zero box. With {8,8,20,20}
// the result is {8,8,10,10}.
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
    // Covers both a zero size and a failed allocation. Setting the size to zero keeps GetPixel and
    // Fill from ever reaching the null pointer.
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
    // Only the latest box is kept; boxes from earlier writes are not merged into it.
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

// Without a target both dimensions are 0, which makes the writable box empty.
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

// Counts as a selection too, so the counter moves even when no clip was set.
void OSSurface::SelectNoClip()
{
    hasClip_ = false;
    clip_ = {};
    ++clipSelections_;
}

// Uses the virtual size getters, so a subclass with its own pixels gets its own bounds here. A
// clip reaching outside the surface is cut back, and a clip wholly outside gives an empty box.
OSSurfaceBox OSSurface::GetWritableBox() const
{
    const OSSurfaceBox whole{0, 0, GetWidth(), GetHeight()};
    return hasClip_ ? whole.Intersect(clip_) : whole;
}

void OSSurface::SelectPalette(const uint32_t* colours)
{
    // Null leaves the old colours in palette_ but clears the flag, and GetSelectedPalette then
    // returns null, so callers go to their fallback.
    hasPalette_ = colours != nullptr;
    if (colours != nullptr)
        std::memcpy(palette_, colours, sizeof palette_);
}

// The selected palette goes before the fallback; with neither, an indexed colour resolves to 0,
// which is black. The mask drops the flags byte of a palette word. Blue 1, green 2, red 3 gives
// 0x030201.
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
    // The box is settled before the lock is taken, so a fill with nothing to draw returns without
    // touching the target or causing an update.
    const OSSurfaceBox box = ToDevice(logical).Intersect(GetWritableBox());
    if (box.IsEmpty())
        return false;
    int32_t stride = 0;
    uint8_t* pixels = target_->LockPixels(&stride);
    if (pixels == nullptr)
        return false;
    // A target has no colour table of its own, hence the null fallback.
    const uint32_t value = ResolveColour(colour, nullptr);
    for (int32_t y = box.top; y < box.bottom; ++y) {
        // The offset is widened to intptr_t before multiplying, so a large row number times the
        // stride is not computed in 32 bits.
        uint8_t* row = pixels + static_cast<intptr_t>(y) * stride + static_cast<intptr_t>(box.left) * 4;
        for (int32_t x = 0; x < box.Width(); ++x)
            std::memcpy(row + 4 * x, &value, 4);
    }
    target_->UnlockPixels(box);
    return true;
}

namespace {

// The device boxes of a copy of a logical box from source to destination,
// cut to both surfaces and the destination's clip.
bool CopyBoxes(const OSSurface& destination, const OSDrawingSurface& source, const OSSurfaceBox& logical,
               OSSurfaceBox& sourceBox, OSSurfaceBox& destinationBox)
{
    // Both surfaces see the same logical point at different device positions, and dx, dy carry
    // source device coordinates to destination ones. With source origin 10 and destination origin
    // 4, dx is 6: logical 12 is source column 2 and destination column 8.
    const int32_t dx = source.GetOriginX() - destination.GetOriginX();
    const int32_t dy = source.GetOriginY() - destination.GetOriginY();
    const OSSurfaceBox sourceWhole{0, 0, source.GetWidth(), source.GetHeight()};
    // All cutting happens in destination coordinates. Shifting the result back then gives a source
    // box of exactly the same size that also lies inside the source.
    destinationBox = destination.ToDevice(logical)
                         .Intersect(destination.GetWritableBox())
                         .Intersect(sourceWhole.Offset(dx, dy));
    if (destinationBox.IsEmpty())
        return false;
    sourceBox = destinationBox.Offset(-dx, -dy);
    return true;
}

} // namespace

bool OSSurface::CopyFrom(const OSDrawingSurface& source, const OSSurfaceBox& logical)
{
    if (target_ == nullptr)
        return false;
    OSSurfaceBox sourceBox;
    OSSurfaceBox box;
    if (!CopyBoxes(*this, source, logical, sourceBox, box))
        return false;
    int32_t stride = 0;
    uint8_t* pixels = target_->LockPixels(&stride);
    if (pixels == nullptr)
        return false;
    // The destination pointer already stands at the top left of the box, since ConvertTo32 applies
    // only the source box itself.
    OSDrawingSurface::ConvertTo32(source, sourceBox,
                                  pixels + static_cast<intptr_t>(box.top) * stride + static_cast<intptr_t>(box.left) * 4,
                                  stride);
    target_->UnlockPixels(box);
    return true;
}

// ---------------------------------------------------------------------------
// OSDrawingSurface

int32_t OSDrawingSurface::RowBytes(int32_t bitsPerPixel, int32_t width)
{
    // Rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels needs 15 bytes; 15 + 3 =
    // 18, and clearing the low two bits gives 16. The 64-bit arithmetic lets a result too big for
    // int32_t be detected and returned as 0.
    const int64_t bytes = ((static_cast<int64_t>(bitsPerPixel) * width / 8) + 3) & ~int64_t{3};
    return bytes > 0 && bytes <= INT32_MAX ? static_cast<int32_t>(bytes) : 0;
}

OSDrawingSurface* OSDrawingSurface::Create(int32_t bitsPerPixel, int32_t width, int32_t height, bool bottomUp)
{
    if ((bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0)
        return nullptr;
    const int32_t rowBytes = RowBytes(bitsPerPixel, width);
    // A row size of 0 means RowBytes rejected the width. The whole block must also stay within
    // INT32_MAX bytes.
    if (rowBytes == 0 || static_cast<int64_t>(rowBytes) * height > INT32_MAX)
        return nullptr;
    auto* memory = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(rowBytes) * height, 1));
    if (memory == nullptr)
        return nullptr;
    auto* surface = new (std::nothrow) OSDrawingSurface(bitsPerPixel, width, height, rowBytes, bottomUp, memory);
    // The surface takes over the memory only once it exists, so a failed construction has to free
    // it here.
    if (surface == nullptr)
        std::free(memory);
    return surface;
}

// Row 0 is always the top of the picture. Bottom-up memory stores it last, so top_ points at the
// last stored row and the stride is negative: with 3 rows of 16 bytes, top_ is memory + 32 and
// each step down the picture goes back 16 bytes.
OSDrawingSurface::OSDrawingSurface(int32_t bits, int32_t width, int32_t height, int32_t rowBytes, bool bottomUp,
                                   uint8_t* memory)
    : bits_(bits), width_(width), height_(height), rowBytes_(rowBytes), stride_(bottomUp ? -rowBytes : rowBytes),
      memory_(memory), top_(bottomUp ? memory + static_cast<intptr_t>(height - 1) * rowBytes : memory)
{
}

OSDrawingSurface::~OSDrawingSurface()
{
    // Frees memory_, the start of the block, and not top_, which points inside it when the rows
    // are bottom-up.
    std::free(memory_);
}

void OSDrawingSurface::SetColourTable(const uint32_t* colours)
{
    if (colours != nullptr)
        std::memcpy(colourTable_, colours, sizeof colourTable_);
}

// Reads just three bytes for direct colours, so the same line serves 24 and 32 bits and the fourth
// byte is never seen. Points outside give 0, the same value as black.
uint32_t OSDrawingSurface::GetColour(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* p = PixelAt(x, y);
    if (bits_ == 8)
        return colourTable_[*p] & 0x00FFFFFFu;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

namespace {

// The colour-table entry nearest to a colour (the first of equal ones).
uint8_t NearestIndex(const uint32_t* table, uint32_t colour)
{
    // Minus one marks that no entry has been measured yet, so entry 0 is always taken first. The
    // distance is the sum of the squared blue, green and red differences, at most 3 * 255 * 255 =
    // 195075.
    int64_t best = -1;
    uint8_t index = 0;
    for (int32_t i = 0; i < 256; ++i) {
        int64_t distance = 0;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const int64_t d = static_cast<int64_t>((table[i] >> shift) & 0xFF) - ((colour >> shift) & 0xFF);
            distance += d * d;
        }
        if (best < 0 || distance < best) {
            best = distance;
            index = static_cast<uint8_t>(i);
        }
    }
    return index;
}

} // namespace

bool OSDrawingSurface::FillBox(const OSSurfaceBox& logical, const OSSurfaceColour& colour)
{
    const OSSurfaceBox box = ToDevice(logical).Intersect(GetWritableBox());
    if (box.IsEmpty())
        return false;
    // On an 8-bit surface an indexed colour is stored as its index, with no palette lookup. Only a
    // direct colour is matched to the colour table.
    uint8_t value8 = colour.index;
    const uint32_t value = ResolveColour(colour, colourTable_);
    if (bits_ == 8 && !colour.indexed)
        value8 = NearestIndex(colourTable_, value);
    const int32_t bytes = bits_ / 8;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint8_t* p = PixelAt(box.left, y);
        if (bits_ == 8) {
            std::memset(p, value8, static_cast<std::size_t>(box.Width()));
            continue;
        }
        // Copies the first 3 or 4 bytes of the word, which on a little-endian machine are blue,
        // green, red and, for 32 bits, a zero byte.
        for (int32_t x = 0; x < box.Width(); ++x, p += bytes)
            std::memcpy(p, &value, static_cast<std::size_t>(bytes));
    }
    return true;
}

// The caller must pass a source box that lies inside the source, as CopyBoxes makes it. Both
// strides may be negative, so bottom-up surfaces work on either side.
void OSDrawingSurface::ConvertTo32(const OSDrawingSurface& source, const OSSurfaceBox& sourceBox, uint8_t* destination,
                                   int32_t destinationStride)
{
    const int32_t width = sourceBox.Width();
    for (int32_t y = sourceBox.top; y < sourceBox.bottom; ++y, destination += destinationStride) {
        const uint8_t* s = source.PixelAt(sourceBox.left, y);
        switch (source.bits_) {
        case 32:
            // Equal formats are copied whole, including the fourth byte, while the other two cases
            // write it as zero.
            std::memcpy(destination, s, static_cast<std::size_t>(width) * 4);
            break;
        case 24:
            for (int32_t x = 0; x < width; ++x) {
                destination[4 * x] = s[3 * x];
                destination[4 * x + 1] = s[3 * x + 1];
                destination[4 * x + 2] = s[3 * x + 2];
                destination[4 * x + 3] = 0;
            }
            break;
        default:
            for (int32_t x = 0; x < width; ++x) {
                // Uses the source's own colour table, not a palette selected on either surface.
                const uint32_t c = source.colourTable_[s[x]] & 0x00FFFFFFu;
                std::memcpy(destination + 4 * x, &c, 4);
            }
            break;
        }
    }
}

bool OSDrawingSurface::CopyFrom(const OSDrawingSurface& source, const OSSurfaceBox& logical)
{
    OSSurfaceBox sourceBox;
    OSSurfaceBox box;
    if (!CopyBoxes(*this, source, logical, sourceBox, box))
        return false;
    if (bits_ == 32) {
        ConvertTo32(source, sourceBox, PixelAt(box.left, box.top), stride_);
        return true;
    }
    // Only a 32-bit destination converts. Other depths need a source of the same depth, whose rows
    // are then copied byte for byte.
    if (bits_ != source.bits_)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(box.Width()) * (bits_ / 8);
    for (int32_t y = 0; y < box.Height(); ++y)
        std::memmove(PixelAt(box.left, box.top + y), source.PixelAt(sourceBox.left, sourceBox.top + y), rowBytes);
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
    // Falls back to 32 when the display mode reports no depth.
    return bits > 0 ? bits : 32;
}

uint8_t* OSSurfaceFrameBufferTarget::LockPixels(int32_t* stride)
{
    const OSFrameBufferAccess access = OSLockFrameBuffer();
    // The part must lie inside the buffer, or nothing is written.
    if (access.pixels == nullptr || left_ < 0 || top_ < 0 || left_ + width_ > access.width ||
        top_ + height_ > access.height) {
        // The buffer was obtained but the part does not fit, so the lock is given back with an
        // empty changed box and nothing is presented. Callers get null and must not call
        // UnlockPixels.
        if (access.pixels != nullptr)
            OSUnlockFrameBuffer(0, 0, 0, 0);
        *stride = 0;
        return nullptr;
    }
    *stride = access.pitch * 4;
    // Pitch counts pixels here, while the stride handed out is in bytes. The pointer is moved to
    // the part's corner, so callers draw with (0, 0) as its top left.
    return reinterpret_cast<uint8_t*>(access.pixels + static_cast<intptr_t>(top_) * access.pitch + left_);
}

void OSSurfaceFrameBufferTarget::UnlockPixels(const OSSurfaceBox& changed)
{
    // Moves the box from the part's coordinates to those of the whole frame buffer: with left_
    // 100, columns 5 to 20 become 105 to 120. The buffer is unlocked before it is presented.
    OSUnlockFrameBuffer(changed.left + left_, changed.top + top_, changed.right + left_, changed.bottom + top_);
    OSPresentFrameBuffer();
}
