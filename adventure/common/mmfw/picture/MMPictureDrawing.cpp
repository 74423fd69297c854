/*
 * Draws a picture by locking it, choosing a palette, running a blit request and unlocking it
 * again. The collection describes the picture as a plain bitmap or an encoded image, and the
 * request takes either through the same base description. A grey ramp stands in when neither
 * picture nor surface has colours.
 */
#include "mmfw/picture/MMPictureDrawing.h"

#include "mmfw/picture/MMPictureCollection.h"
#include "mmfw/surface/MMDrawingSurfaceBlitRequest.h"
#include "mmfw/surface/MMSurface.h"

namespace {

struct GreyRamp {
    GreyRamp()
    {
        for (uint32_t i = 0; i < 256; ++i)
            colours[i] = i | i << 8 | i << 16;
    }
    uint32_t colours[256];
};

} // namespace

const uint32_t* MMGetDefaultPicturePalette()
{
    static const GreyRamp ramp;
    return ramp.colours;
}

bool MMDrawPicture(MMSurface& surface, const MMResourceReference& picture, const UUBoxBase& sourceBox,
                   const UUBoxBase& destinationBox)
{
    MMPictureCollection* collection = MMGetPictureCollection(picture);
    if (collection == nullptr)
        return false;
    const int32_t index = picture.GetIndex();
    UUBitmap bitmap;
    MMEncodedImage encoded;
    const UUImageDescription* image = nullptr;
    const uint32_t* palette = nullptr;
    if (collection->IsPlainBitmap(index)) {
        if (!collection->LockBitmap(index, bitmap, &palette))
            return false;
        image = &bitmap;
    } else {
        if (!collection->LockEncodedImage(index, encoded, &palette))
            return false;
        image = &encoded;
    }
    MMDrawingSurfaceBlitRequest request;
    // An 8-bit surface is given no palette, even if the picture has one. Elsewhere an indexed
    // picture without colours tries the surface's palette before the ramp.
    if (surface.GetPixelFormat() == kMMSurface8Bit) {
        palette = nullptr;
    } else if (palette == nullptr && image->format == UUImageFormat8Bit) {
        palette = surface.GetPalette() != nullptr ? surface.GetPalette() : MMGetDefaultPicturePalette();
    }
    request.palette = palette;
    bool drawn = false;
    if (request.Prepare(*image, surface, sourceBox, destinationBox))
        drawn = request.Execute();
    // Both lock failures return earlier, so this ends exactly one successful lock, after the blit
    // has finished with the pixels.
    collection->Unlock(index);
    return drawn;
}
