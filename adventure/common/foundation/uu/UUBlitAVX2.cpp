/*
 * Draws blit rows eight pixels at a time with AVX2 vectors and hands out the routine for a given
 * combination of formats, sub-format, step class and remap. A routine is put together at compile
 * time from a source walk that fetches colours with a mask of clear lanes, an operation that
 * copies, skips or blends them, and a destination that loads and stores 32-bit or 24-bit pixels.
 * UUAVX2RowRoutine picks the instantiation; for each row VectorRow then either runs DrawGroups or
 * falls back to the plain routine. Plain byte copies and the 8-bit skip have routines of their
 * own. The routines do not test the processor themselves, so UUAVX2RoutinesSupported must have
 * said yes before one is called.
 */
#include "foundation/uu/UUBlitAVX2.h"

#include <cstring>

#include "foundation/uu/UUMMX.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The target attribute below is GCC and Clang syntax. It lets single functions use AVX2 while the
// rest of the file is compiled for the build's usual processor, so an older one can still run the
// support check.
#define UU_AVX2_ROUTINES 1
#include <immintrin.h>
// Functions compiled for the 32-byte unit; only called once the processor
// has been asked.
#define UU_AVX2 __attribute__((target("avx2")))
#else
// Defined as 0 rather than left undefined, because UUAVX2RoutinesSupported uses it as a value in
// both builds.
#define UU_AVX2_ROUTINES 0
#endif

bool UUAVX2RoutinesSupported()
{
    UUDetectCPUFeatures();
    // Both halves are needed: a build without the routines answers false even on a processor that
    // has AVX2.
    return UU_AVX2_ROUTINES != 0 && UUHasAVX2(UUGetCPUFeatures());
}

#if UU_AVX2_ROUTINES

namespace {

// Pixels per group: eight 32-bit lanes fill one 32-byte vector. The shuffle tables and lane masks
// below are written for eight, so this cannot change alone. It is signed because the mirrored
// walks subtract it to form negative offsets.
constexpr intptr_t kGroup = 8;

UU_AVX2 inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

UU_AVX2 inline void Store32(uint8_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

UU_AVX2 inline __m256i LaneNumbers()
{
    return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
}

// All ones in lanes 0 .. count - 1.
UU_AVX2 inline __m256i FirstLanes(intptr_t count)
{
    // With a count of 3, the compare 3 > 0..7 sets lanes 0, 1 and 2. Masked loads and gathers look
    // at the top bit of each lane, so the result can be passed to them directly.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count)), LaneNumbers());
}

UU_AVX2 inline __m256i TransparencyBytes()
{
    return _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
}

// Lanes whose transparency byte is 0xFF.
UU_AVX2 inline __m256i ClearLanes(__m256i pixels)
{
    // The colour bits are masked off first, so 0xFF123456 counts as clear while 0xFE123456 does
    // not.
    return _mm256_cmpeq_epi32(_mm256_and_si256(pixels, TransparencyBytes()), TransparencyBytes());
}

// Eight pixels of three bytes: loaded into 32-bit lanes with transparency 0,
// and stored back as exactly 24 bytes.
UU_AVX2 inline __m256i Load24(const uint8_t* p)
{
    // Sixteen bytes and then eight make exactly the 24 bytes of eight pixels, so a group that ends
    // the row does not read beyond it.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    // Bytes 0-11 to the low half, bytes 12-23 to the high half.
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // The byte shuffle below cannot cross between 16-byte halves, so each half must first hold its
    // own four pixels: words 0-2 in the low half, 3-5 in the high. The repeated 2 and 5 only fill
    // the spare lanes and are not picked.
    const __m256i halves = _mm256_permutevar8x32_epi32(both, _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5));
    // An index of -1 yields a zero byte, which becomes the transparency 0.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    return _mm256_shuffle_epi8(halves, spread);
}

UU_AVX2 inline void Store24(uint8_t* p, __m256i pixels)
{
    // Drops the fourth byte of each pixel, leaving 12 packed bytes at the start of each half. The
    // lane permute after it closes the gap between the halves, so the 24 bytes lie together.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, pack), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    // Stored as 16 and 8 bytes, because a full 32-byte store would overwrite the pixels after the
    // group.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(packed, 1));
}

// Eight source pixels blended over eight destination pixels: each colour
// byte becomes the rounded source x (255 - t) + destination x t over 255,
// the transparency byte 0; pixels with t = 255 keep the destination whole.
//
// Each channel's sum comes from one multiply-add of byte pairs: the weights
// (255 - t, t) as unsigned bytes, the values less 128 as signed bytes, so
// the sum is the wanted one less 128 x 255 and never saturates. The rounded
// division is floor((v + 127) / 255), taken as (v + 127) x 0x8081 >> 23,
// which is exact for every 16-bit value.
UU_AVX2 inline __m256i Blend8(__m256i s, __m256i d)
{
    // Flipping the top bit subtracts 128 when the byte is then read as signed: 200 becomes 72 and
    // 100 becomes -28. The multiply-add needs this, as its second operand is signed.
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    // Bytes 3 and 7 are the transparencies of the first two pixels in each half. Each is repeated
    // eight times: four channels, with two weights for each.
    const __m256i firstTwo = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7,  //
                                              3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m256i lastTwo = _mm256_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15,  //
                                             11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15);
    // (255 - t, t) for every channel of the pixels in each half.
    const __m256i invert = _mm256_set1_epi16(0x00FF);
    // The XOR flips only the low byte of each pair, turning t into 255 - t, and leaves t in the
    // high byte. That matches the unpacked values, where the source byte is low and the
    // destination byte high.
    const __m256i weightsLow = _mm256_xor_si256(_mm256_shuffle_epi8(s, firstTwo), invert);
    const __m256i weightsHigh = _mm256_xor_si256(_mm256_shuffle_epi8(s, lastTwo), invert);
    const __m256i sb = _mm256_xor_si256(s, bias);
    const __m256i db = _mm256_xor_si256(d, bias);
    // Adds back the 128 x 255 lost to the bias, plus 127 for rounding. The biased sum lies between
    // -32640 and 32385, so the result lies between 127 and 65152 and fits an unsigned 16-bit lane.
    const __m256i offset = _mm256_set1_epi16(128 * 255 + 127);
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<int16_t>(0x8081));
    __m256i low = _mm256_maddubs_epi16(weightsLow, _mm256_unpacklo_epi8(sb, db));
    __m256i high = _mm256_maddubs_epi16(weightsHigh, _mm256_unpackhi_epi8(sb, db));
    // The high half of the product is a shift by 16, and 7 more make 23. For source 200,
    // destination 100 and t = 64: 191 x 72 - 64 x 28 = 11960, plus 32767 is 44727, which comes out
    // as 175; the exact value is 44600 / 255 = 174.9.
    low = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(low, offset), reciprocal), 7);
    high = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(high, offset), reciprocal), 7);
    // Unpacking and packing both work within 16-byte halves, so their reorderings cancel and the
    // pixels return to their places. The quotients are at most 255, so the pack does not clip.
    const __m256i blended = _mm256_andnot_si256(TransparencyBytes(), _mm256_packus_epi16(low, high));
    // For t = 255 the sum already gives the destination's colours, but its transparency byte has
    // been zeroed; taking the lane from d keeps that byte too.
    return _mm256_blendv_epi8(blended, d, ClearLanes(s));
}

// ---------------------------------------------------------------------------
// Destinations

struct Destination32 {
    // Bytes per pixel, used by DrawGroups to step through the row.
    static constexpr intptr_t kBytes = 4;
    UU_AVX2 static __m256i Load(const uint8_t* p) { return Load32(p); }
    UU_AVX2 static void Store(uint8_t* p, __m256i v) { Store32(p, v); }
};

// Loaded pixels carry a transparency byte of 0 that Store24 drops again, so the operations can
// work on 32-bit lanes for both destinations.
struct Destination24 {
    static constexpr intptr_t kBytes = 3;
    UU_AVX2 static __m256i Load(const uint8_t* p) { return Load24(p); }
    UU_AVX2 static void Store(uint8_t* p, __m256i v) { Store24(p, v); }
};

// ---------------------------------------------------------------------------
// Sources: eight colours (blue, green, red, transparency) and the lanes that
// are not drawn when skipping.

struct Pixels {
    __m256i colour;
    // All ones in a lane that OpSkip must leave undrawn. OpBlend ignores it and reads the
    // transparency bytes of the colours instead.
    __m256i clear;
};

// 32-bit pixels, 1:1.
struct Source32 {
    UU_AVX2 Source32(const uint8_t* row, const UUBlitRequest&) : row_(row) {}
    // Usable tells VectorRow whether this walk can take the row. A 1:1 walk has no scaled
    // positions that could overflow, so it accepts any request.
    static bool Usable(const UUBlitRequest&, intptr_t) { return true; }
    UU_AVX2 Pixels Make(__m256i v) const { return {v, ClearLanes(v)}; }
    UU_AVX2 Pixels Fetch(intptr_t i) const { return Make(Load32(row_ + 4 * i)); }
    UU_AVX2 Pixels FetchFirst(intptr_t i, intptr_t count) const
    {
        // Masked-off lanes are not read from memory and come back as zero, so the load may reach
        // past the end of the row without touching it.
        return Make(_mm256_maskload_epi32(reinterpret_cast<const int*>(row_ + 4 * i), FirstLanes(count)));
    }
    const uint8_t* row_;
};

// 32-bit pixels read backwards: pixel i comes from source pixel -i.
struct Source32Mirrored {
    UU_AVX2 Source32Mirrored(const uint8_t* row, const UUBlitRequest&) : row_(row) {}
    static bool Usable(const UUBlitRequest&, intptr_t) { return true; }
    UU_AVX2 static __m256i Reverse(__m256i v)
    {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    UU_AVX2 Pixels Fetch(intptr_t i) const
    {
        // The row address is that of the pixel drawn first, and the walk goes down from there. The
        // load therefore starts at the group's last pixel: for i = 0 it covers source pixels -7 to
        // 0, which are then reversed.
        const __m256i v = Reverse(Load32(row_ - 4 * (i + kGroup - 1)));
        return {v, ClearLanes(v)};
    }
    UU_AVX2 Pixels FetchFirst(intptr_t i, intptr_t count) const
    {
        // Lane j of the load holds source pixel -(i + 7 - j); pixels up to
        // -(i + count - 1) are wanted.
        const __m256i wanted = _mm256_cmpgt_epi32(LaneNumbers(), _mm256_set1_epi32(static_cast<int32_t>(kGroup - 1 - count)));
        // With a count of 3, lanes 5, 6 and 7 are loaded, holding pixels -(i + 2), -(i + 1) and
        // -i; reversing moves them to lanes 2, 1 and 0. The lanes below may lie before the row and
        // are not read.
        const __m256i v =
            Reverse(_mm256_maskload_epi32(reinterpret_cast<const int*>(row_ - 4 * (i + kGroup - 1)), wanted));
        return {v, ClearLanes(v)};
    }
    const uint8_t* row_;
};

// Source columns of a scaled row: pixel i comes from (fraction + i x step)
// >> 16, counted from the row address. Usable while every position of the
// row fits in 32 bits.
struct ScaledColumns {
    // Only the fraction of sourceX is kept, since positions count from the row address. The
    // products of lane number and step are worked out once, so a group needs just one addition to
    // get its eight positions.
    UU_AVX2 ScaledColumns(const UUBlitRequest& request)
        : fraction_(request.sourceX & 0xFFFF), step_(request.stepX),
          laneSteps_(_mm256_mullo_epi32(LaneNumbers(), _mm256_set1_epi32(request.stepX)))
    {
    }
    static bool Usable(const UUBlitRequest& request, intptr_t count)
    {
        // Widened before the sign is changed, because the lowest 32-bit step has no positive
        // 32-bit counterpart.
        const int64_t step = request.stepX < 0 ? -static_cast<int64_t>(request.stepX) : request.stepX;
        // The extra group covers the unused lanes of a part-filled last group, whose positions are
        // still computed. A step of 0x20000 passes up to a count of 16375; one more pixel reaches
        // the limit and the row goes to the plain routine.
        return 0xFFFF + step * (count + kGroup) < INT32_MAX;
    }
    UU_AVX2 int32_t Position(intptr_t i) const { return fraction_ + static_cast<int32_t>(i) * step_; }
    UU_AVX2 __m256i Columns(intptr_t i) const
    {
        // The arithmetic shift rounds down, so negative steps give the right negative columns. A
        // fraction of 0x4000 with a step of 0x18000 gives positions 0x4000, 0x1C000 and 0x34000,
        // so columns 0, 1 and 3.
        return _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(Position(i)), laneSteps_), 16);
    }
    int32_t fraction_;
    int32_t step_;
    __m256i laneSteps_;
};

struct Source32Scaled {
    UU_AVX2 Source32Scaled(const uint8_t* row, const UUBlitRequest& request) : row_(row), columns_(request) {}
    static bool Usable(const UUBlitRequest& request, intptr_t count) { return ScaledColumns::Usable(request, count); }
    UU_AVX2 Pixels Fetch(intptr_t i) const
    {
        // The scale of 4 turns columns into byte offsets. Only the addressed pixels are read, so
        // large steps do not touch what lies between them.
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row_), columns_.Columns(i), 4);
        return {v, ClearLanes(v)};
    }
    UU_AVX2 Pixels FetchFirst(intptr_t i, intptr_t count) const
    {
        // Lanes outside the mask are not read and take the zeros given first, so columns past the
        // row's last pixel do no harm.
        const __m256i v = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(row_),
                                                      columns_.Columns(i), FirstLanes(count), 4);
        return {v, ClearLanes(v)};
    }
    const uint8_t* row_;
    ScaledColumns columns_;
};

// A step of exactly one half: every source pixel twice. Eight destination
// pixels read four source pixels, or five when the row starts on the second
// half of a pixel (the phase stays the same for every group).
struct Source32Doubled : Source32Scaled {
    // FetchFirst is inherited: the short end of a row may not need four source pixels, so it uses
    // the masked gather instead of the fixed loads in Fetch.
    UU_AVX2 Source32Doubled(const uint8_t* row, const UUBlitRequest& request) : Source32Scaled(row, request) {}
    UU_AVX2 Pixels Fetch(intptr_t i) const
    {
        const int32_t position = columns_.Position(i);
        const uint8_t* first = row_ + 4 * static_cast<intptr_t>(position >> 16);
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        __m256i v;
        // Bit 0x8000 tells which half of a source pixel the group starts on. A fraction of 0x4000
        // gives columns 0, 0, 1, 1; one of 0xC000 gives 0, 1, 1, 2. Eight steps add 0x40000, four
        // whole pixels, so the bit is the same for the next group.
        if ((position & 0x8000) == 0) {
            v = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(four), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        } else {
            // The fifth pixel is read only when the last lane needs it; in the other phase it may
            // lie past the pixels the row uses.
            int32_t fifth;
            std::memcpy(&fifth, first + 16, 4);
            const __m256i five = _mm256_inserti128_si256(_mm256_castsi128_si256(four), _mm_cvtsi32_si128(fifth), 1);
            v = _mm256_permutevar8x32_epi32(five, _mm256_setr_epi32(0, 1, 1, 2, 2, 3, 3, 4));
        }
        return {v, ClearLanes(v)};
    }
};

// 24-bit pixels, 1:1, with transparency 0.
struct Source24 {
    UU_AVX2 Source24(const uint8_t* row, const UUBlitRequest&) : row_(row) {}
    static bool Usable(const UUBlitRequest&, intptr_t) { return true; }
    // These pixels have no transparency of their own, so no lane is marked clear.
    UU_AVX2 Pixels Fetch(intptr_t i) const { return {Load24(row_ + 3 * i), _mm256_setzero_si256()}; }
    UU_AVX2 Pixels FetchFirst(intptr_t i, intptr_t count) const
    {
        // Load24 reads 24 bytes whatever the count, while the end of a row has fewer, so the
        // pixels are copied into a zeroed buffer first.
        alignas(32) uint8_t staged[32] = {};
        std::memcpy(staged, row_ + 3 * i, static_cast<std::size_t>(3 * count));
        return {Load24(staged), _mm256_setzero_si256()};
    }
    const uint8_t* row_;
};

// 8-bit indexes: eight of them in 32-bit lanes.
struct Indexes {
    UU_AVX2 Indexes(const uint8_t* row, const UUBlitRequest&) : row_(row) {}
    static bool Usable(const UUBlitRequest&, intptr_t) { return true; }
    UU_AVX2 __m256i Fetch(intptr_t i) const
    {
        // Reads exactly eight bytes and widens them without sign, so index 200 stays 200 when it
        // is used as a gather offset.
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row_ + i)));
    }
    UU_AVX2 __m256i FetchFirst(intptr_t i, intptr_t count) const
    {
        alignas(16) uint8_t staged[16] = {};
        std::memcpy(staged, row_ + i, static_cast<std::size_t>(count));
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(staged)));
    }
    const uint8_t* row_;
};

struct IndexesMirrored {
    UU_AVX2 IndexesMirrored(const uint8_t* row, const UUBlitRequest&) : row_(row) {}
    static bool Usable(const UUBlitRequest&, intptr_t) { return true; }
    UU_AVX2 __m256i Fetch(intptr_t i) const
    {
        // The lowest address holds the group's last pixel, i + 7; the shuffle then puts pixel i
        // first.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row_ - i - (kGroup - 1)));
        const __m128i reversed = _mm_shuffle_epi8(bytes, _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1));
        return _mm256_cvtepu8_epi32(reversed);
    }
    UU_AVX2 __m256i FetchFirst(intptr_t i, intptr_t count) const
    {
        // Picks the bytes one by one, already in drawing order, so nothing before the last wanted
        // pixel is read.
        alignas(16) uint8_t staged[16] = {};
        for (intptr_t j = 0; j < count; ++j)
            staged[j] = row_[-(i + j)];
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(staged)));
    }
    const uint8_t* row_;
};

struct IndexesScaled {
    UU_AVX2 IndexesScaled(const uint8_t* row, const UUBlitRequest& request) : row_(row), columns_(request) {}
    static bool Usable(const UUBlitRequest& request, intptr_t count) { return ScaledColumns::Usable(request, count); }
    // Works out one column at a time. AVX2 gathers nothing narrower than 32 bits, and such a load
    // would read three bytes beyond the index, possibly outside the source.
    UU_AVX2 uint8_t At(intptr_t i) const { return row_[columns_.Position(i) >> 16]; }
    UU_AVX2 __m256i Fetch(intptr_t i) const
    {
        return _mm256_setr_epi32(At(i), At(i + 1), At(i + 2), At(i + 3), At(i + 4), At(i + 5), At(i + 6), At(i + 7));
    }
    UU_AVX2 __m256i FetchFirst(intptr_t i, intptr_t count) const
    {
        // Unused lanes stay at index 0, which is still a valid entry for the colour lookup that
        // follows.
        alignas(32) int32_t staged[kGroup] = {};
        for (intptr_t j = 0; j < count; ++j)
            staged[j] = At(i + j);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(staged));
    }
    const uint8_t* row_;
    ScaledColumns columns_;
};

// 8-bit pixels drawn as the colours of their indexes (the remap already
// folded into the colours); index 0 is the one skipped.
template <class Walk, bool Remap>
struct Indexed {
    UU_AVX2 Indexed(const uint8_t* row, const UUBlitRequest& request)
        : walk_(row, request), colours_(reinterpret_cast<const int*>(Colours(request)))
    {
    }
    static const uint32_t* Colours(const UUBlitRequest& request)
    {
        // Chosen at compile time, so a remapped row costs the same single lookup per pixel as a
        // plain one.
        return Remap ? request.GetRemappedPalette() : request.palette;
    }
    static bool Usable(const UUBlitRequest& request, intptr_t count)
    {
        // Either table can be missing; GetRemappedPalette gives null when its colours do not
        // belong to this palette and remap. The row then goes to the plain routine, so the
        // constructor is not reached with a null table.
        return Colours(request) != nullptr && Walk::Usable(request, count);
    }
    UU_AVX2 Pixels Make(__m256i indexes) const
    {
        // The indexes were widened from bytes, so the gather stays within the 256 colours.
        return {_mm256_i32gather_epi32(colours_, indexes, 4), _mm256_cmpeq_epi32(indexes, _mm256_setzero_si256())};
    }
    UU_AVX2 Pixels Fetch(intptr_t i) const { return Make(walk_.Fetch(i)); }
    UU_AVX2 Pixels FetchFirst(intptr_t i, intptr_t count) const { return Make(walk_.FetchFirst(i, count)); }
    Walk walk_;
    const int* colours_;
};

// ---------------------------------------------------------------------------
// Pixel operations on a group

// What Whole says of four groups.
constexpr int kMixed = 0;
// DrawGroups passes over such a block without loading or storing any destination pixels.
constexpr int kAllClear = 1;
constexpr int kAllDrawn = 2;  // every pixel takes the source colour as it is

// Whole gives a constant answer, so blocks go straight to four stores. The source's transparency
// byte is stored along with the colour in a 32-bit destination.
struct OpCopy {
    UU_AVX2 static int Whole(const Pixels*) { return kAllDrawn; }
    template <class Destination>
    UU_AVX2 static void Draw(const Pixels& p, uint8_t* d)
    {
        Destination::Store(d, p.colour);
    }
};

struct OpSkip {
    // Testing a whole block costs more than it saves where drawn and clear
    // runs are short; the test of each group is cheap.
    UU_AVX2 static int Whole(const Pixels*) { return kMixed; }
    template <class Destination>
    UU_AVX2 static void Draw(const Pixels& p, uint8_t* d)
    {
        // Collects the top bit of each lane into one bit per pixel, so 0xFF means all eight are
        // clear and 0 means none is.
        const int clear = _mm256_movemask_ps(_mm256_castsi256_ps(p.clear));
        if (clear == 0xFF)
            return;
        if (clear == 0) {
            Destination::Store(d, p.colour);
            return;
        }
        // Only a mixed group needs the destination loaded. Its clear lanes are written back with
        // the value they already had.
        Destination::Store(d, _mm256_blendv_epi8(p.colour, Destination::Load(d), p.clear));
    }
};

struct OpBlend {
    // A blend's group costs much more than a test.
    UU_AVX2 static int Whole(const Pixels* p)
    {
        // If the OR of the 32 pixels has no transparency bit set, each of them has t = 0 and can
        // be stored without blending.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(p[0].colour, p[1].colour),
                                            _mm256_or_si256(p[2].colour, p[3].colour));
        if (_mm256_testz_si256(any, TransparencyBytes()) != 0)
            return kAllDrawn;
        // The AND keeps a transparency byte of 0xFF only if all 32 pixels have it, in which case
        // the destination stays as it is.
        const __m256i all = _mm256_and_si256(_mm256_and_si256(p[0].colour, p[1].colour),
                                             _mm256_and_si256(p[2].colour, p[3].colour));
        return _mm256_testc_si256(all, TransparencyBytes()) != 0 ? kAllClear : kMixed;
    }
    template <class Destination>
    UU_AVX2 static void Draw(const Pixels& p, uint8_t* d)
    {
        // Neither all opaque nor all clear: one test for the common case.
        if (_mm256_testnzc_si256(p.colour, TransparencyBytes()) != 0) {
            // Reached when some transparency bits are set and some are not, which includes a group
            // of equal values such as 0x80.
            Destination::Store(d, Blend8(p.colour, Destination::Load(d)));
            return;
        }
        if (_mm256_testz_si256(p.colour, TransparencyBytes()) != 0)  // all opaque
            Destination::Store(d, p.colour);
    }
};

// ---------------------------------------------------------------------------
// Rows

template <class Source, class Op, class Destination>
UU_AVX2 void DrawGroups(const Source& source, uint8_t* destination, intptr_t n)
{
    // The row is cut into blocks of 32, groups of 8 and a rest. A row of 45 pixels takes one
    // block, one group and a rest of 5.
    intptr_t i = 0;
    // Four groups a step; blocks that are all clear or all drawn as they
    // are take one test instead of four where the operation tests blocks.
    for (; i + 4 * kGroup <= n; i += 4 * kGroup) {
        const Pixels p[4] = {source.Fetch(i), source.Fetch(i + kGroup), source.Fetch(i + 2 * kGroup),
                             source.Fetch(i + 3 * kGroup)};
        uint8_t* d = destination + i * Destination::kBytes;
        const int whole = Op::Whole(p);
        if (whole == kAllClear)
            continue;
        if (whole == kAllDrawn) {
            for (int32_t k = 0; k < 4; ++k)
                Destination::Store(d + k * kGroup * Destination::kBytes, p[k].colour);
            continue;
        }
        for (int32_t k = 0; k < 4; ++k)
            Op::template Draw<Destination>(p[k], d + k * kGroup * Destination::kBytes);
    }
    // At most three groups are left here.
    for (; i + kGroup <= n; i += kGroup)
        Op::template Draw<Destination>(source.Fetch(i), destination + i * Destination::kBytes);
    if (i == n)
        return;
    // The last part of the row goes through a staging buffer, so nothing
    // past the row is read or written.
    alignas(32) uint8_t staged[32] = {};
    const auto bytes = static_cast<std::size_t>((n - i) * Destination::kBytes);
    // The destination's own pixels go in first, because skipping and blending read them and
    // undrawn pixels are copied back from here.
    std::memcpy(staged, destination + i * Destination::kBytes, bytes);
    // Between one and seven pixels remain. Draw still stores a full group, but into the 32-byte
    // buffer, and only the row's own bytes are copied back.
    Op::template Draw<Destination>(source.FetchFirst(i, n - i), staged);
    std::memcpy(destination + i * Destination::kBytes, staged, bytes);
}

int32_t RowCount(const UUBlitRequest& request, UUStepClass step)
{
    if (step == UUStepClass::OneToOne)
        return request.rowWidth;
    // Cut to 16 bits in the same way as GetRowPixelCount. A width of 40000 becomes -25536, which
    // VectorRow treats as shorter than a group and passes to the plain routine.
    return static_cast<int16_t>(request.destination.box.right - request.destination.box.left);
}

// Rows shorter than a group, and requests a vector walk cannot take, are
// drawn by the plain routine of the same table entry.
template <int32_t SourceFormat, int32_t DestinationFormat, int32_t SubFormat, bool Remap, UUStepClass Step>
void DrawPlain(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    // Looked up once per combination, on first use. It must come from the plain set and not from
    // the installed tables, where this entry may be the vector routine itself and would call
    // itself without end. The result is called without a null test, so each combination built here
    // needs a plain routine.
    static const UURowRoutine plain = UUPlainRowRoutine(SourceFormat, DestinationFormat, SubFormat, Remap, Step);
    plain(source, destination, request);
}

template <int32_t SourceFormat, int32_t DestinationFormat, int32_t SubFormat, bool Remap, UUStepClass Step,
          class Source, class Op, class Destination>
UU_AVX2 void VectorRow(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = RowCount(request, Step);
    // The source walk is built only after this test, since its constructor relies on the positions
    // fitting and the colours being there. Zero and negative counts leave here too.
    if (n < kGroup || !Source::Usable(request, n)) {
        DrawPlain<SourceFormat, DestinationFormat, SubFormat, Remap, Step>(source, destination, request);
        return;
    }
    DrawGroups<Source, Op, Destination>(Source(source, request), destination, n);
}

// Scaled 32-bit rows: the doubling walk for a step of one half, else one
// gathered load per group.
template <int32_t DestinationFormat, int32_t SubFormat, class Op, class Destination>
UU_AVX2 void ScaledRow32(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    // Both branches go through VectorRow with the same table entry, so they share one fallback and
    // differ only in how full groups are fetched.
    if (request.stepX == 0x8000) {
        VectorRow<UUImageFormat32Bit, DestinationFormat, SubFormat, false, UUStepClass::Scaled, Source32Doubled, Op,
                  Destination>(source, destination, request);
        return;
    }
    VectorRow<UUImageFormat32Bit, DestinationFormat, SubFormat, false, UUStepClass::Scaled, Source32Scaled, Op,
              Destination>(source, destination, request);
}

// Copies of whole rows: the first and last 32 bytes unaligned, the rest
// with aligned stores, four vectors per step.
UU_AVX2 void CopyBytes(const uint8_t* s, uint8_t* d, intptr_t bytes)
{
    // Below 32 bytes the unaligned first and last vectors would reach outside the row. A zero or
    // negative size copies nothing.
    if (bytes < 32) {
        if (bytes > 0)
            std::memcpy(d, s, static_cast<std::size_t>(bytes));
        return;
    }
    // Read before the first store, so the closing store writes these bytes as they were when the
    // copy began.
    const __m256i last = Load32(s + bytes - 32);
    Store32(d, Load32(s));
    // The first offset at which the destination is 32-byte aligned, from 1 to 32. An address
    // ending in 0x08 gives 24, and an aligned one gives 32; the bytes before it are covered by the
    // store above.
    intptr_t i = 32 - static_cast<intptr_t>(reinterpret_cast<uintptr_t>(d) & 31);
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = Load32(s + i);
        const __m256i b = Load32(s + i + 32);
        const __m256i c = Load32(s + i + 64);
        const __m256i e = Load32(s + i + 96);
        // Aligned stores fault on any other address, so i may only grow in multiples of 32 from
        // its starting value.
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 64), c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 96), e);
    }
    for (; i + 32 <= bytes; i += 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), Load32(s + i));
    // Covers the up to 31 bytes the loops leave, overlapping what is already written. For 100
    // bytes to an aligned address, the stores cover 0-31, 32-63 and 64-95, and this one covers
    // 68-99.
    Store32(d + bytes - 32, last);
}

UU_AVX2 void CopyRow32(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    // An opaque 1:1 row is the same bytes in both bitmaps, so the pixels need not be told apart.
    CopyBytes(source, destination, static_cast<intptr_t>(request.rowWidth) * 4);
}

UU_AVX2 void CopyRow8(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    CopyBytes(source, destination, request.rowWidth);
}

UU_AVX2 void SkipZeroGroup8(const uint8_t* s, uint8_t* d)
{
    const __m256i v = Load32(s);
    // Marks the bytes whose index is 0; these keep the destination's value.
    const __m256i keep = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    const uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(keep));
    // One bit per byte, so all 32 bits set means there is nothing to draw and the destination is
    // not touched.
    if (mask == 0xFFFFFFFFu)
        return;
    if (mask == 0) {
        Store32(d, v);
        return;
    }
    Store32(d, _mm256_blendv_epi8(v, Load32(d), keep));
}

UU_AVX2 void SkipZeroRow8(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const intptr_t n = request.rowWidth;
    // The MMX routine has the same effect on short rows, so the staging below is used only for the
    // end of longer ones.
    if (n < 32) {
        UUSkipZeroRow8MMX(source, destination, request);
        return;
    }
    intptr_t i = 0;
    for (; i + 32 <= n; i += 32)
        SkipZeroGroup8(source + i, destination + i);
    if (i == n)
        return;
    // Both sides are staged, because the group reads and writes 32 bytes. The zero padding in the
    // source counts as index 0 and is skipped.
    alignas(32) uint8_t stagedSource[32] = {};
    alignas(32) uint8_t stagedDestination[32] = {};
    const auto bytes = static_cast<std::size_t>(n - i);
    std::memcpy(stagedSource, source + i, bytes);
    std::memcpy(stagedDestination, destination + i, bytes);
    SkipZeroGroup8(stagedSource, stagedDestination);
    std::memcpy(destination + i, stagedDestination, bytes);
}

// ---------------------------------------------------------------------------
// The table

template <int32_t DestinationFormat, int32_t SubFormat, class Op, class Destination>
UURowRoutine Routine32(UUStepClass step)
{
    switch (step) {
    case UUStepClass::OneToOne:
        return &VectorRow<UUImageFormat32Bit, DestinationFormat, SubFormat, false, UUStepClass::OneToOne, Source32, Op,
                          Destination>;
    case UUStepClass::Mirrored:
        return &VectorRow<UUImageFormat32Bit, DestinationFormat, SubFormat, false, UUStepClass::Mirrored,
                          Source32Mirrored, Op, Destination>;
    case UUStepClass::Scaled:
        return &ScaledRow32<DestinationFormat, SubFormat, Op, Destination>;
    }
    // Reached only for a value outside the three step classes; null then means that there is no
    // vector routine.
    return nullptr;
}

// Turns the run-time sub-format into an operation type. The sub-format is also passed on as a
// constant, so that DrawPlain can find the plain routine for the same entry; the two must stay in
// step.
template <int32_t DestinationFormat, class Destination>
UURowRoutine Routines32(int32_t subFormat, UUStepClass step)
{
    switch (subFormat) {
    case UUImageSubFormatOpaque:
        return Routine32<DestinationFormat, UUImageSubFormatOpaque, OpCopy, Destination>(step);
    case UUImageSubFormatSkipTransparent:
        return Routine32<DestinationFormat, UUImageSubFormatSkipTransparent, OpSkip, Destination>(step);
    case UUImageSubFormatBlend:
        return Routine32<DestinationFormat, UUImageSubFormatBlend, OpBlend, Destination>(step);
    default:
        return nullptr;
    }
}

// Here the step class picks how indexes are walked, while Indexed adds the colour lookup. From
// there on, 8-bit sources share the operations and destinations of the 32-bit ones.
template <int32_t DestinationFormat, int32_t SubFormat, bool Remap, class Op, class Destination>
UURowRoutine Routine8(UUStepClass step)
{
    switch (step) {
    case UUStepClass::OneToOne:
        return &VectorRow<UUImageFormat8Bit, DestinationFormat, SubFormat, Remap, UUStepClass::OneToOne,
                          Indexed<Indexes, Remap>, Op, Destination>;
    case UUStepClass::Mirrored:
        return &VectorRow<UUImageFormat8Bit, DestinationFormat, SubFormat, Remap, UUStepClass::Mirrored,
                          Indexed<IndexesMirrored, Remap>, Op, Destination>;
    case UUStepClass::Scaled:
        return &VectorRow<UUImageFormat8Bit, DestinationFormat, SubFormat, Remap, UUStepClass::Scaled,
                          Indexed<IndexesScaled, Remap>, Op, Destination>;
    }
    return nullptr;
}

// OpBlend works for 8-bit sources as well, taking each pixel's transparency from the high byte of
// its palette colour.
template <int32_t DestinationFormat, bool Remap, class Destination>
UURowRoutine Routines8(int32_t subFormat, UUStepClass step)
{
    switch (subFormat) {
    case UUImageSubFormatOpaque:
        return Routine8<DestinationFormat, UUImageSubFormatOpaque, Remap, OpCopy, Destination>(step);
    case UUImageSubFormatSkipTransparent:
        return Routine8<DestinationFormat, UUImageSubFormatSkipTransparent, Remap, OpSkip, Destination>(step);
    case UUImageSubFormatBlend:
        return Routine8<DestinationFormat, UUImageSubFormatBlend, Remap, OpBlend, Destination>(step);
    default:
        return nullptr;
    }
}

} // namespace

// Null means that there is no AVX2 routine for the combination. The remap flag matters only for
// 8-bit sources and is not looked at for the others.
UURowRoutine UUAVX2RowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                              UUStepClass stepClass)
{
    const bool oneToOne = stepClass == UUStepClass::OneToOne;
    switch (sourceFormat) {
    case UUImageFormat32Bit:
        if (destinationFormat == UUImageFormat32Bit) {
            // Tested before the general case, which would also draw this combination but in groups
            // of pixels instead of as one byte copy.
            if (sourceSubFormat == UUImageSubFormatOpaque && oneToOne)
                return &CopyRow32;
            return Routines32<UUImageFormat32Bit, Destination32>(sourceSubFormat, stepClass);
        }
        if (destinationFormat == UUImageFormat24Bit)
            return Routines32<UUImageFormat24Bit, Destination24>(sourceSubFormat, stepClass);
        return nullptr;
    case UUImageFormat8Bit:
        if (destinationFormat == UUImageFormat8Bit) {
            // Without a lookup into colours, only 1:1 rows of unchanged indexes gain from the byte
            // routines here; remapped, mirrored and scaled ones get null.
            if (remap || !oneToOne)
                return nullptr;
            if (sourceSubFormat == UUImageSubFormatOpaque)
                return &CopyRow8;
            if (sourceSubFormat == UUImageSubFormatSkipTransparent)
                return &SkipZeroRow8;
            return nullptr;
        }
        if (destinationFormat == UUImageFormat32Bit)
            return remap ? Routines8<UUImageFormat32Bit, true, Destination32>(sourceSubFormat, stepClass)
                         : Routines8<UUImageFormat32Bit, false, Destination32>(sourceSubFormat, stepClass);
        if (destinationFormat == UUImageFormat24Bit)
            return remap ? Routines8<UUImageFormat24Bit, true, Destination24>(sourceSubFormat, stepClass)
                         : Routines8<UUImageFormat24Bit, false, Destination24>(sourceSubFormat, stepClass);
        return nullptr;
    case UUImageFormat24Bit:
        // The one combination offered for 24-bit sources: an opaque 1:1 copy that widens each
        // pixel and sets its transparency byte to 0.
        if (destinationFormat == UUImageFormat32Bit && sourceSubFormat == UUImageSubFormatOpaque && oneToOne)
            return &VectorRow<UUImageFormat24Bit, UUImageFormat32Bit, UUImageSubFormatOpaque, false,
                              UUStepClass::OneToOne, Source24, OpCopy, Destination32>;
        return nullptr;
    default:
        return nullptr;
    }
}

#else

// Keeps the same signature, so callers build unchanged where the vector routines are left out and
// simply get null for each combination.
UURowRoutine UUAVX2RowRoutine(int32_t, int32_t, int32_t, bool, UUStepClass)
{
    return nullptr;
}

#endif
