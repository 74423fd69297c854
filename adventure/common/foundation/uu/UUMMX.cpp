/*
 * Reads the processor's feature words once per process, and copies, skips or blends rows of
 * pixels, sixteen bytes at a time when the build has SSE2. Detection must run before the stored
 * features can be read as anything but kNoFeatures; UUVectorRoutinesSupported starts it itself.
 * The skipping and blending routines take whole groups in a vector loop and pass the index reached
 * to a plain form that finishes the row. Without SSE2 in the build that index stays 0 and the
 * plain form draws the whole row. The nesting count is separate state, kept per thread.
 */
#include "foundation/uu/UUMMX.h"

#include <cstring>
#include <mutex>

#include "foundation/uu/UUBlit.h"
#include "platform/OSCpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define UU_VECTOR_ROUTINES 1
#else
#define UU_VECTOR_ROUTINES 0
#endif

std::atomic<bool> UUMMXAvailable{false};

// ---------------------------------------------------------------------------
// Processor features

namespace {

bool PlatformCpuId(uint32_t function, uint32_t registers[4])
{
    OSCpuIdResult result;
    if (!OSCpuId(function, result))
        return false;
    registers[0] = result.eax;
    registers[1] = result.ebx;
    registers[2] = result.ecx;
    registers[3] = result.edx;
    return true;
}

bool PlatformExtendedControl(uint32_t index, uint64_t* value)
{
    return OSCpuReadExtendedControl(index, *value);
}

UUCPUFeatures gFeatures;
// Stored with release order after gFeatures is filled, so a reader that loads true with acquire
// order also sees the complete record.
std::atomic<bool> gFeaturesDetected{false};
std::once_flag gDetectOnce;
const UUCPUFeatures kNoFeatures{};

}  // namespace

// The register readers are passed in, so the decoding does not depend on where the words come
// from. A failed query ends the reading early and returns what has been gathered so far.
UUCPUFeatures UUReadCPUFeatures(UUCpuIdFunction cpuid, UUExtendedControlFunction readControl)
{
    UUCPUFeatures features;
    uint32_t registers[4] = {};
    if (cpuid == nullptr || !cpuid(0, registers))
        return features;
    features.highestFunction = registers[0];
    // The vendor text is EBX, EDX, ECX, four characters each.
    std::memcpy(features.vendor, &registers[1], 4);
    std::memcpy(features.vendor + 4, &registers[3], 4);
    std::memcpy(features.vendor + 8, &registers[2], 4);
    // The twelve characters fill indexes 0 to 11, which leaves index 12 for the terminator.
    features.vendor[12] = 0;
    if (features.highestFunction < 1)
        return features;
    uint32_t leaf1[4] = {};
    if (!cpuid(1, leaf1))
        return features;
    features.signature = leaf1[0];
    features.moreFeatures = leaf1[2];
    features.features = leaf1[3];
    // Asked for only when the processor reports function 7. A failure here is not fatal: the
    // extended words keep their initial values and reading goes on.
    if (features.highestFunction >= 7) {
        uint32_t leaf7[4] = {};
        if (cpuid(7, leaf7)) {
            features.extendedFeatures = leaf7[1];
            features.moreExtendedFeatures = leaf7[2];
        }
    }
    uint64_t states = 0;
    // The control register may be read only once the system has set OSXSAVE, as the instruction
    // faults otherwise. The order of these tests therefore matters.
    if ((features.moreFeatures & kUUCPUFeatureOSXSAVE) != 0 && readControl != nullptr && readControl(0, &states))
        features.savedStates = states;
    return features;
}

// The processor bits alone are not enough: the system must also save the wider registers when it
// switches threads. The masked value is compared with the whole mask because one saved state out
// of several would not do.
bool UUHasAVX2(const UUCPUFeatures& features)
{
    return (features.moreFeatures & kUUCPUFeatureAVX) != 0 &&
           (features.extendedFeatures & kUUCPUExtendedFeatureAVX2) != 0 &&
           (features.savedStates & kUUSavedVectorStates) == kUUSavedVectorStates;
}

bool UUHasAVX512(const UUCPUFeatures& features)
{
    constexpr uint32_t kWanted = kUUCPUExtendedFeatureAVX512F | kUUCPUExtendedFeatureAVX512BW;
    return UUHasAVX2(features) && (features.extendedFeatures & kWanted) == kWanted &&
           (features.moreExtendedFeatures & kUUCPUExtendedFeatureAVX512VBMI) != 0 &&
           (features.savedStates & kUUSavedWideVectorStates) == kUUSavedWideVectorStates;
}

void UUDetectCPUFeatures()
{
    // Callers that arrive during detection wait for it to finish, so gFeatures is written once and
    // is complete when any of them returns.
    std::call_once(gDetectOnce, [] {
        gFeatures = UUReadCPUFeatures(&PlatformCpuId, &PlatformExtendedControl);
        gFeaturesDetected.store(true, std::memory_order_release);
    });
}

const UUCPUFeatures& UUGetCPUFeatures()
{
    return gFeaturesDetected.load(std::memory_order_acquire) ? gFeatures : kNoFeatures;
}

bool UUVectorRoutinesSupported()
{
    UUDetectCPUFeatures();
    // Needs both the build and the running processor to have SSE2. False does not stop the row
    // routines of a build without it, which use their plain forms.
    return UU_VECTOR_ROUTINES != 0 && (UUGetCPUFeatures().features & kUUCPUFeatureSSE2) != 0;
}

// ---------------------------------------------------------------------------
// Nesting

namespace {
thread_local int32_t tMMXNesting = 0;
}

void UUBeginMMX() { ++tMMXNesting; }

void UUEndMMX()
{
    // An end without a begin is ignored, so the count cannot go below zero and upset later pairs.
    if (tMMXNesting <= 0)
        return;
    // Only the outermost end releases the packed state: after two begins the first end takes 2 to
    // 1 and does nothing more, the second reaches 0 and makes the call.
    if (--tMMXNesting == 0)
        OSCpuEndPackedState();
}

int32_t UUGetMMXNesting() { return tMMXNesting; }

// ---------------------------------------------------------------------------
// Vector routines

namespace {

// The plain forms of the pixels the vector loops leave over.
inline void SkipClearPixels(const uint8_t* s, uint8_t* d, intptr_t count)
{
    for (intptr_t i = 0; i < count; ++i, s += 4, d += 4) {
        if (s[3] != 0xFF)
            std::memcpy(d, s, 4);
    }
}

inline void SkipZeroPixels(const uint8_t* s, uint8_t* d, intptr_t count)
{
    for (intptr_t i = 0; i < count; ++i) {
        if (s[i] != 0)
            d[i] = s[i];
    }
}

#if UU_VECTOR_ROUTINES

// Copies `bytes` bytes: the first and last 16 bytes unaligned, everything
// between with aligned stores, four vectors per step. The overlapping stores
// at either end write the same bytes twice.
void CopyBytes(const uint8_t* s, uint8_t* d, intptr_t bytes)
{
    // The overlapping 16-byte stores need at least 16 bytes. A zero or negative length must not
    // reach memcpy, where the cast would make a negative one huge.
    if (bytes < 16) {
        if (bytes > 0)
            std::memcpy(d, s, static_cast<std::size_t>(bytes));
        return;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + bytes - 16));
    // Distance to the next 16-byte boundary of d, from 1 to 16; the unaligned store above has
    // already covered it. For an address ending in 5 and 40 bytes, head is 11, one aligned store
    // fills 11 to 26, and the closing store fills 24 to 39.
    const intptr_t head = 16 - static_cast<intptr_t>(reinterpret_cast<uintptr_t>(d) & 15);
    intptr_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + bytes - 16), last);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Blends two pixels held as eight 16-bit lanes.
inline __m128i BlendHalf(__m128i s, __m128i d)
{
    // Copies lane 3 of each pixel, its transparency, into all four of that pixel's lanes.
    const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), t);
    // The sum is at most 255 * 255 = 65025, so it fits an unsigned 16-bit lane, even with the
    // rounding terms added below. The shifts must be logical, since large sums would count as
    // negative.
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(s, inverse), _mm_mullo_epi16(d, t));
    v = _mm_add_epi16(v, _mm_set1_epi16(128));
    // Divides by 255, rounded, without a division. With s 200, d 100 and t 51 the sum is 45900,
    // then 46028 with 128 added; adding its high byte 179 gives 46207, whose high byte is 180.
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
}

#endif

}  // namespace

void UUCopyRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
#if UU_VECTOR_ROUTINES
    CopyBytes(source, destination, n * 4);
#else
    if (n > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(n) * 4);
#endif
}

void UUCopyRow8MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
#if UU_VECTOR_ROUTINES
    CopyBytes(source, destination, n);
#else
    if (n > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(n));
#endif
}

// Groups of four pixels (sixteen for 8-bit rows) that are all clear are
// passed over without touching the destination, and groups that are all
// drawn are stored without reading it.
void UUSkipClearRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
    intptr_t i = 0;
#if UU_VECTOR_ROUTINES
    const __m128i clear = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(source + i * 4);
        // A pixel's lane becomes all ones only at transparency 255; lower values, such as 0x80,
        // are drawn whole and not blended.
        const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(s, clear), clear);
        // Each pixel gives four mask bits, so 0xFFFF means four clear pixels and 0 means none.
        const int mask = _mm_movemask_epi8(keep);
        if (mask == 0xFFFF)
            continue;
        if (mask == 0) {
            Store(destination + i * 4, s);
            continue;
        }
        const __m128i d = Load(destination + i * 4);
        Store(destination + i * 4, _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s)));
    }
#endif
    // At most three pixels remain after the vector loop: a row of 10 leaves 2.
    SkipClearPixels(source + i * 4, destination + i * 4, n - i);
}

void UUBlendRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
    intptr_t i = 0;
#if UU_VECTOR_ROUTINES
    const __m128i clear = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(source + i * 4);
        const __m128i t = _mm_and_si128(s, clear);
        // Four opaque pixels are the source as they are; four clear ones
        // leave the destination.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, zero)) == 0xFFFF) {
            Store(destination + i * 4, s);
            continue;
        }
        const __m128i keep = _mm_cmpeq_epi32(t, clear);
        if (_mm_movemask_epi8(keep) == 0xFFFF)
            continue;
        const __m128i d = Load(destination + i * 4);
        // Interleaving with zero widens each byte to 16 bits, giving the products room; low holds
        // the first two pixels and high the last two.
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        // Transparency 0 comes out as the source by the formula itself; 255
        // keeps the destination whole; every other pixel gets transparency 0.
        const __m128i blended = _mm_and_si128(_mm_packus_epi16(low, high), colour);
        Store(destination + i * 4, _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, blended)));
    }
#endif
    UUBlendRow32(source + i * 4, destination + i * 4, static_cast<int32_t>(n - i));
}

void UUSkipZeroRow8MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
    intptr_t i = 0;
#if UU_VECTOR_ROUTINES
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i s = Load(source + i);
        const __m128i keep = _mm_cmpeq_epi8(s, zero);
        const int mask = _mm_movemask_epi8(keep);
        if (mask == 0xFFFF)
            continue;
        if (mask == 0) {
            Store(destination + i, s);
            continue;
        }
        const __m128i d = Load(destination + i);
        // The source is already zero wherever keep is set, so it needs no masking before the OR.
        // Source bytes 0, 7 over destination bytes 5, 9 give 5, 7.
        Store(destination + i, _mm_or_si128(_mm_and_si128(keep, d), s));
    }
#endif
    // Up to fifteen pixels can be left here, as one group is sixteen.
    SkipZeroPixels(source + i, destination + i, n - i);
}
