// The blitter over a 640 x 480 picture, each case next to a memcpy of the
// bytes it writes, timed in the same run. The counter vs_memcpy is the memcpy
// time over the blit time: 1 means as fast as memcpy.
#include <benchmark/benchmark.h>

#include "AgainstMemcpy.h"

#include <chrono>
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
};

void Fill(UUBitmap& bitmap, int32_t subFormat, std::mt19937& rng)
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
            if (subFormat == 0)
                t = 0;
            else if (subFormat == 1)
                t = (x / 8) % 2 == 0 ? 0 : 0xFF;  // runs of drawn and clear pixels
        }
    }
}

void BM_Blit(benchmark::State& state, Case c)
{
    UUInitializeBlitter();
    const bool vector = state.range(0) != 0;
    if (!UUUseVectorRowRoutines(vector)) {
        state.SkipWithError("no vector unit");
        return;
    }
    const UUBoxBase screen(0, 0, 640, 480);
    const UUBoxBase sourceBox = c.doubled ? UUBoxBase(0, 0, 320, 240) : screen;
    UUBitmapWithPixels* source = UUBitmapWithPixels::Create(sourceBox, c.sourceFormat, c.subFormat, nullptr);
    UUBitmapWithPixels* destination = UUBitmapWithPixels::Create(screen, c.destinationFormat, 0, nullptr);
    std::mt19937 rng(1);
    Fill(*source, c.subFormat, rng);
    Fill(*destination, 0, rng);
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

// vector:1 runs with the vector routines installed, vector:0 with the plain
// ones; only the three 32-bit 1:1 cases have a vector routine.
#define BLIT_CASE(name, ...)                                \
    BENCHMARK_CAPTURE(BM_Blit, name, Case{__VA_ARGS__})     \
        ->ArgName("vector")                                 \
        ->Arg(1)                                            \
        ->UseManualTime()                                   \
        ->Unit(benchmark::kMicrosecond)

BLIT_CASE(copy_32_opaque, UUImageFormat32Bit, 0, UUImageFormat32Bit, false, false)->Arg(0);
BLIT_CASE(copy_32_skip_clear, UUImageFormat32Bit, 1, UUImageFormat32Bit, false, false)->Arg(0);
BLIT_CASE(blend_32, UUImageFormat32Bit, 2, UUImageFormat32Bit, false, false)->Arg(0);
BLIT_CASE(remap_8_to_32, UUImageFormat8Bit, 0, UUImageFormat32Bit, true, false);
BLIT_CASE(convert_32_to_24, UUImageFormat32Bit, 0, UUImageFormat24Bit, false, false);
BLIT_CASE(scale_2x_32, UUImageFormat32Bit, 0, UUImageFormat32Bit, false, true);

}  // namespace
