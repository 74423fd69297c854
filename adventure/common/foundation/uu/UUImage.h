#pragma once
// The pixel layout of an image and the box it covers.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"

class UUBlitRequest;

// Draws one destination row from one source row (see UUBlit.h).
using UURowRoutine = void (*)(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);

// Pixel layouts.
enum UUImageFormat : int32_t {
    UUImageFormat8Bit = 0,   // 8-bit palette index
    UUImageFormat32Bit = 1,  // blue, green, red, transparency (0 opaque .. 255 clear)
    UUImageFormat24Bit = 2,  // blue, green, red
};

// How a source's pixels are drawn.
enum UUImageSubFormat : int32_t {
    UUImageSubFormatOpaque = 0,
    // 32-bit: transparency 0xFF is not drawn; 8-bit: index 0 is not drawn.
    UUImageSubFormatSkipTransparent = 1,
    // Blend by the transparency byte (of the pixel, or of the palette entry).
    UUImageSubFormatBlend = 2,
};

// Bits and bytes per pixel of a format; 0 for an unknown format.
int32_t UUBytesPerPixel(int32_t format);
int32_t UUBitsPerPixel(int32_t format);

class UUImageDescription : public ALObject {
public:
    UUImageDescription() = default;
    // bitsPerPixel and bytesPerPixel follow from the format.
    UUImageDescription(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat);
    UUImageDescription(const UUImageDescription&) = default;
    UUImageDescription& operator=(const UUImageDescription&) = default;
    virtual ~UUImageDescription() = default;

    // A non-empty box, a known format and sub-format (only opaque for
    // 24-bit), and pixel sizes that match the format.
    virtual bool IsValid() const;

    // Hands each destination row of the request, with the source row that
    // maps to it, to the routine. False when the request was refused (nothing
    // drawn).
    virtual bool ForEachRow(const UUBlitRequest& request, UURowRoutine routine) const = 0;

    int32_t Width() const { return box.Width(); }
    int32_t Height() const { return box.Height(); }

    int32_t bitsPerPixel = 0;
    int32_t bytesPerPixel = 0;
    int32_t format = 0;
    int32_t subFormat = 0;
    UUBoxBase box;
};
