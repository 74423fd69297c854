// The blitter over a 640 x 480 picture, each case next to a memcpy of the
// bytes it writes, timed in the same run. The counter vs_memcpy is the memcpy
// time over the blit time: 1 means as fast as memcpy.
#include <benchmark/benchmark.h>

#include "AgainstMemcpy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUMMX.h"

namespace {

class BenchRequest : public UUBlitRequest {
public:
    bool Execute() override { return RunRows(); }
};

struct Case {
    int32_t sourceFormat;
    int32_t subFormat;
    int32_t destinationFormat;
    bool remap;
    bool doubled;  // a 320 x 240 source drawn at twice the size
    bool sprite = false;  // transparency of a sprite rather than of noise
};

// The transparency of a sprite at (x, y): round shapes, opaque inside, clear
// outside, with an anti-aliased edge about two pixels wide. A third of the
// picture is covered.
uint8_t SpriteTransparency(int32_t x, int32_t y)
{
    struct Disc {
        int32_t x, y, radius;
    };
    static constexpr Disc kDiscs[] = {{120, 120, 90}, {330, 160, 110}, {520, 300, 100}, {200, 360, 80},
                                      {420, 420, 50}, {600, 80, 40}};
    double inside = -1e9;  // distance inside the nearest edge, negative outside
    for (const Disc& d : kDiscs) {
        const double dx = x - d.x;
        const double dy = y - d.y;
        const double depth = d.radius - std::sqrt(dx * dx + dy * dy);
        if (depth > inside)
            inside = depth;
    }
    const double coverage = std::clamp(inside + 1.0, 0.0, 2.0) / 2.0;
    return static_cast<uint8_t>(std::lround(255.0 * (1.0 - coverage)));
}

void Fill(UUBitmap& bitmap, int32_t subFormat, bool sprite, std::mt19937& rng)
{
    const int32_t rowBytes = bitmap.Width() * bitmap.bytesPerPixel;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.pixels + static_cast<intptr_t>(y) * bitmap.stride;
        for (int32_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(rng());
        if (bitmap.format != UUImageFormat32Bit)
            continue;
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            uint8_t& t = row[4 * x + 3];
            if (sprite)
                t = SpriteTransparency(x, y);
            else if (subFormat == 0)
                t = 0;
            else if (subFormat == 1)
                t = (x / 8) % 2 == 0 ? 0 : 0xFF;  // runs of drawn and clear pixels
        }
    }
}

void BM_Blit(benchmark::State& state, Case c)
{
    UUInitializeBlitter();
    if (!UUUseVectorLevel(static_cast<UUVectorLevel>(state.range(0)))) {
        state.SkipWithError("the processor lacks this level");
        return;
    }
    const UUBoxBase screen(0, 0, 640, 480);
    const UUBoxBase sourceBox = c.doubled ? UUBoxBase(0, 0, 320, 240) : screen;
    UUBitmapWithPixels* source = UUBitmapWithPixels::Create(sourceBox, c.sourceFormat, c.subFormat, nullptr);
    UUBitmapWithPixels* destination = UUBitmapWithPixels::Create(screen, c.destinationFormat, 0, nullptr);
    std::mt19937 rng(1);
    Fill(*source, c.subFormat, c.sprite, rng);
    Fill(*destination, 0, false, rng);
    std::vector<uint32_t> palette(256);
    std::vector<uint8_t> remap(256);
    for (uint32_t i = 0; i < 256; ++i) {
        palette[i] = rng() & 0x00FFFFFFu;
        remap[i] = static_cast<uint8_t>(255 - i);
    }

    BenchRequest request;
    request.source = source;
    request.destination = *destination;
    request.rowWidth = 640;
    request.palette = palette.data();
    request.remap = c.remap ? remap.data() : nullptr;
    if (c.doubled) {
        request.stepX = 0x8000;
        request.stepY = 0x8000;
    }
    if (!request.SelectRowFunction(c.destinationFormat)) {
        state.SkipWithError("no routine");
        return;
    }

    const std::size_t bytes = static_cast<std::size_t>(destination->stride) * 480;
    const bool drawn = RunAgainstMemcpy(state, bytes, [&] {
        const bool ok = request.Execute();
        benchmark::DoNotOptimize(destination->pixels);
        return ok;
    });
    if (!drawn)
        state.SkipWithError("request refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    delete source;
    delete destination;
    UUInitializeBlitter();
}

// vector:0 runs the plain routines, vector:1 the 16-byte ones, vector:2 the
// 32-byte ones, vector:3 the 64-byte ones (each level keeps the routines of
// the level below where it has none of its own).
#define BLIT_CASE(name, ...)                                \
    BENCHMARK_CAPTURE(BM_Blit, name, Case{__VA_ARGS__})     \
        ->ArgName("vector")                                 \
        ->Arg(3)                                            \
        ->Arg(2)                                            \
        ->Arg(1)                                            \
        ->Arg(0)                                            \
        ->UseManualTime()                                   \
        ->Unit(benchmark::kMicrosecond)

BLIT_CASE(copy_32_opaque, UUImageFormat32Bit, 0, UUImageFormat32Bit, false, false);
BLIT_CASE(copy_32_skip_clear, UUImageFormat32Bit, 1, UUImageFormat32Bit, false, false);
BLIT_CASE(blend_32, UUImageFormat32Bit, 2, UUImageFormat32Bit, false, false);
BLIT_CASE(blend_32_sprite, UUImageFormat32Bit, 2, UUImageFormat32Bit, false, false, true);
BLIT_CASE(expand_8_to_32, UUImageFormat8Bit, 0, UUImageFormat32Bit, false, false);
BLIT_CASE(remap_8_to_32, UUImageFormat8Bit, 0, UUImageFormat32Bit, true, false);
BLIT_CASE(convert_32_to_24, UUImageFormat32Bit, 0, UUImageFormat24Bit, false, false);
BLIT_CASE(scale_2x_32, UUImageFormat32Bit, 0, UUImageFormat32Bit, false, true);

}  // namespace
