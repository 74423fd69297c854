// Loads every picture of a fuzzed picture file and draws it: unscaled,
// scaled, mirrored and clipped, into 32-, 24- and 8-bit surfaces, and reads
// the transparency of its pixels.
#include <cstddef>
#include <cstdint>

#include "foundation/af/AFError.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/picture/MMPictureCollection.h"
#include "mmfw/picture/MMPictureDrawing.h"
#include "mmfw/resource/MMResourceError.h"
#include "mmfw/surface/MMDrawingSurface.h"

namespace {

// Pictures whose block would be larger are not loaded here, only so that a
// run stays within the fuzzer's memory limit.
constexpr uint32_t kLargestBlock = 1u << 20;

// Reads and draws up to 64 pictures of the loader, each into every surface that could be made.
// Pictures over the size limit are skipped before they are preloaded.
void Exercise(MMPictureLoader& loader, MMDrawingSurface* surfaces[3])
{
    const int32_t count = loader.GetPictureCount();
    for (int32_t i = 0; i < count && i < 64; ++i) {
        const UUDeltaBase size = loader.GetSize(i);
        const MMPictureResourceFile& file = loader.GetFile();
        // An unpacked size of 0 makes the size of the subfile stand in for it.
        const uint32_t block = file.GetUnpackedSize(i) != 0 ? file.GetUnpackedSize(i) : file.GetSubfileSize(i);
        // Four bytes a pixel, worked out in 64 bits so that large dimensions do not wrap. A
        // picture of 512 by 512 comes to exactly 1 << 20 and is still taken.
        const int64_t plain = static_cast<int64_t>(size.dx) * size.dy * 4;
        if (block > kLargestBlock || plain > static_cast<int64_t>(kLargestBlock))
            continue;
        MMResourceReference reference;
        reference.SetPicture(MMMakeResourceID(loader.GetFileNumber(), static_cast<uint16_t>(i)));
        loader.Preload(i);
        // Starts one pixel before the picture and runs to one past its last, so that points
        // outside are asked for too. For a width of 3, x goes from -1 to 3; larger pictures stop
        // at 7.
        for (int32_t y = -1; y <= size.dy && y < 8; ++y)
            for (int32_t x = -1; x <= size.dx && x < 8; ++x)
                loader.GetPixelAlpha(i, {x, y});
        const int32_t w = size.dx;
        const int32_t h = size.dy;
        const UUBoxBase whole(0, 0, w, h);
        // Each pair is a source box and a destination box. In order: a shifted copy, double size,
        // about half by a third, then sources with swapped edges for mirroring left to right, top
        // to bottom, and both ways at once into a fixed box.
        const UUBoxBase boxes[][2] = {
            {whole, UUBoxBase(3, 2, 3 + w, 2 + h)},
            {whole, UUBoxBase(-5, -3, -5 + 2 * w, -3 + 2 * h)},
            {whole, UUBoxBase(1, 1, 1 + w / 2 + 1, 1 + h / 3 + 1)},
            {UUBoxBase(w, 0, 0, h), UUBoxBase(0, 0, w, h)},
            {UUBoxBase(0, h, w, 0), UUBoxBase(10, 10, 10 + w, 10 + h)},
            {UUBoxBase(w, h, 0, 0), UUBoxBase(-2, 5, 30, 40)},
        };
        for (MMDrawingSurface* surface : {surfaces[0], surfaces[1], surfaces[2]}) {
            if (surface == nullptr)
                continue;
            // Smaller than the 64 by 48 surface, so that boxes which start at 1,1 or below zero
            // cross the clip's edge.
            surface->SetClip(UUBoxBase(2, 2, 50, 40));
            for (const auto& pair : boxes)
                MMDrawPicture(*surface, reference, pair[0], pair[1]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four megabytes at most, which also keeps the size within the int32_t it is cast to below.
    if (size > (1u << 22))
        return 0;
    MMPictureLoader* loader = MMOpenPictureLoaderFromMemory(data, static_cast<int32_t>(size), "fuzz.mmp", 0);
    // Failed opens record errors; the first would stay in the record.
    MMClearLastResourceError();
    // Done before the null check, so that an input which fails to open also leaves no error state
    // for the next run.
    AFResetErrorStateForTesting();
    if (loader == nullptr)
        return 0;
    MMDrawingSurface* surfaces[3] = {MMDrawingSurface::Create(32, UUBoxBase(0, 0, 64, 48), nullptr),
                                     MMDrawingSurface::Create(24, UUBoxBase(0, 0, 64, 48), nullptr),
                                     MMDrawingSurface::Create(8, UUBoxBase(0, 0, 64, 48), nullptr)};
    Exercise(*loader, surfaces);
    // The two-phase load of everything referenced.
    {
        // The references have to stay alive across LoadAllReferenced, which takes no arguments and
        // works on what is referenced. The block ends their life before the loader is destroyed.
        MMResourceReference all[8];
        for (int32_t i = 0; i < 8 && i < loader->GetPictureCount(); ++i)
            all[i].SetPicture(MMMakeResourceID(loader->GetFileNumber(), static_cast<uint16_t>(i)));
        bool small = true;
        // Both the packed and the unpacked size must fit. A single picture over the limit cancels
        // the whole load, since it cannot leave out one that is referenced.
        for (int32_t i = 0; i < 8 && i < loader->GetPictureCount(); ++i)
            small = small && loader->GetFile().GetUnpackedSize(i) <= kLargestBlock &&
                    loader->GetFile().GetSubfileSize(i) <= kLargestBlock;
        if (small)
            MMResourceCollection::LoadAllReferenced();
    }
    for (MMDrawingSurface* surface : surfaces)
        if (surface != nullptr)
            UUOwned<MMDrawingSurface>::DestroyObject(surface);
    // Comes last, after the references and surfaces that were used with it are gone.
    UUOwned<MMPictureLoader>::DestroyObject(loader);
    return 0;
}
