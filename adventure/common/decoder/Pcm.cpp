/*
 * Turns float time samples into 16-bit PCM, either for one channel at a given stride or as
 * interleaved pairs. The two public writers ask for the vector level once per call, let a matching
 * kernel convert whole blocks from the front, and finish from the index it returned with the
 * scalar conversion. The scalar routine and both vector versions therefore have to round
 * identically, or a sample's value would depend on its position in the buffer. No state is kept
 * between calls.
 */
#include "decoder/Pcm.h"

#include <cstring>

#include "decoder/Simd.h"

#if TXC_HAVE_X86_SIMD
#include <immintrin.h>
#endif

// Clamping first keeps every value within [-32768, 32767], where truncation
// to an integer t and the fraction y - t are exact. The fraction then says
// whether to step away from zero: beyond one half always, at one half only
// from an odd t, which gives the even neighbour.

int16_t TXCSampleToPcm(float sample)
{
    float y = sample > -32768.0f ? sample : -32768.0f;  // also not a number
    y = y < 32767.0f ? y : 32767.0f;
    const int32_t t = int32_t(y);
    const float fraction = y - float(t);
    const float magnitude = fraction < 0.0f ? -fraction : fraction;
    // At exactly one half the low bit of t decides: 2.5 has t = 2 and stays 2, 3.5 has t = 3 and
    // becomes 4, -1.5 has t = -1 and becomes -2.
    const int32_t up = int32_t(magnitude > 0.5f) | (int32_t(magnitude == 0.5f) & t);
    uint32_t bits;
    std::memcpy(&bits, &fraction, sizeof bits);
    // Sign bit 0 gives 1 - 0 = 1, sign bit 1 gives 1 - 2 = -1.
    const int32_t step = 1 - int32_t((bits >> 31) << 1);  // the fraction's sign
    // Negating 0 or 1 gives a mask of no bits or all bits, so the step is kept or dropped without
    // a branch. The sum stays in range: at either clamp bound the fraction is zero.
    return int16_t(t + (step & -(up & 1)));
}

namespace {

#if TXC_HAVE_X86_SIMD

// The scalar conversion on four lanes, with all-ones masks in place of its 0 or 1 flags.
inline __m128i ToIntegers(__m128 x)
{
    // Operand order matters: max returns its second operand when either is not a number, so x has
    // to come first to end up at -32768 as in the scalar code.
    const __m128 y = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    const __m128i t = _mm_cvttps_epi32(y);
    const __m128 fraction = _mm_sub_ps(y, _mm_cvtepi32_ps(t));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), fraction);
    const __m128i beyond = _mm_castps_si128(_mm_cmpgt_ps(magnitude, _mm_set1_ps(0.5f)));
    const __m128i half = _mm_castps_si128(_mm_cmpeq_ps(magnitude, _mm_set1_ps(0.5f)));
    // Moves the low bit of t to the top and spreads it back over the lane, to match the comparison
    // masks.
    const __m128i odd = _mm_srai_epi32(_mm_slli_epi32(t, 31), 31);
    const __m128i up = _mm_or_si128(beyond, _mm_and_si128(half, odd));
    // The spread sign is 0 or -1; setting the lowest bit makes that 1 or -1.
    const __m128i step = _mm_or_si128(_mm_srai_epi32(_mm_castps_si128(fraction), 31), _mm_set1_epi32(1));
    return _mm_add_epi32(t, _mm_and_si128(step, up));
}

// Eight lanes with the same steps as ToIntegers; a change to one has to be made in the other. The
// target attribute enables AVX2 for this function alone, so callers must have checked the
// processor first.
__attribute__((target("avx2"))) inline __m256i ToIntegers8(__m256 x)
{
    const __m256 y = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
    const __m256i t = _mm256_cvttps_epi32(y);
    const __m256 fraction = _mm256_sub_ps(y, _mm256_cvtepi32_ps(t));
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), fraction);
    const __m256i beyond = _mm256_castps_si256(_mm256_cmp_ps(magnitude, _mm256_set1_ps(0.5f), _CMP_GT_OQ));
    const __m256i half = _mm256_castps_si256(_mm256_cmp_ps(magnitude, _mm256_set1_ps(0.5f), _CMP_EQ_OQ));
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(t, 31), 31);
    const __m256i up = _mm256_or_si256(beyond, _mm256_and_si256(half, odd));
    const __m256i step = _mm256_or_si256(_mm256_srai_epi32(_mm256_castps_si256(fraction), 31), _mm256_set1_epi32(1));
    return _mm256_add_epi32(t, _mm256_and_si256(step, up));
}

// Each returns how many samples it wrote; the caller converts the rest.
int32_t WriteContiguousSse2(const float* samples, int32_t count, int16_t* out)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = ToIntegers(_mm_loadu_ps(samples + i));
        const __m128i b = ToIntegers(_mm_loadu_ps(samples + i + 4));
        // The pack saturates, but the lanes are already within 16 bits, so it only narrows them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
    // A multiple of 8: for a count of 19 this is 16, which leaves three samples to the caller.
    return i;
}

int32_t WritePairsSse2(const float* left, const float* right, int32_t count, int16_t* out)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i l = ToIntegers(_mm_loadu_ps(left + i));
        const __m128i r = ToIntegers(_mm_loadu_ps(right + i));
        const __m128i pairs = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
        // Each round takes four samples per channel and writes eight values, hence the offset 2 *
        // i.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), pairs);
    }
    return i;
}

__attribute__((target("avx2"))) int32_t WriteContiguousAvx2(const float* samples, int32_t count, int16_t* out)
{
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a = ToIntegers8(_mm256_loadu_ps(samples + i));
        const __m256i b = ToIntegers8(_mm256_loadu_ps(samples + i + 8));
        // The pack works within 128-bit halves: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    return i;
}

__attribute__((target("avx2"))) int32_t WritePairsAvx2(const float* left, const float* right, int32_t count,
                                                       int16_t* out)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i l = ToIntegers8(_mm256_loadu_ps(left + i));
        const __m256i r = ToIntegers8(_mm256_loadu_ps(right + i));
        // Within each 128-bit half: l0 r0 l1 r1 and l2 r2 l3 r3, packed in order.
        const __m256i pairs = _mm256_packs_epi32(_mm256_unpacklo_epi32(l, r), _mm256_unpackhi_epi32(l, r));
        // No permute is needed here, because unpack and pack both stay within the same 128-bit
        // half.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), pairs);
    }
    return i;
}

#endif

}  // namespace

void TXCWritePcm(const float* samples, int32_t count, int16_t* out, int32_t stride)
{
    int32_t i = 0;
#if TXC_HAVE_X86_SIMD
    // The kernels store adjacent samples, so any other stride goes entirely through the loop
    // below.
    if (stride == 1) {
        const TXCSimd level = TXCSimdLevel();
        if (level == TXCSimd::Avx2)
            i = WriteContiguousAvx2(samples, count, out);
        else if (level == TXCSimd::Sse2)
            i = WriteContiguousSse2(samples, count, out);
    }
#endif
    for (; i < count; ++i)
        out[i * stride] = TXCSampleToPcm(samples[i]);
}

void TXCWritePcmPairs(const float* left, const float* right, int32_t count, int16_t* out)
{
    int32_t i = 0;
#if TXC_HAVE_X86_SIMD
    const TXCSimd level = TXCSimdLevel();
    if (level == TXCSimd::Avx2)
        i = WritePairsAvx2(left, right, count, out);
    else if (level == TXCSimd::Sse2)
        i = WritePairsSse2(left, right, count, out);
#endif
    // Converts the remainder, or everything when no kernel ran and i is still 0.
    for (; i < count; ++i) {
        out[2 * i] = TXCSampleToPcm(left[i]);
        out[2 * i + 1] = TXCSampleToPcm(right[i]);
    }
}
