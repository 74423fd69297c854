#pragma once
// Images in plain memory with guard bytes around them, seen both as bitmaps
// and as layouts of the drawing model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "BlitModel.h"
#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUBlit.h"

namespace blitfixture {

// Transparency values that matter to the skip and blend rules.
inline constexpr uint8_t kTransparencies[] = {0, 1, 127, 128, 254, 255};

class TestRequest : public UUBlitRequest {
public:
    bool Execute() override { return RunRows(); }
};

// Tests with the routines of one level installed, skipped where the
// processor lacks it; afterwards the routines are as UUInitializeBlitter
// leaves them.
template <UUVectorLevel Level>
class LevelTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!UUUseVectorLevel(Level))
            GTEST_SKIP() << "the processor lacks this level of routines";
    }
    void TearDown() override { UUInitializeBlitter(); }
};

struct Image {
    std::vector<uint8_t> memory;
    blitmodel::Layout layout;
    UUBitmap bitmap;
};

// How a pixel of a patterned image is drawn.
enum class Kind { kOpaque, kClear, kPartial };
// The kind of pixel (x, y); null for the mixture described at MakeImage.
using Pattern = Kind (*)(int32_t x, int32_t y);

// The 8-bit index of a pixel of a kind, under the palette of MakePalette
// (entry i has transparency kTransparencies[i % 6]): clear is index 0 when
// index 0 is skipped, else an entry with transparency 255.
inline uint8_t IndexOfKind(Kind kind, int32_t subFormat, std::mt19937& rng)
{
    const auto base = static_cast<uint8_t>(6 * (1 + rng() % 40));
    switch (kind) {
    case Kind::kOpaque:
        return base;
    case Kind::kClear:
        return subFormat == UUImageSubFormatSkipTransparent ? 0 : static_cast<uint8_t>(base + 5);
    case Kind::kPartial:
        return static_cast<uint8_t>(base + 2 + rng() % 3);
    }
    return base;
}

inline uint8_t TransparencyOfKind(Kind kind, std::mt19937& rng)
{
    switch (kind) {
    case Kind::kOpaque:
        return 0;
    case Kind::kClear:
        return 0xFF;
    case Kind::kPartial:
        return static_cast<uint8_t>(1 + rng() % 254);
    }
    return 0;
}

// A width x height image over the box whose left-top is (left, top), its
// first pixel `misalign` bytes past a 16-byte boundary, rows padded by an odd
// number of bytes, and guard bytes before and after. Pixels are random; 32-bit
// transparency bytes and palette entries run through kTransparencies and
// every third 8-bit index is 0, unless a pattern gives each pixel's kind.
inline void MakeImage(Image& image, int32_t format, int32_t subFormat, int32_t width, int32_t height,
                      int32_t misalign, std::mt19937& rng, int32_t left = 5, int32_t top = 7,
                      Pattern pattern = nullptr)
{
    const int32_t bpp = UUBytesPerPixel(format);
    const int32_t stride = width * bpp + 5;
    const intptr_t guard = 64;
    image.memory.assign(static_cast<std::size_t>(guard * 2 + 16 + height * stride), 0);
    for (auto& b : image.memory)
        b = static_cast<uint8_t>(rng());
    const uintptr_t base = reinterpret_cast<uintptr_t>(image.memory.data()) + guard;
    const intptr_t first = static_cast<intptr_t>(((base + 15) & ~uintptr_t{15}) - reinterpret_cast<uintptr_t>(image.memory.data())) + misalign;
    uint8_t* p = image.memory.data() + first;
    int32_t count = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, ++count) {
            uint8_t* px = p + y * stride + x * bpp;
            if (pattern != nullptr) {
                if (format == UUImageFormat32Bit)
                    px[3] = TransparencyOfKind(pattern(x, y), rng);
                else if (format == UUImageFormat8Bit)
                    px[0] = IndexOfKind(pattern(x, y), subFormat, rng);
            } else if (format == UUImageFormat32Bit)
                px[3] = kTransparencies[(count + static_cast<int32_t>(rng() % 2)) % 6];
            else if (format == UUImageFormat8Bit && count % 3 == 0)
                px[0] = 0;
        }
    }
    image.layout.memory = &image.memory;
    image.layout.first = first;
    image.layout.stride = stride;
    image.layout.format = format;
    image.layout.width = width;
    image.layout.height = height;
    image.bitmap = UUBitmap(UUBoxBase(left, top, left + width, top + height), format, subFormat, p, stride);
}

// Every source colour byte, destination byte and transparency through the
// installed 1:1 blend of a 32-bit source into the destination format, rows of
// width pixels, against the one-pixel blend.
inline void CheckBlendForEveryValue(int32_t destinationFormat, int32_t width)
{
    const int32_t bpp = UUBytesPerPixel(destinationFormat);
    std::vector<uint8_t> source(static_cast<std::size_t>(4 * width));
    std::vector<uint8_t> destination(static_cast<std::size_t>(bpp * width + 8));
    const UUBitmap sourceBitmap(UUBoxBase(0, 0, width, 1), UUImageFormat32Bit, UUImageSubFormatBlend, source.data(),
                                0);
    TestRequest request;
    request.source = &sourceBitmap;
    request.destination = UUBitmap(UUBoxBase(0, 0, width, 1), destinationFormat, 0, destination.data(), 0);
    request.rowWidth = static_cast<int16_t>(width);
    ASSERT_TRUE(request.SelectRowFunction(destinationFormat));
    for (uint32_t t = 0; t < 256; ++t)
        for (uint32_t d = 0; d < 256; ++d) {
            for (int32_t x = 0; x < width; ++x) {
                // The three colour bytes differ, so a byte taken from the
                // wrong lane shows.
                const uint32_t s = static_cast<uint32_t>(x) & 0xFF;
                const uint32_t pixel = t << 24 | ((s * 7 + 1) & 0xFF) << 16 | ((255 - s) << 8) | s;
                std::memcpy(&source[4 * static_cast<std::size_t>(x)], &pixel, 4);
                for (int32_t k = 0; k < bpp; ++k)
                    destination[static_cast<std::size_t>(bpp * x + k)] = static_cast<uint8_t>(d + 31 * k);
            }
            std::vector<uint8_t> expected = destination;
            if (destinationFormat == UUImageFormat32Bit)
                UUBlendRow32(source.data(), expected.data(), width);
            else
                UUBlendRow24(source.data(), expected.data(), width);
            ASSERT_TRUE(request.Execute());
            ASSERT_EQ(destination, expected) << "t " << t << " d " << d << " format " << destinationFormat;
        }
}

inline std::vector<uint32_t> MakePalette(std::mt19937& rng)
{
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = (rng() & 0x00FFFFFFu) | static_cast<uint32_t>(kTransparencies[i % 6]) << 24;
    return palette;
}

// A remap that moves 0 elsewhere and sends some indexes to 0.
inline std::vector<uint8_t> MakeRemap(std::mt19937& rng)
{
    std::vector<uint8_t> remap(256);
    for (auto& r : remap)
        r = static_cast<uint8_t>(rng());
    remap[0] = 7;
    remap[5] = 0;
    remap[9] = 0;
    return remap;
}

}  // namespace blitfixture
