/*
 * Computes forward complex transforms from one shared plan that holds, for every power of two up
 * to 512, the order in which inputs are gathered and the places where combination steps run.
 * ScheduleBuilder walks the split-radix recursion once per size and records it in index lists, so
 * a transform only replays lists. TXCFft checks its arguments and splits the complex samples into
 * real and imaginary arrays; TXCFftSplit then gathers one- and two-point transforms into the
 * output and combines them there in place, smallest size first. Steps and Step pick the vector or
 * scalar form of the same arithmetic.
 */
#include "decoder/Fft.h"

#include <cmath>
#include <cstdio>

#include "decoder/DecoderContext.h"
#include "decoder/Simd.h"

#if TXC_HAVE_X86_SIMD
#include <immintrin.h>
#endif

// The schedule of one size n = 2^log2: which input each output of a one- or
// two-point transform takes, and where each combination step of each size
// starts. Its lists lie in the plan's pools.
struct TXCFftSchedule {
    int32_t singleFirst = 0, singleCount = 0;  // in singleOut / singleIn
    int32_t pairFirst = 0, pairCount = 0;      // in pairOut / pairIn
    // Steps of 4 << s points start at steps[stepFirst[s]] to steps[stepFirst[s + 1]].
    int32_t stepFirst[kTXCFftMaxLog2 + 1] = {};
};

// Every size's transforms of one and two points fill its n outputs, and it
// has fewer than n / 2 combination steps; summed over the sizes 1 to 512,
// that bounds the pools.
constexpr int kTXCFftPool = 2 * kTXCFftMaxSize;

// The packed twiddle ranges follow each other without gaps: n = 4 uses entry 0, n = 8 entries 1
// and 2, n = 16 entries 3 to 6, and n = 512 entries 127 to 254.
struct TXCFftPlan {
    // For a step of n points, k below n / 4, with twiddle[j] =
    // exp(-2 pi i j / 512): w1 = twiddle[k * 512 / n], w3 =
    // twiddle[3 k * 512 / n], split into real and imaginary parts; the step of
    // n points uses entries [n / 4 - 1, n / 2 - 1).
    float w1Re[kTXCFftMaxSize / 2], w1Im[kTXCFftMaxSize / 2];
    float w3Re[kTXCFftMaxSize / 2], w3Im[kTXCFftMaxSize / 2];
    TXCFftSchedule schedules[kTXCFftMaxLog2 + 1];
    // One-point transforms: output singleOut[i] is input singleIn[i].
    uint16_t singleOut[kTXCFftPool], singleIn[kTXCFftPool];
    // Two-point transforms: outputs pairOut[i] and pairOut[i] + 1 from the
    // inputs pairIn[i][0] and pairIn[i][1].
    uint16_t pairOut[kTXCFftPool / 2], pairIn[kTXCFftPool / 2][2];
    uint16_t steps[kTXCFftPool / 2];
    int32_t singles = 0, pairs = 0, stepCount = 0;  // pool entries used
};

namespace {

int Log2(int n)
{
    int log2 = 0;
    while ((1 << log2) < n)
        ++log2;
    return log2;
}

// Turns the recursion into lists for one size. Singles and pairs go straight to the plan's pools,
// while step offsets wait here, because the recursion meets the sizes interleaved and the plan
// needs them sorted by size.
struct ScheduleBuilder {
    TXCFftPlan& plan;
    // Start offsets of the steps of each size, gathered before they are
    // laid out by size.
    uint16_t offsets[kTXCFftMaxLog2][kTXCFftMaxSize / 2];
    int32_t counts[kTXCFftMaxLog2] = {};

    // The transform of 2^log2 points of the inputs in, in + stride, ... to
    // the outputs from out on.
    void Add(int in, int stride, int out, int log2)
    {
        // At 8 points the outputs 0 to 7 take the inputs 0, 4, 2, 6, 1, 5, 3, 7; outputs 2 and 3
        // are single copies and the rest are pairs.
        if (log2 <= 0) {
            plan.singleOut[plan.singles] = uint16_t(out);
            plan.singleIn[plan.singles++] = uint16_t(in);
            return;
        }
        if (log2 == 1) {
            plan.pairOut[plan.pairs] = uint16_t(out);
            plan.pairIn[plan.pairs][0] = uint16_t(in);
            plan.pairIn[plan.pairs++][1] = uint16_t(in + stride);
            return;
        }
        const int n = 1 << log2;
        // The even samples fill the first half of the outputs, samples 4k + 1 the third quarter
        // and samples 4k + 3 the last, which is the arrangement the combination steps expect.
        Add(in, 2 * stride, out, log2 - 1);
        Add(in + stride, 4 * stride, out + n / 2, log2 - 2);
        Add(in + 3 * stride, 4 * stride, out + n / 2 + n / 4, log2 - 2);
        // Index 0 stands for 4-point steps, 1 for 8-point steps. Regrouping by size keeps the
        // result, since steps of one size touch separate output ranges and each depends only on
        // smaller steps within its own.
        offsets[log2 - 2][counts[log2 - 2]++] = uint16_t(out);
    }
};

struct BuiltFftPlan : TXCFftPlan {
    BuiltFftPlan()
    {
        const double pi = 3.14159265358979323846;
        TXCComplex twiddle[kTXCFftMaxSize];
        for (int k = 0; k < kTXCFftMaxSize; ++k) {
            const double angle = -2.0 * pi * k / kTXCFftMaxSize;
            twiddle[k].re = static_cast<float>(std::cos(angle));
            twiddle[k].im = static_cast<float>(std::sin(angle));
        }
        // Every size picks its factors from the 512-point circle by stride. For n = 8 and k = 1
        // the stride is 64, so w1 is exp(-pi i / 4), stored in entry 2. The w3 index 3 k * step
        // stays below 384, within the table.
        for (int n = 4; n <= kTXCFftMaxSize; n *= 2) {
            const int step = kTXCFftMaxSize / n;
            for (int k = 0; k < n / 4; ++k) {
                w1Re[n / 4 - 1 + k] = twiddle[k * step].re;
                w1Im[n / 4 - 1 + k] = twiddle[k * step].im;
                w3Re[n / 4 - 1 + k] = twiddle[3 * k * step].re;
                w3Im[n / 4 - 1 + k] = twiddle[3 * k * step].im;
            }
        }
        // The pool counters run on across the sizes, so the starts are noted before Add appends
        // and the counts are the differences afterwards.
        for (int log2 = 0; log2 <= kTXCFftMaxLog2; ++log2) {
            TXCFftSchedule& schedule = schedules[log2];
            schedule.singleFirst = singles;
            schedule.pairFirst = pairs;
            ScheduleBuilder b{*this, {}, {}};
            b.Add(0, 1, 0, log2);
            schedule.singleCount = singles - schedule.singleFirst;
            schedule.pairCount = pairs - schedule.pairFirst;
            // Copies the gathered offsets size by size; a step size larger than the transform has
            // no offsets and gives an empty range.
            for (int s = 0; s < kTXCFftMaxLog2; ++s) {
                schedule.stepFirst[s] = stepCount;
                for (int32_t i = 0; i < b.counts[s]; ++i)
                    steps[stepCount++] = b.offsets[s][i];
            }
            // Closes the last range, as readers take stepFirst[s + 1] as the end of size s.
            schedule.stepFirst[kTXCFftMaxLog2] = stepCount;
        }
    }
};

inline TXCComplex Multiply(TXCComplex a, TXCComplex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// One combination step of n points at re/im, k from `from` to n / 4, scalar.
void StepScalar(const TXCFftPlan& plan, float* re, float* im, int n, int from)
{
    // With U the even half and z1, z3 the twiddled quarters, the outputs are U[k] plus and minus
    // (z1 + z3) at k and k + n / 2, and U[k + n / 4] minus and plus i (z1 - z3) at k + n / 4 and k
    // + 3 n / 4.
    const int half = n / 2, quarter = n / 4;
    const float* w1r = plan.w1Re + quarter - 1;
    const float* w1i = plan.w1Im + quarter - 1;
    const float* w3r = plan.w3Re + quarter - 1;
    const float* w3i = plan.w3Im + quarter - 1;
    for (int k = from; k < quarter; ++k) {
        const TXCComplex z1 = Multiply({w1r[k], w1i[k]}, {re[half + k], im[half + k]});
        const TXCComplex z3 = Multiply({w3r[k], w3i[k]}, {re[half + quarter + k], im[half + quarter + k]});
        // These inputs are read before the first store, because the outputs replace them in the
        // same places.
        const float u0r = re[k], u0i = im[k], u1r = re[k + quarter], u1i = im[k + quarter];
        const float sumR = z1.re + z3.re, sumI = z1.im + z3.im;
        // Multiplying by -i needs only a swap and a sign: a difference of 2 + 3i becomes 3 - 2i.
        const float differenceR = z1.re - z3.re, differenceI = z1.im - z3.im;
        re[k] = u0r + sumR;
        im[k] = u0i + sumI;
        re[k + half] = u0r - sumR;
        im[k + half] = u0i - sumI;
        // -i * difference and +i * difference
        re[k + quarter] = u1r + differenceI;
        im[k + quarter] = u1i - differenceR;
        re[k + half + quarter] = u1r - differenceI;
        im[k + half + quarter] = u1i + differenceR;
    }
}

#if TXC_HAVE_X86_SIMD

// The scalar step four values of k at a time, from k on; returns where it
// stopped.
int StepSse2(const TXCFftPlan& plan, float* re, float* im, int n, int k)
{
    const int half = n / 2, quarter = n / 4;
    const float* w1r = plan.w1Re + quarter - 1;
    const float* w1i = plan.w1Im + quarter - 1;
    const float* w3r = plan.w3Re + quarter - 1;
    const float* w3i = plan.w3Im + quarter - 1;
    // Stops when fewer than four values remain, so sizes below 16 run no pass and k comes back
    // unchanged.
    for (; k + 4 <= quarter; k += 4) {
        const __m128 ar = _mm_loadu_ps(w1r + k), ai = _mm_loadu_ps(w1i + k);
        const __m128 br = _mm_loadu_ps(re + half + k), bi = _mm_loadu_ps(im + half + k);
        // Operands are ordered as in Multiply and StepScalar, so that a value is made by the same
        // operations whichever path handles it.
        const __m128 z1r = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        const __m128 z1i = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
        const __m128 cr = _mm_loadu_ps(w3r + k), ci = _mm_loadu_ps(w3i + k);
        const __m128 dr = _mm_loadu_ps(re + half + quarter + k), di = _mm_loadu_ps(im + half + quarter + k);
        const __m128 z3r = _mm_sub_ps(_mm_mul_ps(cr, dr), _mm_mul_ps(ci, di));
        const __m128 z3i = _mm_add_ps(_mm_mul_ps(cr, di), _mm_mul_ps(ci, dr));
        const __m128 u0r = _mm_loadu_ps(re + k), u0i = _mm_loadu_ps(im + k);
        const __m128 u1r = _mm_loadu_ps(re + k + quarter), u1i = _mm_loadu_ps(im + k + quarter);
        const __m128 sumR = _mm_add_ps(z1r, z3r), sumI = _mm_add_ps(z1i, z3i);
        const __m128 differenceR = _mm_sub_ps(z1r, z3r), differenceI = _mm_sub_ps(z1i, z3i);
        _mm_storeu_ps(re + k, _mm_add_ps(u0r, sumR));
        _mm_storeu_ps(im + k, _mm_add_ps(u0i, sumI));
        _mm_storeu_ps(re + k + half, _mm_sub_ps(u0r, sumR));
        _mm_storeu_ps(im + k + half, _mm_sub_ps(u0i, sumI));
        _mm_storeu_ps(re + k + quarter, _mm_add_ps(u1r, differenceI));
        _mm_storeu_ps(im + k + quarter, _mm_sub_ps(u1i, differenceR));
        _mm_storeu_ps(re + k + half + quarter, _mm_sub_ps(u1r, differenceI));
        _mm_storeu_ps(im + k + half + quarter, _mm_add_ps(u1i, differenceR));
    }
    return k;
}

// The same, eight values of k at a time.
__attribute__((target("avx2"))) int StepAvx2(const TXCFftPlan& plan, float* re, float* im, int n)
{
    // The target attribute enables AVX2 for this function alone, so it may be called only when the
    // processor has it; Step tests the level first.
    const int half = n / 2, quarter = n / 4;
    const float* w1r = plan.w1Re + quarter - 1;
    const float* w1i = plan.w1Im + quarter - 1;
    const float* w3r = plan.w3Re + quarter - 1;
    const float* w3i = plan.w3Im + quarter - 1;
    int k = 0;
    // A 16-point step has four values of k and runs no pass here; StepSse2 takes it. From 32
    // points up this loop covers every k.
    for (; k + 8 <= quarter; k += 8) {
        const __m256 ar = _mm256_loadu_ps(w1r + k), ai = _mm256_loadu_ps(w1i + k);
        const __m256 br = _mm256_loadu_ps(re + half + k), bi = _mm256_loadu_ps(im + half + k);
        const __m256 z1r = _mm256_sub_ps(_mm256_mul_ps(ar, br), _mm256_mul_ps(ai, bi));
        const __m256 z1i = _mm256_add_ps(_mm256_mul_ps(ar, bi), _mm256_mul_ps(ai, br));
        const __m256 cr = _mm256_loadu_ps(w3r + k), ci = _mm256_loadu_ps(w3i + k);
        const __m256 dr = _mm256_loadu_ps(re + half + quarter + k), di = _mm256_loadu_ps(im + half + quarter + k);
        const __m256 z3r = _mm256_sub_ps(_mm256_mul_ps(cr, dr), _mm256_mul_ps(ci, di));
        const __m256 z3i = _mm256_add_ps(_mm256_mul_ps(cr, di), _mm256_mul_ps(ci, dr));
        const __m256 u0r = _mm256_loadu_ps(re + k), u0i = _mm256_loadu_ps(im + k);
        const __m256 u1r = _mm256_loadu_ps(re + k + quarter), u1i = _mm256_loadu_ps(im + k + quarter);
        const __m256 sumR = _mm256_add_ps(z1r, z3r), sumI = _mm256_add_ps(z1i, z3i);
        const __m256 differenceR = _mm256_sub_ps(z1r, z3r), differenceI = _mm256_sub_ps(z1i, z3i);
        _mm256_storeu_ps(re + k, _mm256_add_ps(u0r, sumR));
        _mm256_storeu_ps(im + k, _mm256_add_ps(u0i, sumI));
        _mm256_storeu_ps(re + k + half, _mm256_sub_ps(u0r, sumR));
        _mm256_storeu_ps(im + k + half, _mm256_sub_ps(u0i, sumI));
        _mm256_storeu_ps(re + k + quarter, _mm256_add_ps(u1r, differenceI));
        _mm256_storeu_ps(im + k + quarter, _mm256_sub_ps(u1i, differenceR));
        _mm256_storeu_ps(re + k + half + quarter, _mm256_sub_ps(u1r, differenceI));
        _mm256_storeu_ps(im + k + half + quarter, _mm256_add_ps(u1i, differenceR));
    }
    return k;
}

// The steps of N = 4 or 8 points (one or two values of k) of four
// transforms at once, one transform per vector lane: the transforms' values
// are transposed into lanes, combined, and transposed back.
template <int N>
void StepFourAtOnceSse2(const TXCFftPlan& plan, float* re, float* im, const uint16_t* offsets)
{
    constexpr int half = N / 2, quarter = N / 4;
    __m128 r[N], i[N];
    for (int part = 0; part < N; part += 4) {
        __m128 r0 = _mm_loadu_ps(re + offsets[0] + part), r1 = _mm_loadu_ps(re + offsets[1] + part);
        __m128 r2 = _mm_loadu_ps(re + offsets[2] + part), r3 = _mm_loadu_ps(re + offsets[3] + part);
        // Before this, r0 holds four neighbouring values of one transform; afterwards it holds the
        // value with index part from all four transforms, which lets the formulas of StepScalar
        // work on whole vectors.
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        r[part] = r0, r[part + 1] = r1, r[part + 2] = r2, r[part + 3] = r3;
        __m128 i0 = _mm_loadu_ps(im + offsets[0] + part), i1 = _mm_loadu_ps(im + offsets[1] + part);
        __m128 i2 = _mm_loadu_ps(im + offsets[2] + part), i3 = _mm_loadu_ps(im + offsets[3] + part);
        _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
        i[part] = i0, i[part + 1] = i1, i[part + 2] = i2, i[part + 3] = i3;
    }
    // All lanes share k and so one broadcast factor. N = 4 has only k = 0, with factors of 1; they
    // are still multiplied in, so that the operations match the scalar step.
    for (int k = 0; k < quarter; ++k) {
        const __m128 ar = _mm_set1_ps(plan.w1Re[quarter - 1 + k]), ai = _mm_set1_ps(plan.w1Im[quarter - 1 + k]);
        const __m128 cr = _mm_set1_ps(plan.w3Re[quarter - 1 + k]), ci = _mm_set1_ps(plan.w3Im[quarter - 1 + k]);
        const __m128 br = r[half + k], bi = i[half + k];
        const __m128 dr = r[half + quarter + k], di = i[half + quarter + k];
        const __m128 z1r = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        const __m128 z1i = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
        const __m128 z3r = _mm_sub_ps(_mm_mul_ps(cr, dr), _mm_mul_ps(ci, di));
        const __m128 z3i = _mm_add_ps(_mm_mul_ps(cr, di), _mm_mul_ps(ci, dr));
        const __m128 u0r = r[k], u0i = i[k], u1r = r[k + quarter], u1i = i[k + quarter];
        const __m128 sumR = _mm_add_ps(z1r, z3r), sumI = _mm_add_ps(z1i, z3i);
        const __m128 differenceR = _mm_sub_ps(z1r, z3r), differenceI = _mm_sub_ps(z1i, z3i);
        r[k] = _mm_add_ps(u0r, sumR);
        i[k] = _mm_add_ps(u0i, sumI);
        r[k + half] = _mm_sub_ps(u0r, sumR);
        i[k + half] = _mm_sub_ps(u0i, sumI);
        r[k + quarter] = _mm_add_ps(u1r, differenceI);
        i[k + quarter] = _mm_sub_ps(u1i, differenceR);
        r[k + half + quarter] = _mm_sub_ps(u1r, differenceI);
        i[k + half + quarter] = _mm_add_ps(u1i, differenceR);
    }
    for (int part = 0; part < N; part += 4) {
        __m128 r0 = r[part], r1 = r[part + 1], r2 = r[part + 2], r3 = r[part + 3];
        // A second transposition restores the layout in memory. The four offsets mark separate
        // ranges, so the order of the stores does not matter.
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(re + offsets[0] + part, r0);
        _mm_storeu_ps(re + offsets[1] + part, r1);
        _mm_storeu_ps(re + offsets[2] + part, r2);
        _mm_storeu_ps(re + offsets[3] + part, r3);
        __m128 i0 = i[part], i1 = i[part + 1], i2 = i[part + 2], i3 = i[part + 3];
        _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
        _mm_storeu_ps(im + offsets[0] + part, i0);
        _mm_storeu_ps(im + offsets[1] + part, i1);
        _mm_storeu_ps(im + offsets[2] + part, i2);
        _mm_storeu_ps(im + offsets[3] + part, i3);
    }
}

#endif

void Step(const TXCFftPlan& plan, TXCSimd level, float* re, float* im, int n)
{
    // Each variant starts at the k where the one before stopped, so every k is handled exactly
    // once.
    int from = 0;
#if TXC_HAVE_X86_SIMD
    if (level == TXCSimd::Avx2)
        from = StepAvx2(plan, re, im, n);
    // Also runs after AVX2, where it does the 16-point steps.
    if (level != TXCSimd::None)
        from = StepSse2(plan, re, im, n, from);
#else
    (void)level;
#endif
    StepScalar(plan, re, im, n, from);
}

// The steps of one size at the offsets [first, end) of the plan's list.
void Steps(const TXCFftPlan& plan, TXCSimd level, float* re, float* im, int n, int32_t first, int32_t end)
{
#if TXC_HAVE_X86_SIMD
    // Steps this small have one or two values of k, too few to fill a vector, so vectors run
    // across transforms. A 32-point transform has five 4-point steps: four go together and the
    // last falls to the loop below.
    if (level != TXCSimd::None && (n == 4 || n == 8)) {
        for (; first + 4 <= end; first += 4) {
            if (n == 4)
                StepFourAtOnceSse2<4>(plan, re, im, plan.steps + first);
            else
                StepFourAtOnceSse2<8>(plan, re, im, plan.steps + first);
        }
    }
#endif
    for (; first < end; ++first)
        Step(plan, level, re + plan.steps[first], im + plan.steps[first], n);
}

}  // namespace

const TXCFftPlan& TXCSharedFftPlan()
{
    // Initialised by the first caller; the language makes concurrent callers wait until the plan
    // is complete.
    static const BuiltFftPlan plan;
    return plan;
}

uint32_t TXCFftPlanBytes()
{
    return uint32_t(sizeof(TXCFftPlan));
}

void TXCFftInit(TXCFftTables& tables)
{
    tables.plan = &TXCSharedFftPlan();
}

void TXCFftSplit(const TXCFftPlan& plan, const float* inRe, const float* inIm, float* outRe, float* outIm, int n)
{
    const TXCFftSchedule& schedule = plan.schedules[Log2(n)];
    const uint16_t* singleOut = plan.singleOut + schedule.singleFirst;
    const uint16_t* singleIn = plan.singleIn + schedule.singleFirst;
    for (int32_t i = 0; i < schedule.singleCount; ++i) {
        // Samples are gathered out of order, so an output overlapping the input would destroy
        // samples still to be read.
        outRe[singleOut[i]] = inRe[singleIn[i]];
        outIm[singleOut[i]] = inIm[singleIn[i]];
    }
    const uint16_t* pairOut = plan.pairOut + schedule.pairFirst;
    const uint16_t(*pairIn)[2] = plan.pairIn + schedule.pairFirst;
    for (int32_t i = 0; i < schedule.pairCount; ++i) {
        const int out = pairOut[i], a = pairIn[i][0], b = pairIn[i][1];
        const float ar = inRe[a], ai = inIm[a], br = inRe[b], bi = inIm[b];
        outRe[out] = ar + br;
        outIm[out] = ai + bi;
        outRe[out + 1] = ar - br;
        outIm[out + 1] = ai - bi;
    }
    const TXCSimd level = TXCSimdLevel();
    // Sizes go upwards because each step combines results of smaller ones. For n of 1 or 2 the
    // loop does not run, as the gathering already made the result.
    for (int s = 0; (4 << s) <= n; ++s)
        Steps(plan, level, outRe, outIm, 4 << s, schedule.stepFirst[s], schedule.stepFirst[s + 1]);
}

bool TXCFft(const TXCFftTables& tables, const TXCComplex* in, TXCComplex* out, int n)
{
    // The n < 1 test is needed beside the power-of-two test, which 0 would pass.
    if (n < 1 || n > kTXCFftMaxSize || (n & (n - 1)) != 0 || tables.plan == nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "oops fftinit %d\n", n);
        TXCDebugPrint(text);
        return false;
    }
    float inRe[kTXCFftMaxSize], inIm[kTXCFftMaxSize], outRe[kTXCFftMaxSize], outIm[kTXCFftMaxSize];
    for (int i = 0; i < n; ++i) {
        inRe[i] = in[i].re;
        inIm[i] = in[i].im;
    }
    TXCFftSplit(*tables.plan, inRe, inIm, outRe, outIm, n);
    for (int i = 0; i < n; ++i)
        out[i] = {outRe[i], outIm[i]};
    return true;
}
