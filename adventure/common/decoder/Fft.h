#pragma once
// Split-radix complex FFT of up to 512 points, decimation in time.
//
// The transform of n points combines the transform of the even samples
// (n / 2 points) with those of the samples 4k + 1 and 4k + 3 (n / 4 points
// each). It runs without recursion: the samples are first gathered into the
// order the smallest transforms need (transforms of one point copy a sample,
// of two points add and subtract a pair), then every combination step of one
// size is done, size after size, from 4 points up. Each output value is made
// by exactly the operations, in exactly the order, of the recursive
// definition, so the result does not depend on the schedule. With SSE2 or
// AVX2 (Simd.h) the steps of 16 points and more work on four or eight values
// of k at a time, those of 4 and 8 points on four transforms at a time.
#include <cstdint>

struct TXCComplex {
    float re;
    float im;
};

constexpr int kTXCFftMaxSize = 512;
constexpr int kTXCFftMaxLog2 = 9;

// The schedule and twiddles of every size, the same for every stream: built
// once per process.
struct TXCFftPlan;
const TXCFftPlan& TXCSharedFftPlan();
uint32_t TXCFftPlanBytes();

struct TXCFftTables {
    const TXCFftPlan* plan = nullptr;
};

void TXCFftInit(TXCFftTables& tables);

// Forward DFT: out[k] = sum over j of in[j] exp(-2 pi i j k / n). n is a power
// of two from 1 to 512; in and out must not overlap. Any other size is
// refused (debug text "oops fftinit <n>") and leaves out untouched.
bool TXCFft(const TXCFftTables& tables, const TXCComplex* in, TXCComplex* out, int n);

// The same transform on split arrays: the input is inRe[j] + i inIm[j], the
// output goes to outRe and outIm (all n values, not overlapping the input).
// n must be a power of two from 1 to 512.
void TXCFftSplit(const TXCFftPlan& plan, const float* inRe, const float* inIm, float* outRe, float* outIm, int n);
