// Text in Liberation Sans (the face drawn for Arial) at 16 pixels: measuring
// a line, drawing it on 8- and 32-bit 640 x 480 drawing surfaces through the
// surface's styled text, and opening a font (fontconfig match and face
// load). Glyphs are rendered once and kept, so the drawing figures are of
// the blending from the kept glyphs. Measuring and drawing count characters
// (items_per_second is characters per second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/text/MMSystemFont.h"

namespace {

constexpr const char* kLine = "Tamsel Brovaldi finds the seventh clue.";
const auto kLineCharacters = static_cast<int64_t>(std::strlen(kLine));

void BM_MeasureLine(benchmark::State& state)
{
    MMSystemFont font("Arial", 16);
    int64_t width = 0;
    for (auto _ : state)
        width += font.GetTextWidth(kLine, 0);
    benchmark::DoNotOptimize(width);
    state.SetItemsProcessed(state.iterations() * kLineCharacters);
}
BENCHMARK(BM_MeasureLine);

void BM_DrawLine(benchmark::State& state)
{
    const auto bits = static_cast<int32_t>(state.range(0));
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010101u;
    std::unique_ptr<MMDrawingSurface> surface(MMDrawingSurface::Create(bits, UUBoxBase(0, 0, 640, 480), palette));
    MMSystemFont font("Arial", 16);
    MMTextStyle style;
    style.font = &font;
    style.color = bits == 8 ? MMColor::FromIndex(255) : MMColor::FromRGB(255, 255, 255);
    for (auto _ : state)
        surface->DrawText(kLine, 20, 240, style);
    state.SetItemsProcessed(state.iterations() * kLineCharacters);
}
BENCHMARK(BM_DrawLine)->Arg(8)->Arg(32);

void BM_OpenFont(benchmark::State& state)
{
    for (auto _ : state) {
        MMSystemFont font("Times New Roman", 24);
        benchmark::DoNotOptimize(font.GetAscent());
    }
}
BENCHMARK(BM_OpenFont);

} // namespace
