/*
 * Derives pixel sizes from a format number and checks an image description against them. The
 * constructor refuses nothing: an unknown format gives sizes of 0, and only IsValid turns it down.
 */
#include "foundation/uu/UUImage.h"

int32_t UUBytesPerPixel(int32_t format)
{
    switch (format) {
    case UUImageFormat8Bit:
        return 1;
    case UUImageFormat32Bit:
        return 4;
    case UUImageFormat24Bit:
        return 3;
    default:
        return 0;
    }
}

int32_t UUBitsPerPixel(int32_t format) { return 8 * UUBytesPerPixel(format); }

UUImageDescription::UUImageDescription(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat)
    : bitsPerPixel(UUBitsPerPixel(imageFormat)),
      bytesPerPixel(UUBytesPerPixel(imageFormat)),
      format(imageFormat),
      subFormat(imageSubFormat),
      box(imageBox)
{
}

bool UUImageDescription::IsValid() const
{
    if (box.IsEmpty())
        return false;
    if (format < UUImageFormat8Bit || format > UUImageFormat24Bit)
        return false;
    if (subFormat < UUImageSubFormatOpaque || subFormat > UUImageSubFormatBlend)
        return false;
    if (format == UUImageFormat24Bit && subFormat != UUImageSubFormatOpaque)
        return false;
    // The sizes are public fields that can change after construction, so they are compared again;
    // a 32-bit image must still have 4 bytes and 32 bits.
    return bytesPerPixel == UUBytesPerPixel(format) && bitsPerPixel == 8 * bytesPerPixel;
}
