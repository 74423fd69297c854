// Loading (LZO unpacking through the picture loader) and drawing of full
// 640 x 480 pictures, 8-bit and 32-bit, plain and encoded, each next to the
// plain operations on the same bytes timed in the same run:
//   load: a picture purged and loaded again; vs_lzo = lzo1x_decompress_safe
//         of the packed bytes over the load time, vs_memcpy = memcpy of the
//         unpacked bytes over the load time;
//   first_load: the first load of a picture of a file just opened (encoded
//         pictures have their run lists checked then), vs_lzo as above;
//   draw: vs_memcpy = memcpy of the 640 x 480 x 4 destination bytes over the
//         draw time.
// 1 means as fast as the plain operation.
//
// Encoded pictures keep all their data within 16-bit offsets (65535 bytes),
// so a 640 x 480 encoded picture is mostly transparent: the 8-bit one draws
// 64 pixels a row, the 32-bit one 16 (in runs of 8 and 2).
#include <benchmark/benchmark.h>

#include "AgainstMemcpy.h"

#include <lzo/lzo1x.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/picture/MMPictureCollection.h"
#include "mmfw/picture/MMPictureDrawing.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "support/mmfw/PictureFileWriter.h"

namespace {

constexpr int16_t kWidth = 640;
constexpr int16_t kHeight = 480;

struct Case {
    bool indexed;
    bool encoded;
};

TestPicture MakePicture(Case c)
{
    std::mt19937 rng(7);
    TestPicture p;
    p.width = kWidth;
    p.height = kHeight;
    p.indexed = c.indexed;
    p.encoded = c.encoded;
    p.mode = c.encoded ? 1 : 0;
    p.packed = true;
    if (c.indexed) {
        p.paletteKind = 1;
        p.ownPalette.resize(256);
        for (uint32_t& colour : p.ownPalette)
            colour = rng() & 0x00FFFFFFu;
    }
    // Drawn columns of an encoded row: a few runs of 8 (8-bit) or 2 (32-bit).
    const int32_t runLength = c.indexed ? 8 : 2;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool drawn = !c.encoded || (x + 8 * (y / 16)) % 80 < runLength;
            const uint32_t noise = rng() & 3;
            if (c.indexed) {
                const uint32_t index = 1 + ((x / 16 + y / 16) * 7 + noise) % 255;
                p.pixels.push_back(drawn ? index : 0);
            } else {
                const uint32_t colour = (x * 255 / kWidth) | (y * 255 / kHeight) << 8 | ((x + y + noise) & 0xFF) << 16;
                p.pixels.push_back(drawn ? colour : 0xFF000000u | colour);
            }
        }
    }
    return p;
}

// A file of one picture, its unpacked data and that data packed.
struct Bytes {
    explicit Bytes(Case c)
    {
        PictureFileWriter writer(false, 0);
        picture = MakePicture(c);
        writer.AddPicture(picture);
        file = writer.Build();
        unpacked = writer.PictureData(picture);
        packed = PictureFileWriter::Pack(unpacked);
    }
    TestPicture picture;
    std::vector<uint8_t> file;
    std::vector<uint8_t> unpacked;
    std::vector<uint8_t> packed;
};

struct Loaded : Bytes {
    explicit Loaded(Case c) : Bytes(c)
    {
        loader = MMOpenPictureLoaderFromMemory(file.data(), static_cast<int32_t>(file.size()), "bench.mmp", 0);
        reference.SetPicture(MMMakeResourceID(0, 0));
    }
    ~Loaded()
    {
        reference.Clear();
        if (loader != nullptr)
            UUOwned<MMPictureLoader>::DestroyObject(loader);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    MMPictureLoader* loader = nullptr;
    MMResourceReference reference;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The time of lzo1x_decompress_safe alone on the packed bytes.
double LzoSeconds(const Bytes& data, std::vector<uint8_t>& out)
{
    const auto t0 = Clock::now();
    lzo_uint produced = out.size();
    lzo1x_decompress_safe(data.packed.data(), data.packed.size(), out.data(), &produced, nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    return Seconds(t0, Clock::now());
}

void BM_Load(benchmark::State& state, Case c)
{
    Loaded data(c);
    if (data.loader == nullptr || !data.loader->Preload(0)) {
        state.SkipWithError("picture not loaded");
        return;
    }
    std::vector<uint8_t> out(data.unpacked.size());
    std::vector<uint8_t> copy(data.unpacked.size());
    double loadSeconds = 0;
    double lzoSeconds = 0;
    double copySeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        data.loader->Purge(0);
        const auto t0 = Clock::now();
        ok = data.loader->Preload(0) && ok;
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        lzoSeconds += LzoSeconds(data, out);
        const auto t2 = Clock::now();
        std::memcpy(copy.data(), data.unpacked.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        loadSeconds += Seconds(t0, t1);
        copySeconds += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    if (!ok)
        state.SkipWithError("load failed");
    state.counters["vs_lzo"] = loadSeconds > 0 ? lzoSeconds / loadSeconds : 0;
    state.counters["vs_memcpy"] = loadSeconds > 0 ? copySeconds / loadSeconds : 0;
    state.counters["packed_bytes"] = static_cast<double>(data.packed.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.unpacked.size()));
}

void BM_FirstLoad(benchmark::State& state, Case c)
{
    const Bytes data(c);
    std::vector<uint8_t> out(data.unpacked.size());
    double loadSeconds = 0;
    double lzoSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        MMPictureLoader* loader =
            MMOpenPictureLoaderFromMemory(data.file.data(), static_cast<int32_t>(data.file.size()), "first.mmp", 0);
        state.ResumeTiming();
        if (loader == nullptr) {
            ok = false;
            break;
        }
        const auto t0 = Clock::now();
        ok = loader->Preload(0) && ok;
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        lzoSeconds += LzoSeconds(data, out);
        loadSeconds += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
        state.PauseTiming();
        UUOwned<MMPictureLoader>::DestroyObject(loader);
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("load failed");
    state.counters["vs_lzo"] = loadSeconds > 0 ? lzoSeconds / loadSeconds : 0;
}

void BM_Draw(benchmark::State& state, Case c)
{
    UUInitializeBlitter();
    Loaded data(c);
    MMDrawingSurface* surface = MMDrawingSurface::Create(32, UUBoxBase(0, 0, kWidth, kHeight), nullptr);
    if (data.loader == nullptr || surface == nullptr || !data.loader->Preload(0)) {
        state.SkipWithError("setup failed");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    const UUBoxBase whole(0, 0, kWidth, kHeight);
    if (!RunAgainstMemcpy(state, bytes, [&] { return MMDrawPicture(*surface, data.reference, whole, whole); }))
        state.SkipWithError("nothing drawn");
    UUOwned<MMDrawingSurface>::DestroyObject(surface);
}

#define PICTURE_CASE(name, ...)                                                                          \
    BENCHMARK_CAPTURE(BM_Load, name, Case{__VA_ARGS__})->UseManualTime()->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(BM_FirstLoad, name, Case{__VA_ARGS__})->UseManualTime()->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(BM_Draw, name, Case{__VA_ARGS__})->UseManualTime()->Unit(benchmark::kMicrosecond)

PICTURE_CASE(plain_8bit, true, false);
PICTURE_CASE(plain_32bit, false, false);
PICTURE_CASE(encoded_8bit, true, true);
PICTURE_CASE(encoded_32bit, false, true);

} // namespace
