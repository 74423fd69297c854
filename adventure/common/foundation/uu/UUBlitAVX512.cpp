#include "foundation/uu/UUBlitAVX512.h"

#include "foundation/uu/UUBlitAVX2.h"
#include "foundation/uu/UUMMX.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define UU_AVX512_ROUTINES 1
#include <immintrin.h>
// Functions compiled for the 64-byte unit; only called once the processor
// has been asked.
#define UU_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#else
#define UU_AVX512_ROUTINES 0
#endif

bool UUAVX512RoutinesSupported()
{
    UUDetectCPUFeatures();
    return UU_AVX512_ROUTINES != 0 && UUHasAVX512(UUGetCPUFeatures());
}

#if UU_AVX512_ROUTINES

namespace {

// The first count of n lanes (n = 16 or 64), all when count reaches n.
inline uint64_t FirstLanes(intptr_t count, intptr_t n)
{
    return count >= n ? (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1) : (uint64_t{1} << count) - 1;
}

// Moves 16-byte lanes of a and b (the unmasked form trips a warning in some
// compilers' headers).
template <int Order>
UU_AVX512 inline __m512i ShuffleLanes(__m512i a, __m512i b)
{
    return _mm512_maskz_shuffle_i32x4(static_cast<__mmask16>(0xFFFF), a, b, Order);
}

// ---------------------------------------------------------------------------
// 8-bit sources into 32 bits: 64 indexes per step. Each colour plane is a
// 256-byte table held in four registers; two two-register permutes by the
// low seven bits of the indexes and a choice by the eighth give a plane's
// bytes for all 64 pixels, and the four planes are interleaved into pixels.

template <bool Skip>
UU_AVX512 void ExpandRow(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request,
                         const uint8_t* planes)
{
    __m512i table[4][4];
    for (int32_t plane = 0; plane < 4; ++plane)
        for (int32_t quarter = 0; quarter < 4; ++quarter)
            table[plane][quarter] = _mm512_loadu_si512(planes + 256 * plane + 64 * quarter);
    const intptr_t n = request.rowWidth;
    for (intptr_t i = 0; i < n; i += 64) {
        const uint64_t valid = FirstLanes(n - i, 64);
        const __m512i indexes = _mm512_maskz_loadu_epi8(valid, source + i);
        const __mmask64 high = _mm512_movepi8_mask(indexes);
        __m512i bytes[4];
        for (int32_t plane = 0; plane < 4; ++plane)
            bytes[plane] = _mm512_mask_blend_epi8(
                high, _mm512_permutex2var_epi8(table[plane][0], indexes, table[plane][1]),
                _mm512_permutex2var_epi8(table[plane][2], indexes, table[plane][3]));
        // Within each 16-byte lane: blue-green and red-transparency pairs,
        // then pixels 0-3, 4-7, 8-11 and 12-15 of the lane.
        const __m512i blueGreenLow = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
        const __m512i blueGreenHigh = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
        const __m512i redAlphaLow = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
        const __m512i redAlphaHigh = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
        const __m512i q0 = _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow);
        const __m512i q1 = _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow);
        const __m512i q2 = _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
        const __m512i q3 = _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
        // Lane k of q0 .. q3 together are pixels 16k .. 16k + 15.
        const __m512i a = ShuffleLanes<0x44>(q0, q1);
        const __m512i b = ShuffleLanes<0xEE>(q0, q1);
        const __m512i c = ShuffleLanes<0x44>(q2, q3);
        const __m512i d = ShuffleLanes<0xEE>(q2, q3);
        const __m512i pixels[4] = {ShuffleLanes<0x88>(a, c), ShuffleLanes<0xDD>(a, c),
                                   ShuffleLanes<0x88>(b, d), ShuffleLanes<0xDD>(b, d)};
        uint64_t drawn = valid;
        if (Skip)
            drawn &= ~static_cast<uint64_t>(_mm512_testn_epi8_mask(indexes, indexes));
        for (int32_t k = 0; k < 4; ++k) {
            const auto lanes = static_cast<__mmask16>(drawn >> (16 * k));
            if (lanes != 0)
                _mm512_mask_storeu_epi32(destination + 4 * (i + 16 * k), lanes, pixels[k]);
        }
    }
}

template <bool Skip, bool Remap>
UU_AVX512 void ExpandRow8To32(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const uint8_t* planes = request.GetColourPlanes();
    if (planes == nullptr) {
        // No planes (short rows) or planes made for another palette or
        // remap: the routine of the level below.
        static const UURowRoutine below = [] {
            const UURowRoutine wide = UUAVX2RowRoutine(UUImageFormat8Bit, UUImageFormat32Bit, Skip ? 1 : 0, Remap,
                                                       UUStepClass::OneToOne);
            return wide != nullptr ? wide
                                   : UUPlainRowRoutine(UUImageFormat8Bit, UUImageFormat32Bit, Skip ? 1 : 0, Remap,
                                                       UUStepClass::OneToOne);
        }();
        below(source, destination, request);
        return;
    }
    ExpandRow<Skip>(source, destination, request, planes);
}

// ---------------------------------------------------------------------------
// The 32-bit blend, sixteen pixels per step (see Blend8 of the 32-byte
// routines for the arithmetic).

UU_AVX512 inline __m512i Blend16(__m512i s, __m512i d, __mmask16 clear)
{
    const __m512i bias = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i firstTwo = _mm512_set4_epi32(0x07070707, 0x07070707, 0x03030303, 0x03030303);
    const __m512i lastTwo = _mm512_set4_epi32(0x0F0F0F0F, 0x0F0F0F0F, 0x0B0B0B0B, 0x0B0B0B0B);
    const __m512i invert = _mm512_set1_epi16(0x00FF);
    const __m512i weightsLow = _mm512_xor_si512(_mm512_shuffle_epi8(s, firstTwo), invert);
    const __m512i weightsHigh = _mm512_xor_si512(_mm512_shuffle_epi8(s, lastTwo), invert);
    const __m512i sb = _mm512_xor_si512(s, bias);
    const __m512i db = _mm512_xor_si512(d, bias);
    const __m512i offset = _mm512_set1_epi16(128 * 255 + 127);
    const __m512i reciprocal = _mm512_set1_epi16(static_cast<int16_t>(0x8081));
    __m512i low = _mm512_maddubs_epi16(weightsLow, _mm512_unpacklo_epi8(sb, db));
    __m512i high = _mm512_maddubs_epi16(weightsHigh, _mm512_unpackhi_epi8(sb, db));
    low = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(low, offset), reciprocal), 7);
    high = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(high, offset), reciprocal), 7);
    // Clear pixels keep the destination; the others get transparency 0.
    return _mm512_mask_and_epi32(d, static_cast<__mmask16>(~clear), _mm512_packus_epi16(low, high),
                                 _mm512_set1_epi32(0x00FFFFFF));
}

// Sixteen pixels, the first count of them: stored as they are when all are
// opaque, passed over when all are clear, else blended.
UU_AVX512 inline void BlendGroup(const uint8_t* source, uint8_t* destination, __mmask16 valid)
{
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i s = _mm512_maskz_loadu_epi32(valid, source);
    const __mmask16 opaque = _mm512_testn_epi32_mask(s, alpha);
    const __mmask16 clear = _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alpha), alpha);
    if ((opaque & valid) == valid) {
        _mm512_mask_storeu_epi32(destination, valid, s);
        return;
    }
    if ((clear & valid) == valid)
        return;
    const __m512i old = _mm512_maskz_loadu_epi32(valid, destination);
    _mm512_mask_storeu_epi32(destination, valid, Blend16(s, old, clear));
}

UU_AVX512 void BlendRow32(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const intptr_t n = request.rowWidth;
    intptr_t i = 0;
    // Blocks of four groups that are all opaque or all clear take one test.
    for (; i + 64 <= n; i += 64) {
        const uint8_t* s = source + 4 * i;
        uint8_t* d = destination + 4 * i;
        const __m512i s0 = _mm512_loadu_si512(s);
        const __m512i s1 = _mm512_loadu_si512(s + 64);
        const __m512i s2 = _mm512_loadu_si512(s + 128);
        const __m512i s3 = _mm512_loadu_si512(s + 192);
        const __m512i any = _mm512_or_si512(_mm512_or_si512(s0, s1), _mm512_or_si512(s2, s3));
        if (_mm512_test_epi32_mask(any, alpha) == 0) {
            _mm512_storeu_si512(d, s0);
            _mm512_storeu_si512(d + 64, s1);
            _mm512_storeu_si512(d + 128, s2);
            _mm512_storeu_si512(d + 192, s3);
            continue;
        }
        const __m512i all = _mm512_and_si512(_mm512_and_si512(s0, s1), _mm512_and_si512(s2, s3));
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(all, alpha), alpha) == 0xFFFF)
            continue;
        for (int32_t k = 0; k < 4; ++k)
            BlendGroup(s + 64 * k, d + 64 * k, 0xFFFF);
    }
    for (; i < n; i += 16)
        BlendGroup(source + 4 * i, destination + 4 * i, static_cast<__mmask16>(FirstLanes(n - i, 16)));
}

} // namespace

UURowRoutine UUAVX512RowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                                UUStepClass stepClass)
{
    if (stepClass != UUStepClass::OneToOne || destinationFormat != UUImageFormat32Bit)
        return nullptr;
    if (sourceFormat == UUImageFormat32Bit)
        return sourceSubFormat == UUImageSubFormatBlend ? &BlendRow32 : nullptr;
    if (sourceFormat != UUImageFormat8Bit)
        return nullptr;
    switch (sourceSubFormat) {
    case UUImageSubFormatOpaque:
        return remap ? &ExpandRow8To32<false, true> : &ExpandRow8To32<false, false>;
    case UUImageSubFormatSkipTransparent:
        return remap ? &ExpandRow8To32<true, true> : &ExpandRow8To32<true, false>;
    default:
        return nullptr;
    }
}

#else

UURowRoutine UUAVX512RowRoutine(int32_t, int32_t, int32_t, bool, UUStepClass)
{
    return nullptr;
}

#endif
