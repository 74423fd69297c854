#pragma once
// Which vector instructions the decoder's inner loops use, chosen at run time:
// SSE2 is the baseline of every x86-64 processor, AVX2 is used when the
// processor has it. Every path performs the same floating-point operations
// in the same order, so all of them give bit-identical output.
#include <cstdint>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define TXC_HAVE_X86_SIMD 1
#else
#define TXC_HAVE_X86_SIMD 0
#endif

enum class TXCSimd : int32_t {
    None = 0,  // plain C++ (processors without SSE2)
    Sse2 = 1,
    Avx2 = 2,
};

// The level in use: the best the processor has, unless a test asked for less.
TXCSimd TXCSimdLevel();

// Test hook: uses at most `level` from now on (the processor's best caps it);
// returns the level now in use.
TXCSimd TXCLimitSimdLevel(TXCSimd level);
