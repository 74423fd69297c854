/*
 * Holds the pixels of 8, 24 and 32-bit drawing surfaces, and fills and copies boxes in them.
 * Create checks the geometry and allocates zeroed memory, which the surface then owns until its
 * destructor frees it. FillBox and CopyFrom first turn a logical box into device coordinates and
 * then reach the pixels through PixelAt. Pixels of 8 bits are indices into the surface's colour
 * table, which reading, filling and conversion to 32 bits all consult.
 */
#include "platform/OSDrawingSurface.h"

#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// OSDrawingSurface

int32_t OSDrawingSurface::RowBytes(int32_t bitsPerPixel, int32_t width)
{
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and give a row
    // of 16. The 64-bit arithmetic keeps a large width from overflowing before the range check,
    // which answers 0 for an unusable size.
    const int64_t bytes = ((static_cast<int64_t>(bitsPerPixel) * width / 8) + 3) & ~int64_t{3};
    return bytes > 0 && bytes <= INT32_MAX ? static_cast<int32_t>(bytes) : 0;
}

OSDrawingSurface* OSDrawingSurface::Create(int32_t bitsPerPixel, int32_t width, int32_t height, bool bottomUp)
{
    if ((bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0)
        return nullptr;
    const int32_t rowBytes = RowBytes(bitsPerPixel, width);
    if (rowBytes == 0 || static_cast<int64_t>(rowBytes) * height > INT32_MAX)
        return nullptr;
    auto* memory = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(rowBytes) * height, 1));
    if (memory == nullptr)
        return nullptr;
    // The nothrow form returns null instead of throwing, so the pixel memory can still be released
    // here.
    auto* surface = new (std::nothrow) OSDrawingSurface(bitsPerPixel, width, height, rowBytes, bottomUp, memory);
    if (surface == nullptr)
        std::free(memory);
    return surface;
}

// For a bottom-up surface top_ is the last row in memory and the stride is negative, so adding the
// stride always moves down the picture. With 3 rows of 16 bytes, top_ is memory + 32 and the
// stride is -16.
OSDrawingSurface::OSDrawingSurface(int32_t bits, int32_t width, int32_t height, int32_t rowBytes, bool bottomUp,
                                   uint8_t* memory)
    : bits_(bits), width_(width), height_(height), rowBytes_(rowBytes), stride_(bottomUp ? -rowBytes : rowBytes),
      memory_(memory), top_(bottomUp ? memory + static_cast<intptr_t>(height - 1) * rowBytes : memory)
{
}

OSDrawingSurface::~OSDrawingSurface()
{
    // Must be memory_ and not top_, which points inside the block when a taller surface is
    // bottom-up.
    std::free(memory_);
}

void OSDrawingSurface::SetColourTable(const uint32_t* colours)
{
    if (colours != nullptr)
        std::memcpy(colourTable_, colours, sizeof colourTable_);
}

uint32_t OSDrawingSurface::GetColour(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* p = PixelAt(x, y);
    if (bits_ == 8)
        return colourTable_[*p] & 0x00FFFFFFu;
    // Bytes lie in the order blue, green, red, giving 0x00RRGGBB. The fourth byte of a 32-bit
    // pixel is left out.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

uint8_t OSNearestColourIndex(const uint32_t* table, uint32_t colour)
{
    int64_t best = -1;
    uint8_t index = 0;
    for (int32_t i = 0; i < 256; ++i) {
        int64_t distance = 0;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const int64_t d = static_cast<int64_t>((table[i] >> shift) & 0xFF) - ((colour >> shift) & 0xFF);
            distance += d * d;
        }
        // The distance is the sum of the squared channel differences. The strict comparison makes
        // the lowest index win a tie; -1 means that no entry has been measured yet.
        if (best < 0 || distance < best) {
            best = distance;
            index = static_cast<uint8_t>(i);
        }
    }
    return index;
}

namespace {

} // namespace

bool OSDrawingSurface::FillBox(const OSSurfaceBox& logical, const OSSurfaceColour& colour)
{
    const OSSurfaceBox box = ToDevice(logical).Intersect(GetWritableBox());
    if (box.IsEmpty())
        return false;
    uint8_t value8 = colour.index;
    const uint32_t value = ResolveColour(colour, colourTable_);
    // The table search runs once per fill, before the rows. An indexed colour skips it and is
    // written as its index.
    if (bits_ == 8 && !colour.indexed)
        value8 = OSNearestColourIndex(colourTable_, value);
    const int32_t bytes = bits_ / 8;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint8_t* p = PixelAt(box.left, y);
        if (bits_ == 8) {
            std::memset(p, value8, static_cast<std::size_t>(box.Width()));
            continue;
        }
        // Copies the first bytes of value as they lie in memory; on a little-endian processor a
        // 24-bit pixel thus gets blue, green and red.
        for (int32_t x = 0; x < box.Width(); ++x, p += bytes)
            std::memcpy(p, &value, static_cast<std::size_t>(bytes));
    }
    return true;
}

// Does no clipping: the box must lie inside the source, and the destination must have room for it.
// The destination stride may be negative, as it is for a bottom-up surface.
void OSDrawingSurface::ConvertTo32(const OSDrawingSurface& source, const OSSurfaceBox& sourceBox, uint8_t* destination,
                                   int32_t destinationStride)
{
    const int32_t width = sourceBox.Width();
    for (int32_t y = sourceBox.top; y < sourceBox.bottom; ++y, destination += destinationStride) {
        const uint8_t* s = source.PixelAt(sourceBox.left, y);
        switch (source.bits_) {
        case 32:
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
    if (!GetCopyBoxes(*this, source, logical, sourceBox, box))
        return false;
    // A 32-bit surface accepts a source of any supported depth. Other surfaces need a source of
    // their own depth, and their bytes are copied raw, so 8-bit pixels keep their index.
    if (bits_ == 32) {
        ConvertTo32(source, sourceBox, PixelAt(box.left, box.top), stride_);
        return true;
    }
    if (bits_ != source.bits_)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(box.Width()) * (bits_ / 8);
    for (int32_t y = 0; y < box.Height(); ++y)
        std::memmove(PixelAt(box.left, box.top + y), source.PixelAt(sourceBox.left, sourceBox.top + y), rowBytes);
    return true;
}

