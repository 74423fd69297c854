// Throughput of the file checksum over a memory stream (the buffered path
// that resource and save files take) and over plain memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/uu/UUCRC32.h"
#include "foundation/uu/UUMemoryStream.h"

namespace {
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

void ChecksumThroughReader(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Data(static_cast<size_t>(state.range(0)));
    UUMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    const UUCRC32 crc;
    for (auto _ : state) {
        stream.Seek(0, UUSeekStart);
        benchmark::DoNotOptimize(crc.Update(stream, static_cast<int64_t>(bytes.size()), 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ChecksumThroughReader)->Arg(4096)->Arg(1 << 20);

void ChecksumOfMemory(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Data(static_cast<size_t>(state.range(0)));
    const UUCRC32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.Update(bytes.data(), static_cast<int64_t>(bytes.size()), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ChecksumOfMemory)->Arg(1 << 20);
} // namespace
