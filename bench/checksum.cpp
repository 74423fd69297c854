// Throughput of the file checksum over a memory stream (the buffered path
// that resource and save files take) and over plain memory, next to zlib's
// table checksum on the same bytes timed in the same run. The counter
// vs_zlib is zlib's time over ours (1 = as fast as zlib). zlib computes the
// common reflected CRC-32, not this checksum; it stands as the yardstick of
// a well-made table checksum.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <vector>

#include "foundation/uu/UUCRC32.h"
#include "foundation/uu/UUMemoryStream.h"

namespace {
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Data(size_t n)
{
    std::vector<uint8_t> bytes(n);
    uint32_t x = 1;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

// Each iteration runs zlib's checksum and then ours over the same bytes.
template <class Op>
void AgainstZlib(benchmark::State& state, const std::vector<uint8_t>& bytes, Op op)
{
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(op());
        const auto t2 = Clock::now();
        theirs += std::chrono::duration<double>(t1 - t0).count();
        const double seconds = std::chrono::duration<double>(t2 - t1).count();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["vs_zlib"] = ours > 0 ? theirs / ours : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void ChecksumThroughReader(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Data(static_cast<size_t>(state.range(0)));
    UUMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    const UUCRC32 crc;
    AgainstZlib(state, bytes, [&] {
        stream.Seek(0, UUSeekStart);
        return crc.Update(stream, static_cast<int64_t>(bytes.size()), 0);
    });
}
BENCHMARK(ChecksumThroughReader)->Arg(4096)->Arg(1 << 20)->UseManualTime();

void ChecksumOfMemory(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Data(static_cast<size_t>(state.range(0)));
    const UUCRC32 crc;
    AgainstZlib(state, bytes, [&] { return crc.Update(bytes.data(), static_cast<int64_t>(bytes.size()), 0); });
}
BENCHMARK(ChecksumOfMemory)->Arg(1 << 20)->UseManualTime();
} // namespace
