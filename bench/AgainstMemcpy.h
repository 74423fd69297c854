#pragma once
// Times an operation against a memcpy of the same number of bytes in the same
// run: each iteration copies `bytes`, then runs the operation. The iteration
// time is the operation's; the counter vs_memcpy is the memcpy time over the
// operation's time (1 = as fast as memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// False when the operation failed in any iteration.
template <class Op>
bool RunAgainstMemcpy(benchmark::State& state, std::size_t bytes, Op op)
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    double opSeconds = 0;
    double copySeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        ok = op() && ok;
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double seconds = std::chrono::duration<double>(t2 - t1).count();
        copySeconds += std::chrono::duration<double>(t1 - t0).count();
        opSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["vs_memcpy"] = opSeconds > 0 ? copySeconds / opSeconds : 0;
    return ok;
}
