#pragma once
// Shared pieces of the picture tests: pictures with known pixels, a loader
// made from a written file, and a model of what drawing must give.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/uu/UUBlit.h"
#include "mmfw/picture/MMPictureCollection.h"
#include "mmfw/resource/MMCollection.h"
#include "mmfw/resource/MMResourceError.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "platform/OSDrawingSurface.h"
#include "support/mmfw/PictureFileWriter.h"

namespace picture_test {

// A picture whose pixels differ from each other and include clear ones:
// 8-bit pixel (x, y) is index (x + 3y) mod 7 x 37 mod 256 with every fifth
// pixel 0; 32-bit pixels carry transparencies 0, 0x40, 0xFF in turn.
inline TestPicture MakePicture(int16_t width, int16_t height, bool indexed, int32_t mode)
{
    TestPicture p;
    p.width = width;
    p.height = height;
    p.indexed = indexed;
    p.mode = mode;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t n = static_cast<uint32_t>(x + width * y);
            if (indexed) {
                p.pixels.push_back(n % 5 == 0 ? 0 : (1 + (x + 3 * y) % 7 * 37) & 0xFF);
            } else {
                static const uint32_t kAlpha[3] = {0x00, 0x40, 0xFF};
                p.pixels.push_back(kAlpha[n % 3] << 24 | (n * 2654435761u & 0x00FFFFFFu));
            }
        }
    }
    return p;
}

// A reference to picture index of a file.
inline MMResourceReference PictureReference(uint16_t fileNumber, uint16_t index)
{
    MMResourceReference r;
    r.SetPicture(MMMakeResourceID(fileNumber, index));
    return r;
}

// Owns a loader for the length of a test and deletes it after.
struct LoaderHolder {
    explicit LoaderHolder(const std::vector<uint8_t>& bytes, int32_t flags = 0)
        : loader(MMOpenPictureLoaderFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), "test.mmp", flags))
    {
    }
    ~LoaderHolder()
    {
        if (loader != nullptr)
            UUOwned<MMPictureLoader>::DestroyObject(loader);
    }
    LoaderHolder(const LoaderHolder&) = delete;
    LoaderHolder& operator=(const LoaderHolder&) = delete;
    MMPictureLoader* operator->() const { return loader; }
    MMPictureLoader* loader;
};

// A file of one picture (file number 0), loaded, and a reference to it.
struct SinglePicture {
    static std::vector<uint8_t> Build(const TestPicture& p)
    {
        PictureFileWriter writer;
        writer.AddPicture(p);
        return writer.Build();
    }
    explicit SinglePicture(const TestPicture& p) : loader(Build(p)) { reference.SetPicture(MMMakeResourceID(0, 0)); }
    ~SinglePicture() { reference.Clear(); }
    SinglePicture(const SinglePicture&) = delete;
    SinglePicture& operator=(const SinglePicture&) = delete;

    LoaderHolder loader;
    MMResourceReference reference;
};

// A 32-bit drawing surface filled with one colour.
inline std::unique_ptr<MMDrawingSurface, void (*)(MMDrawingSurface*)> MakeSurface(const UUBoxBase& box,
                                                                               uint32_t fill = 0x00123456)
{
    MMDrawingSurface* s = MMDrawingSurface::Create(32, box, nullptr);
    if (s != nullptr) {
        OSDrawingSurface* pixels = s->GetPixels();
        for (int32_t y = 0; y < pixels->GetHeight(); ++y)
            for (int32_t x = 0; x < pixels->GetWidth(); ++x)
                std::memcpy(pixels->PixelAt(x, y), &fill, 4);
    }
    return {s, [](MMDrawingSurface* p) { UUOwned<MMDrawingSurface>::DestroyObject(p); }};
}

inline uint32_t SurfacePixel(MMDrawingSurface& s, int32_t x, int32_t y)
{
    uint32_t v;
    std::memcpy(&v, s.GetPixels()->PixelAt(x - s.GetBounds().left, y - s.GetBounds().top), 4);
    return v;
}

// What drawing the source box of p into the destination box must leave at
// surface pixel (x, y), given what was there: source column and row by
// 16.16 steps from the centre of the first pixel, then the pixel operation
// of the picture's mode.
inline uint32_t ModelPixel(const TestPicture& p, const std::vector<uint32_t>* palette, const UUBoxBase& source,
                           const UUBoxBase& destination, int32_t x, int32_t y, uint32_t before)
{
    const int64_t stepX = (static_cast<int64_t>(source.right - source.left) << 16) / destination.Width();
    const int64_t stepY = (static_cast<int64_t>(source.bottom - source.top) << 16) / destination.Height();
    const int64_t sx = ((static_cast<int64_t>(source.left) << 16) + stepX * (x - destination.left) + stepX / 2) >> 16;
    const int64_t sy = ((static_cast<int64_t>(source.top) << 16) + stepY * (y - destination.top) + stepY / 2) >> 16;
    const uint32_t value = p.pixels[static_cast<std::size_t>(sy * p.width + sx)];
    const int32_t mode = p.mode == 3 ? 2 : p.mode;
    // Encoded pictures never write their skipped pixels.
    const bool skipped = p.encoded && (p.indexed ? (value & 0xFF) == 0 : (value >> 24) == 0xFF);
    if (skipped)
        return before;
    if (p.indexed) {
        const uint32_t index = value & 0xFF;
        if (mode == 1 && index == 0)
            return before;
        const uint32_t colour = (*palette)[index];
        return mode == 2 ? UUBlendPixel32(colour, before) : colour;
    }
    if (mode == 1 && (value >> 24) == 0xFF)
        return before;
    return mode == 2 ? UUBlendPixel32(value, before) : value;
}

} // namespace picture_test
