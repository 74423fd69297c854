#include "decoder/Simd.h"

#include <atomic>

namespace {

TXCSimd ProcessorLevel()
{
#if TXC_HAVE_X86_SIMD
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? TXCSimd::Avx2 : TXCSimd::Sse2;
#else
    return TXCSimd::None;
#endif
}

// Read before it is set (a decoder used by a static initialiser), it is None:
// slower, same output.
std::atomic<TXCSimd> gLevel{ProcessorLevel()};

}  // namespace

TXCSimd TXCSimdLevel()
{
    return gLevel.load(std::memory_order_relaxed);
}

TXCSimd TXCLimitSimdLevel(TXCSimd level)
{
    const TXCSimd best = ProcessorLevel();
    const TXCSimd used = int32_t(level) < int32_t(best) ? level : best;
    gLevel.store(used, std::memory_order_relaxed);
    return used;
}
