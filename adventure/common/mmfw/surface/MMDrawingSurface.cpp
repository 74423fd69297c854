/*
 * Pairs a block of platform pixels with a bitmap description of the same memory, so that the
 * blitter and the platform's drawing calls work on one image in one coordinate system. Create
 * builds both and sets the text, palette, origin and clip state; SetOrigin and SetPalette then
 * change the two sides together. Detach gives up the pixels early, while the object itself lives
 * on.
 */
#include "mmfw/surface/MMDrawingSurface.h"

#include <cstring>

#include "foundation/af/AFPalette.h"
#include "platform/OSDrawingSurface.h"

MMDrawingSurface* MMDrawingSurface::Create(int32_t bitsPerPixel, const UUBoxBase& box, const uint32_t* palette)
{
    if (box.IsEmpty())
        return nullptr;
    OSDrawingSurface* pixels = OSDrawingSurface::Create(bitsPerPixel, box.Width(), box.Height(), true);
    if (pixels == nullptr)
        return nullptr;
    auto* surface = new (ALApplicationAllocator.load(), false) MMDrawingSurface(pixels, box);
    if (surface == nullptr) {
        // Ownership of the pixels passes only with a successful construction, so a failed one has
        // to free them here.
        delete pixels;
        return nullptr;
    }
    pixels->SetTransparentBackground(true);
    pixels->SetTextAlign(kOSTextAlignBaseline | kOSTextAlignUpdatePosition);
    pixels->SelectNoClip();
    const uint32_t black[256] = {};
    surface->SetPalette(palette != nullptr ? palette : black);
    pixels->SetWindowOrigin(box.left, box.top);
    surface->SetClip(box);
    return surface;
}

MMDrawingSurface::MMDrawingSurface(OSDrawingSurface* pixels, const UUBoxBase& box)
    : MMSurface(pixels), pixels_(pixels)
{
    const int32_t bits = pixels->GetBitsPerPixel();
    const int32_t format = bits == 8 ? UUImageFormat8Bit : bits == 24 ? UUImageFormat24Bit : UUImageFormat32Bit;
    description_ = UUBitmap(box, format, UUImageSubFormatOpaque, pixels->GetTopRow(), pixels->GetStride());
    // Points at the member array, so GetPalette sees later SetPalette calls without being updated.
    palette_ = colours_;
}

MMDrawingSurface::~MMDrawingSurface()
{
    delete pixels_;
}

void MMDrawingSurface::Detach()
{
    // The base class still selects a palette on dc_, which is the same object as pixels_, so this
    // comes before the delete, and both pointers are cleared after it.
    MMSurface::Detach();
    delete pixels_;
    pixels_ = nullptr;
    dc_ = nullptr;
    description_.pixels = nullptr;
}

bool MMDrawingSurface::GetBitmap(UUBitmap& bitmap)
{
    bitmap = description_;
    return true;
}

bool MMDrawingSurface::GetClippedBitmap(UUBitmap& bitmap)
{
    // With a box from 0 to 640 and a clip from 600 to 700, the columns 600 to 640 remain.
    const UUBoxBase part = description_.box & GetClip();
    if (part.IsEmpty())
        return false;
    bitmap = description_.GetSubBitmap(part);
    return !bitmap.box.IsEmpty();
}

void MMDrawingSurface::SetOrigin(int32_t x, int32_t y)
{
    if (pixels_ != nullptr)
        pixels_->SetWindowOrigin(x, y);
    // Only the coordinates move: the row pointer and stride stay, so the same pixels answer to new
    // positions.
    const UUDeltaBase size = description_.box.Size();
    description_.box = UUBoxBase(UUPointBase(x, y), size);
}

void MMDrawingSurface::SetPalette(const uint32_t* colours)
{
    if (colours == nullptr)
        return;
    // The colours are copied, so the caller's array need not outlive the call; after Detach the
    // copy is still updated, but no device is touched.
    std::memcpy(colours_, colours, sizeof colours_);
    if (pixels_ == nullptr)
        return;
    pixels_->SetColourTable(colours_);
    // The logical palette selected for palette-index colours: the memory
    // surface is no palette device, so every entry is the caller's colour.
    AFPaletteQuad quads[256];
    std::memcpy(quads, colours_, sizeof quads);
    AFLogicalPalette logical;
    AFBuildLogicalPalette(quads, false, &logical);
    uint32_t selected[256];
    for (int32_t i = 0; i < 256; ++i) {
        const AFPaletteEntry& e = logical.entries[i];
        // Packs blue into the lowest byte: blue 0x10, green 0x20, red 0x30 and flags 0 give
        // 0x00302010.
        selected[i] = static_cast<uint32_t>(e.blue) | static_cast<uint32_t>(e.green) << 8 |
                      static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.flags) << 24;
    }
    pixels_->SelectPalette(selected);
}
