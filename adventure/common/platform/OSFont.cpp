/*
 * Opens fonts through fontconfig and FreeType, renders their glyphs to 8-bit coverage, and
 * measures or draws code-page text with them. OSFont::Open turns a face name into a font file,
 * sizes the FreeType face and derives the cell and underline metrics. GetGlyph renders a slot on
 * first use and keeps it with lists of its covered column runs; widths, extents and drawing read
 * that cache. DrawOnSurface describes a surface's pixels as an OSFontTarget for DrawText, which
 * places glyphs along a pen position and adds the underline last. 8-bit targets get a plain index,
 * 24-bit pixels are blended channel by channel, and 32-bit rows go through Blender32. Font
 * matching holds a process-wide lock but the glyph cache takes none, so calls on one font must not
 * overlap between threads.
 */
#include "platform/OSFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif
#endif
#include <mutex>
#include <new>
#include <strings.h>

#include "platform/OSCodePage.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSSurface.h"

namespace {

// Pairs a requested face name with the family asked of fontconfig in its place.
struct Substitution {
    const char* face;
    const char* family;
};

// Searched in order by OSFontSubstituteFace. A name missing here gets kFallbackFamily, even when a
// font of that very name is installed.
constexpr Substitution kSubstitutions[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};
constexpr const char* kFallbackFamily = "DejaVu Sans";

// Zero bytes after each row of a glyph's coverage.
constexpr int32_t kCoveragePadding = 3;
// Slot of the glyph drawn for characters the code page cannot name.
constexpr int32_t kUnknownSlot = 256;
// Slots 0 to 255 are the code-page bytes themselves, so a byte indexes the glyph array directly;
// kUnknownSlot is the one extra.
constexpr int32_t kSlotCount = 257;
// U+FFFD, the Unicode replacement character, looked up for kUnknownSlot.
constexpr uint32_t kReplacementCharacter = 0xFFFD;
// The vertical part of the text alignment: 0 top, 8 bottom, 24 baseline.
constexpr uint32_t kTextAlignBottom = 8;

// Fontconfig's configuration, loaded once and kept for the process. Matching
// is serialised: the configuration is shared by every thread.
std::mutex& FontConfigLock()
{
    static std::mutex lock;
    return lock;
}

FcConfig* FontConfig()
{
    static FcConfig* config = nullptr;
    static std::once_flag once;
    // A failed load is not tried again: config then stays null and every MatchFamily call returns
    // false.
    std::call_once(once, [] { config = FcInitLoadConfigAndFonts(); });
    return config;
}

// The file and face index fontconfig offers for a family. The family of the
// match is copied to matched.
bool MatchFamily(const char* family, int32_t weight, bool italic, char* path, std::size_t pathSize, int* index,
                 char* matched, std::size_t matchedSize)
{
    // Loaded before the lock is taken; call_once already makes other threads wait for the first
    // load.
    FcConfig* config = FontConfig();
    if (config == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    // FcFontMatch offers its closest font even when the family is not installed, so success here
    // does not mean the family was found. The caller compares matched with the name it asked for.
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // A preference in the match, not a filter, so Open still handles faces that are not scalable.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // the second fills in properties the pattern leaves unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // The match is a pattern of its own, so the request can go now, ahead of the early return.
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    // The strict comparison leaves room for the terminator, which makes the strcpy below fit. A
    // longer path counts as no match.
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
                 std::strlen(reinterpret_cast<const char*>(file)) < pathSize;
    if (found) {
        // file and name point into match, so both are copied out before match is destroyed.
        std::strcpy(path, reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        // Stays empty when the match names no family; it then equals no wanted name.
        matched[0] = '\0';
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
            // strncpy writes no terminator when the name fills the buffer, so the last byte is set
            // by hand. A longer name is cut and will not compare equal to the full one.
            std::strncpy(matched, reinterpret_cast<const char*>(name), matchedSize - 1);
            matched[matchedSize - 1] = '\0';
        }
    }
    FcPatternDestroy(match);
    return found;
}

int32_t RoundToInt(double v)
{
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int32_t>(std::floor(v + 0.5));
}

int32_t FixedToPixels(FT_Pos v)
{
    // FreeType's 26.6 positions count 64ths of a pixel; adding 32 rounds to the nearest. 95 gives
    // 127 >> 6 = 1, and 96 (1.5 pixels) gives 128 >> 6 = 2.
    return static_cast<int32_t>((v + 32) >> 6);
}

// The first and last columns a row's clip leaves of the span [x, x + count).
struct SpanPart {
    int32_t first;
    // One past the last column. It may lie at or before first when nothing is left, so users must
    // loop with < or test it.
    int32_t end;
};

inline SpanPart ClipSpan(int32_t x, int32_t count, int32_t clipLeft, int32_t clipRight)
{
    // The span [5, 15) clipped to [8, 12) gives {8, 12}; clipped to [20, 30) it gives {20, 15},
    // which is empty.
    return {x > clipLeft ? x : clipLeft, x + count < clipRight ? x + count : clipRight};
}

} // namespace

namespace {

#if defined(__SSE2__)
// Pixels are blended in 16-bit lanes, one per channel: with
// s = |colour - d| x coverage, the step is (s + 127) / 255 toward the
// colour when it lies above the destination, and max(s - 127, 0) / 255
// toward it when below: the quotient of the rounded product toward zero.
// Fourth bytes get coverage 0 and stay as they are.

// The last one to three pixels of a run gathered in a register (a vector
// load of values just stored one by one would wait for the stores), and
// their coverage bytes with 0 (no change) past them.
inline __m128i GatherLast(const uint8_t* pixels, const uint8_t* coverage, int32_t left, int32_t& four)
{
    // Entries past left stay 0, and the memory behind them is never read: it may belong to another
    // row or lie past the buffer.
    int32_t pixel[3] = {};
    uint32_t bytes = 0;
    for (int32_t k = 0; k < 3; ++k) {
        if (k == left)
            break;
        std::memcpy(&pixel[k], pixels + 4 * k, 4);
        // Coverage byte k lands in byte k of the result, the layout LoadFour gives on this
        // little-endian processor. Two bytes 0x10 and 0x20 give 0x2010.
        bytes |= static_cast<uint32_t>(coverage[k]) << (8 * k);
    }
    four = static_cast<int32_t>(bytes);
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(pixel[0]), _mm_cvtsi32_si128(pixel[1])),
                              _mm_cvtsi32_si128(pixel[2]));
}

inline void ScatterLast(uint8_t* pixels, __m128i blended, int32_t left)
{
    // Writes exactly left pixels, taking the lowest 32 bits each time and shifting the next pixel
    // down into their place.
    for (int32_t k = 0; k < left; ++k) {
        const int32_t value = _mm_cvtsi128_si32(blended);
        std::memcpy(pixels + 4 * k, &value, 4);
        blended = _mm_srli_si128(blended, 4);
    }
}

inline int32_t LoadFour(const uint8_t* coverage)
{
    int32_t four;
    // memcpy because coverage + i has no particular alignment.
    std::memcpy(&four, coverage, 4);
    return four;
}

// Four pixels with their four coverage bytes, as two halves of 16-bit lanes.
inline __m128i BlendFour(__m128i d, int32_t four, __m128i target)
{
    const __m128i zero = _mm_setzero_si128();
    // Clears lanes 3 and 7, the fourth byte of each pixel. With coverage 0 the step is 127 / 255 =
    // 0 upward and clamps to 0 downward, so those lanes keep their value whatever the target
    // holds.
    const __m128i channels = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i round = _mm_set1_epi16(127);
    const __m128i twiceRound = _mm_set1_epi16(254);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<int16_t>(0x8081));
    // c0 c0 c0 c0 c1 ... c3 as bytes, then each half as 16-bit lanes.
    __m128i c = _mm_cvtsi32_si128(four);
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);
    __m128i halves[2];
    for (int32_t h = 0; h < 2; ++h) {
        const __m128i cover = _mm_and_si128(h == 0 ? _mm_unpacklo_epi8(c, zero) : _mm_unpackhi_epi8(c, zero), channels);
        const __m128i dh = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        // Between -255 and 255, so it fits a signed lane.
        const __m128i difference = _mm_sub_epi16(target, dh);
        // All ones where the colour lies below the destination, else 0. The mask serves three
        // times: to take the absolute value, to choose the rounding and to give the step its sign
        // back.
        const __m128i below = _mm_srai_epi16(difference, 15);
        const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(difference, below), below);
        // At most 255 x 255 = 65025. That overflows a signed lane but fits an unsigned one, so
        // everything up to the shift must use the unsigned operations.
        const __m128i product = _mm_mullo_epi16(magnitude, cover);
        // Adding 127 and then taking off 254 leaves s - 127 for lanes below. The addition peaks at
        // 65152 and cannot saturate; the subtraction must saturate, or a small product would wrap
        // round to a huge step.
        const __m128i rounded = _mm_subs_epu16(_mm_adds_epu16(product, round), _mm_and_si128(below, twiceRound));
        // Divides by 255 without a division: (n x 0x8081) >> 23 equals n / 255 for every 16-bit n.
        // With coverage 128, going from 100 to 200 gives (12800 + 127) / 255 = 50 and the result
        // 150; from 200 to 100 it gives (12800 - 127) / 255 = 49 and the result 151.
        const __m128i step = _mm_srli_epi16(_mm_mulhi_epu16(rounded, reciprocal), 7);
        halves[h] = _mm_add_epi16(dh, _mm_sub_epi16(_mm_xor_si128(step, below), below));
    }
    // The step never exceeds the distance to the colour, so lanes are already 0 to 255 and the
    // pack only narrows them.
    return _mm_packus_epi16(halves[0], halves[1]);
}

// Reads and writes exactly count pixels and count coverage bytes; neither pointer needs alignment.
void BlendRun(uint8_t* pixels, const uint8_t* coverage, int32_t count, uint32_t colour)
{
    const __m128i target = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(colour & 0x00FFFFFFu)),
                                             _mm_setzero_si128());
    // The colour's four lanes twice, since each half in BlendFour holds two pixels.
    const __m128i targets = _mm_unpacklo_epi64(target, target);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + 4 * i);
        _mm_storeu_si128(p, BlendFour(_mm_loadu_si128(p), LoadFour(coverage + i), targets));
    }
    // One to three pixels remain. They go through the same arithmetic as the groups, so a pixel's
    // result does not depend on where in the run it falls.
    if (i < count) {
        int32_t four = 0;
        const __m128i last = GatherLast(pixels + 4 * i, coverage + i, count - i, four);
        ScatterLast(pixels + 4 * i, BlendFour(last, four, targets), count - i);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Marks that the AVX2 versions exist. They carry a target attribute so that they compile without
// AVX2 being enabled for the whole file, and so may be called only after WideBlendSupported has
// said yes.
#define OS_FONT_WIDE_BLEND 1
// The same four pixels as one register of sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m128i BlendFourWide(__m128i d, int32_t four, __m256i target)
{
    const __m256i round = _mm256_set1_epi16(127);
    const __m256i twiceRound = _mm256_set1_epi16(254);
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<int16_t>(0x8081));
    // Each coverage byte for the three channels of its pixel, 0 for the fourth.
    const __m128i spread = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
    // A shuffle index with its high bit set yields 0, which does the work of the channels mask in
    // BlendFour.
    const __m256i cover = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(_mm_cvtsi32_si128(four), spread));
    const __m256i dw = _mm256_cvtepu8_epi16(d);
    // From here the steps and limits are those of BlendFour. The two must stay in step, or text
    // would look different from one processor to another.
    const __m256i difference = _mm256_sub_epi16(target, dw);
    const __m256i below = _mm256_srai_epi16(difference, 15);
    const __m256i product = _mm256_mullo_epi16(_mm256_abs_epi16(difference), cover);
    const __m256i rounded =
        _mm256_subs_epu16(_mm256_adds_epu16(product, round), _mm256_and_si256(below, twiceRound));
    const __m256i step = _mm256_srli_epi16(_mm256_mulhi_epu16(rounded, reciprocal), 7);
    const __m256i out = _mm256_add_epi16(dw, _mm256_sub_epi16(_mm256_xor_si256(step, below), below));
    // The 256-bit pack works within each 128-bit half and would mix up the pixel order, so the
    // halves are separated and packed as two 128-bit registers.
    return _mm_packus_epi16(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
}

__attribute__((target("avx2"))) void BlendRunWide(uint8_t* pixels, const uint8_t* coverage, int32_t count,
                                                  uint32_t colour)
{
    // Repeats the colour for four pixels and widens it to sixteen lanes, matching dw.
    const __m256i target = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int32_t>(colour & 0x00FFFFFFu)));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + 4 * i);
        _mm_storeu_si128(p, BlendFourWide(_mm_loadu_si128(p), LoadFour(coverage + i), target));
    }
    if (i < count) {
        int32_t four = 0;
        const __m128i last = GatherLast(pixels + 4 * i, coverage + i, count - i, four);
        ScatterLast(pixels + 4 * i, BlendFourWide(last, four, target), count - i);
    }
}

// Relaxed order is enough, as no other data is published through this flag.
std::atomic<bool> gWideBlendAllowed{true};

bool WideBlendSupported()
{
    // The processor is asked once; the switch is read on every call so that a change takes effect
    // for the next Blender32.
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported && gWideBlendAllowed.load(std::memory_order_relaxed);
}
#endif
#endif

// The blending of glyph pixels into 32-bit pixels toward one colour: the
// widest vectors the processor has, else one pixel at a time.
class Blender32 {
public:
    explicit Blender32(uint32_t colour) : colour_(colour)
    {
#if defined(OS_FONT_WIDE_BLEND)
        // Decided once per object, so that Blend, called for every glyph row, tests only a plain
        // bool.
        wide_ = WideBlendSupported();
#endif
    }

    // Whichever path runs, pixels are blue, green, red and a fourth byte that keeps its value.
    void Blend(uint8_t* pixels, const uint8_t* coverage, int32_t count) const
    {
#if defined(OS_FONT_WIDE_BLEND)
        if (wide_) {
            BlendRunWide(pixels, coverage, count, colour_);
            return;
        }
#endif
#if defined(__SSE2__)
        BlendRun(pixels, coverage, count, colour_);
#else
        const auto blue = static_cast<uint8_t>(colour_);
        const auto green = static_cast<uint8_t>(colour_ >> 8);
        const auto red = static_cast<uint8_t>(colour_ >> 16);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* p = pixels + 4 * i;
            const uint32_t c = coverage[i];
            p[0] = OSFontBlendChannel(p[0], blue, c);
            p[1] = OSFontBlendChannel(p[1], green, c);
            p[2] = OSFontBlendChannel(p[2], red, c);
        }
#endif
    }

private:
    uint32_t colour_;
#if defined(OS_FONT_WIDE_BLEND)
    bool wide_ = false;
#endif
};

} // namespace

// Blends one run without a font or a clip. The caller guarantees count pixels and count coverage
// bytes.
void OSFontBlendPixels32(uint8_t* pixels, const uint8_t* coverage, int32_t count, uint32_t colour)
{
    Blender32(colour).Blend(pixels, coverage, count);
}

// Switches the AVX2 path for the whole process and tells whether the request now holds.
// Disallowing always succeeds; allowing returns false where the processor or the build has no AVX2
// path.
bool OSFontAllowWideBlendForTesting(bool allowed)
{
#if defined(OS_FONT_WIDE_BLEND)
    gWideBlendAllowed.store(allowed, std::memory_order_relaxed);
    return WideBlendSupported() || !allowed;
#else
    return !allowed;
#endif
}

const char* OSFontSubstituteFace(const char* faceName)
{
    // The comparison ignores case, and a null name goes straight to the fallback. The result
    // points to a constant string that the caller must not free.
    if (faceName != nullptr)
        for (const Substitution& s : kSubstitutions)
            if (strcasecmp(faceName, s.face) == 0)
                return s.family;
    return kFallbackFamily;
}

// Both start null so that ~OSFont can tell how far a failed Open got.
struct OSFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A run of a glyph row's columns [x, x + count).
struct OSFontSpan {
    uint16_t x;
    uint16_t count;
};

struct OSFont::Glyph {
    // Set before the attempt, so a glyph that fails is not rendered again on each use.
    bool loaded = false; // a render was tried
    bool valid = false;  // and it worked
    // Pen movement in whole pixels, rounded for each glyph.
    int32_t advance = 0;
    int32_t left = 0; // ink's left edge from the pen
    int32_t top = 0;  // ink's top row above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    // Rows of width bytes 0 to 255, pitch apart; the bytes past a row's
    // width are 0, so pixels are blended four at a time up to 3 past it.
    int32_t pitch = 0;
    // Null in a valid glyph that has no ink, such as a space. The span arrays are then null too,
    // so DrawGlyph tests this first.
    uint8_t* coverage = nullptr;
    // Per row, the runs of columns with some coverage (blended into 24- and
    // 32-bit pixels) and the runs with at least half (the 8-bit index):
    // row r's runs are spans[first[r]] .. spans[first[r + 1] - 1], its ink
    // runs spans[firstInk[r]] .. spans[firstInk[r + 1] - 1].
    OSFontSpan* spans = nullptr;
    uint32_t* first = nullptr;    // rows + 1 entries
    uint32_t* firstInk = nullptr; // rows + 1 entries

    Glyph() = default;
    // The destructor frees raw arrays, so a copy would free them twice.
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;
    ~Glyph()
    {
        delete[] coverage;
        delete[] spans;
        delete[] first;
        delete[] firstInk;
    }
    // Finds the runs of the coverage. False when there is no memory for them.
    bool MakeSpans();
};

namespace {

// Calls found(x, count) for each run of columns [0, width) whose coverage
// passes the test.
template <class Test, class Found>
void ForEachRun(const uint8_t* cover, int32_t width, Test test, Found found)
{
    // Runs are maximal and come from left to right. For the coverage 0 0 40 200 0 90, Covered
    // finds (2, 2) and (5, 1), while Inked finds (3, 1).
    int32_t x = 0;
    while (x < width) {
        while (x < width && !test(cover[x]))
            ++x;
        const int32_t start = x;
        while (x < width && test(cover[x]))
            ++x;
        // Trailing columns that fail the test leave start at width with nothing after it, which
        // must not be reported as a run.
        if (x > start)
            found(start, x - start);
    }
}

bool Covered(uint8_t c) { return c != 0; }
bool Inked(uint8_t c) { return c >= 128; }

} // namespace

bool OSFont::Glyph::MakeSpans()
{
    // Counts in one pass and fills in a second, so that one array of the exact size holds both
    // kinds of run. The tests must be the same in both passes, or the second would write past the
    // end.
    uint32_t total = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* cover = coverage + static_cast<std::size_t>(y) * pitch;
        ForEachRun(cover, width, Covered, [&](int32_t, int32_t) { ++total; });
        ForEachRun(cover, width, Inked, [&](int32_t, int32_t) { ++total; });
    }
    spans = new (std::nothrow) OSFontSpan[total > 0 ? total : 1];
    first = new (std::nothrow) uint32_t[static_cast<std::size_t>(rows) + 1];
    firstInk = new (std::nothrow) uint32_t[static_cast<std::size_t>(rows) + 1];
    // Arrays that were allocated stay with the glyph, and its destructor frees them.
    if (spans == nullptr || first == nullptr || firstInk == nullptr)
        return false;
    uint32_t n = 0;
    const auto add = [&](int32_t x, int32_t count) {
        spans[n++] = {static_cast<uint16_t>(x), static_cast<uint16_t>(count)};
    };
    // All coverage runs first, then all ink runs, each in row order.
    for (int32_t y = 0; y < rows; ++y) {
        first[y] = n;
        ForEachRun(coverage + static_cast<std::size_t>(y) * pitch, width, Covered, add);
    }
    // The closing entry lets the last row find its end through first[r + 1] like any other. A row
    // without coverage has two equal neighbours.
    first[rows] = n;
    for (int32_t y = 0; y < rows; ++y) {
        firstInk[y] = n;
        ForEachRun(coverage + static_cast<std::size_t>(y) * pitch, width, Inked, add);
    }
    firstInk[rows] = n;
    return true;
}

OSFont* OSFont::Open(const char* faceName, int32_t pixelSize, int32_t weight, bool italic, bool underline)
{
    // Out-of-range sizes and weights give no font rather than being clamped.
    if (pixelSize < 1 || pixelSize > kMaxPixelSize || weight < 0 || weight > 1000)
        return nullptr;
    // Weight 0 means the default, which is regular.
    if (weight == 0)
        weight = 400;
    const char* wanted = OSFontSubstituteFace(faceName);

    char path[4096];
    char matched[64];
    int faceIndex = 0;
    // Three tries in order: the wanted family if really installed, then the fallback family if
    // really installed, then whatever fontconfig offers for the wanted one. The last must match
    // again because the second try may have overwritten path and matched.
    bool found = MatchFamily(wanted, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched) &&
                 strcasecmp(matched, wanted) == 0;
    if (!found && std::strcmp(wanted, kFallbackFamily) != 0)
        found = MatchFamily(kFallbackFamily, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched) &&
                strcasecmp(matched, kFallbackFamily) == 0;
    if (!found && !MatchFamily(wanted, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched))
        return nullptr;

    auto* font = new (std::nothrow) OSFont();
    if (font == nullptr)
        return nullptr;
    font->face_ = new (std::nothrow) Face();
    font->glyphs_ = new (std::nothrow) Glyph[kSlotCount];
    // The order matters: each call needs what the one before it made, and || stops at the first
    // failure. Deleting the half-built font releases just the parts that exist.
    if (font->face_ == nullptr || font->glyphs_ == nullptr || FT_Init_FreeType(&font->face_->library) != 0 ||
        FT_New_Face(font->face_->library, path, faceIndex, &font->face_->face) != 0 ||
        FT_Set_Pixel_Sizes(font->face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        delete font;
        return nullptr;
    }
    // GetGlyph looks characters up by Unicode value, so this character map has to be current
    // before the first glyph is loaded.
    FT_Select_Charmap(font->face_->face, FT_ENCODING_UNICODE);
    font->pixelSize_ = pixelSize;
    font->underline_ = underline;
    // Copies the full size of family_, which must therefore be no larger than matched.
    std::memcpy(font->family_, matched, sizeof font->family_);

    FT_Face face = font->face_->face;
    // Pixels per font unit. pixelSize is the height of the em square, not of the cell: 16 pixels
    // at 2048 units give 1/128.
    const double scale = face->units_per_EM > 0 ? static_cast<double>(pixelSize) / face->units_per_EM : 0.0;
    OSFontMetrics& m = font->metrics_;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType uses version 0xFFFF for a missing OS/2 table, and a table with both values 0 would
    // give a cell without height.
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        // At 1/128, an ascent of 1854 and a descent of 434 give 14.48 and 3.39, so 14 and 3; the
        // height is then 17 and the internal leading at size 16 is 1.
        m.ascent = RoundToInt(os2->usWinAscent * scale);
        m.descent = RoundToInt(os2->usWinDescent * scale);
        if (hhea != nullptr) {
            // The external leading is the part of the hhea line gap that the Windows cell does not
            // already take up. With a gap of 67 and equal cells in both tables, 67 / 128 rounds to
            // 1.
            const double gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) -
                                                 (hhea->Ascender - hhea->Descender));
            m.externalLeading = gap > 0 ? RoundToInt(gap * scale) : 0;
        }
    } else if (FT_IS_SCALABLE(face)) {
        m.ascent = RoundToInt(face->ascender * scale);
        // The descender is negative below the baseline, while descent is kept as a positive
        // distance.
        m.descent = RoundToInt(-face->descender * scale);
        const double gap = face->height - (face->ascender - face->descender);
        m.externalLeading = gap > 0 ? RoundToInt(gap * scale) : 0;
    } else {
        // A face of fixed bitmaps has no scale, so the metrics of the size selected above are
        // used; they are in 64ths of a pixel.
        m.ascent = FixedToPixels(face->size->metrics.ascender);
        m.descent = FixedToPixels(-face->size->metrics.descender);
    }
    // Clamped before the height is formed, so that the cell never has a negative part.
    if (m.ascent < 0)
        m.ascent = 0;
    if (m.descent < 0)
        m.descent = 0;
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height > pixelSize ? m.height - pixelSize : 0;

    if (FT_IS_SCALABLE(face)) {
        const double thickness = face->underline_thickness * scale;
        // At least one row, or thin underlines would vanish at small sizes.
        font->underlineHeight_ = thickness >= 1.0 ? RoundToInt(thickness) : 1;
        // underline_position is the middle of the line, negative below the baseline, so half the
        // height is taken off to reach the top row. At 1/128, a position of -217 with height 1
        // gives 1.70 - 0.5 = 1.20, so row 1 below the baseline.
        font->underlineTop_ = RoundToInt(-face->underline_position * scale - font->underlineHeight_ / 2.0);
    } else {
        // Leaves one row free under the baseline when the descent has room for it.
        font->underlineTop_ = m.descent > 1 ? 1 : 0;
    }
    return font;
}

// The face must go before its library: FT_Done_FreeType destroys the faces it still holds, and a
// later FT_Done_Face would act on freed memory.
OSFont::~OSFont()
{
    delete[] glyphs_;
    if (face_ != nullptr) {
        if (face_->face != nullptr)
            FT_Done_Face(face_->face);
        if (face_->library != nullptr)
            FT_Done_FreeType(face_->library);
        delete face_;
    }
}

// Returns null for a slot out of range or a glyph that could not be rendered. The pointer stays
// good as long as the font does, since the array is never reallocated, so callers may fetch a
// second glyph while holding the first.
OSFont::Glyph* OSFont::GetGlyph(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    Glyph& g = glyphs_[slot];
    if (g.loaded)
        return g.valid ? &g : nullptr;
    g.loaded = true;
    FT_Face face = face_->face;
    const uint32_t character =
        slot == kUnknownSlot ? kReplacementCharacter : OSCodePageToUnicode(static_cast<uint8_t>(slot));
    // Index 0 means that the font lacks the character. It is not treated as a failure: FreeType
    // then loads the font's own missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    // The slot belongs to the face and is overwritten by the next load, so everything needed is
    // copied out below.
    const FT_GlyphSlot s = face->glyph;
    const FT_Bitmap& bitmap = s->bitmap;
    g.advance = FixedToPixels(s->advance.x);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // A glyph without a bitmap, or in another pixel format, still becomes valid: it draws nothing
    // but moves the pen.
    if (bitmap.width > 0 && bitmap.rows > 0 && (gray || mono)) {
        g.width = static_cast<int32_t>(bitmap.width);
        g.rows = static_cast<int32_t>(bitmap.rows);
        g.pitch = g.width + kCoveragePadding;
        // The trailing () zeroes the array, which is what makes the padding after each row count
        // as no coverage.
        g.coverage = new (std::nothrow) uint8_t[static_cast<std::size_t>(g.pitch) * static_cast<std::size_t>(g.rows)]();
        if (g.coverage == nullptr)
            return nullptr;
        for (int32_t y = 0; y < g.rows; ++y) {
            // Rows are stepped by FreeType's own pitch, which need not equal the width or the
            // pitch used here.
            const unsigned char* row = bitmap.buffer + static_cast<intptr_t>(y) * bitmap.pitch;
            uint8_t* out = g.coverage + static_cast<std::size_t>(y) * g.pitch;
            // One-bit rows hold eight columns per byte, the leftmost in the high bit: column 10 is
            // bit 5 of byte 1. A set bit becomes full coverage.
            for (int32_t x = 0; x < g.width; ++x)
                out[x] = gray ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 255 : 0;
        }
        if (!g.MakeSpans())
            return nullptr;
    }
    // Reached only when every allocation worked, so a valid glyph with coverage always has its
    // spans.
    g.valid = true;
    return &g;
}

int32_t OSFont::GetCharWidth(uint8_t c)
{
    // A glyph that failed counts as 0 wide, as it does for the pen in DrawText.
    const Glyph* g = GetGlyph(c);
    return g != nullptr ? g->advance : 0;
}

int32_t OSFont::GetTextWidth(const char* text, int32_t length)
{
    // Adds byte by byte without looking for lead bytes. DrawText moves its pen over a two-byte
    // character by the widths of both bytes, so the two totals agree. All length bytes count, even
    // a zero byte; null text gives 0.
    int32_t width = 0;
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        width += GetCharWidth(static_cast<uint8_t>(text[i]));
    return width;
}

bool OSFont::GetCharExtent(uint32_t code, OSFontCharExtent* extent)
{
    // Codes from 256 up are two-byte characters with the lead byte high. They use the box of the
    // unknown glyph but the advance of their two bytes: 0x8140 takes the widths of 0x81 and 0x40.
    const Glyph* g = GetGlyph(code < 256 ? static_cast<int32_t>(code) : kUnknownSlot);
    if (g == nullptr || extent == nullptr)
        return false;
    int32_t advance = g->advance;
    if (code >= 256)
        advance = GetCharWidth(static_cast<uint8_t>(code >> 8)) + GetCharWidth(static_cast<uint8_t>(code));
    extent->a = g->left;
    extent->b = g->width;
    // The three parts always add up to the advance: 9 with left 1 and width 7 leaves 1. It is
    // negative when the ink reaches past the advance.
    extent->c = advance - g->left - g->width;
    return true;
}

// x is the pen position and baselineY the row of the baseline. The target's format and row pointer
// must have been checked, as DrawText does.
void OSFont::DrawGlyph(const OSFontTarget& t, const Glyph& g, int32_t x, int32_t baselineY)
{
    const Blender32 blender(t.colour);
    if (g.coverage == nullptr)
        return;
    const int32_t left = x + g.left;
    const int32_t top = baselineY - g.top;
    // The clip box is cut to the surface as well, so a box larger than the surface cannot lead to
    // writes outside the pixels.
    const int32_t clipLeft = t.clipLeft > 0 ? t.clipLeft : 0;
    const int32_t clipTop = t.clipTop > 0 ? t.clipTop : 0;
    const int32_t clipRight = t.clipRight < t.width ? t.clipRight : t.width;
    const int32_t clipBottom = t.clipBottom < t.height ? t.clipBottom : t.height;
    const int32_t y0 = top > clipTop ? top : clipTop;
    const int32_t y1 = top + g.rows < clipBottom ? top + g.rows : clipBottom;
    const int32_t bytes = t.bitsPerPixel / 8;
    const auto blue = static_cast<uint8_t>(t.colour);
    const auto green = static_cast<uint8_t>(t.colour >> 8);
    const auto red = static_cast<uint8_t>(t.colour >> 16);
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t glyphRow = y - top;
        uint8_t* row = t.topRow + static_cast<intptr_t>(y) * t.stride;
        if (bytes == 1) {
            // The index where the coverage is at least half.
            for (uint32_t k = g.firstInk[glyphRow]; k < g.firstInk[glyphRow + 1]; ++k) {
                // Runs are a few pixels long: a loop beats a call.
                const SpanPart part = ClipSpan(left + g.spans[k].x, g.spans[k].count, clipLeft, clipRight);
                for (int32_t px = part.first; px < part.end; ++px)
                    row[px] = t.index;
            }
            continue;
        }
        const uint8_t* cover = g.coverage + static_cast<std::size_t>(glyphRow) * g.pitch;
        const uint32_t firstSpan = g.first[glyphRow];
        const uint32_t endSpan = g.first[glyphRow + 1];
        if (firstSpan == endSpan)
            continue;
        if (bytes == 4) {
            // From the first covered column to the last: columns without
            // coverage inside come out unchanged.
            const OSFontSpan& last = g.spans[endSpan - 1];
            // Runs and the gaps between them are blended in one call: runs (2, 2) and (5, 1)
            // become four columns from 2. The runs are in column order, so the first and last give
            // the limits.
            const SpanPart part = ClipSpan(left + g.spans[firstSpan].x, last.x + last.count - g.spans[firstSpan].x,
                                           clipLeft, clipRight);
            // An empty part would hand Blend a negative count.
            if (part.end <= part.first)
                continue;
            // Whole groups of four where the clip leaves room: the pixels
            // past the ink get coverage 0 and keep their values.
            int32_t count = part.end - part.first;
            const int32_t rounded = (count + 3) & ~3;
            // The first test keeps writes inside the clip; when the clip cut the ink short, only a
            // count already divisible by four passes it. The second keeps reads inside the row,
            // which kCoveragePadding just allows: in a glyph 7 wide with pitch 10, two columns
            // from 5 grow to four and end at 9.
            if (part.first + rounded <= clipRight && part.first + rounded - left <= g.pitch)
                count = rounded;
            blender.Blend(row + static_cast<intptr_t>(part.first) * 4, cover + (part.first - left), count);
            continue;
        }
        // 24-bit pixels are visited only inside the runs, so uncovered columns cost nothing.
        for (uint32_t k = firstSpan; k < endSpan; ++k) {
            const SpanPart part = ClipSpan(left + g.spans[k].x, g.spans[k].count, clipLeft, clipRight);
            uint8_t* p = row + static_cast<intptr_t>(part.first) * bytes;
            for (int32_t px = part.first; px < part.end; ++px, p += bytes) {
                const uint32_t c = cover[px - left];
                p[0] = OSFontBlendChannel(p[0], blue, c);
                p[1] = OSFontBlendChannel(p[1], green, c);
                p[2] = OSFontBlendChannel(p[2], red, c);
            }
        }
    }
}

// Fills a solid bar in the text colour, clipped like the glyphs. In 32-bit pixels the fourth byte
// is left alone.
void OSFont::DrawUnderline(const OSFontTarget& t, int32_t x, int32_t baselineY, int32_t width)
{
    const int32_t clipLeft = t.clipLeft > 0 ? t.clipLeft : 0;
    const int32_t clipTop = t.clipTop > 0 ? t.clipTop : 0;
    const int32_t clipRight = t.clipRight < t.width ? t.clipRight : t.width;
    const int32_t clipBottom = t.clipBottom < t.height ? t.clipBottom : t.height;
    const int32_t top = baselineY + underlineTop_;
    const int32_t x0 = x > clipLeft ? x : clipLeft;
    const int32_t x1 = x + width < clipRight ? x + width : clipRight;
    const int32_t y0 = top > clipTop ? top : clipTop;
    const int32_t y1 = top + underlineHeight_ < clipBottom ? top + underlineHeight_ : clipBottom;
    const int32_t bytes = t.bitsPerPixel / 8;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t px = x0; px < x1; ++px) {
            uint8_t* p = t.topRow + static_cast<intptr_t>(y) * t.stride + static_cast<intptr_t>(px) * bytes;
            if (bytes == 1) {
                *p = t.index;
                continue;
            }
            p[0] = static_cast<uint8_t>(t.colour);
            p[1] = static_cast<uint8_t>(t.colour >> 8);
            p[2] = static_cast<uint8_t>(t.colour >> 16);
        }
}

int32_t OSFont::DrawText(const OSFontTarget& target, int32_t x, int32_t baselineY, const char* text, int32_t length)
{
    // An unusable target stops only the drawing. The pen still moves, so the returned width is the
    // same either way.
    const bool drawable = target.topRow != nullptr && target.width > 0 && target.height > 0 &&
                          (target.bitsPerPixel == 8 || target.bitsPerPixel == 24 || target.bitsPerPixel == 32);
    int32_t pen = x;
    for (int32_t i = 0; text != nullptr && i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // A lead byte that is the last one, or is followed by a zero byte, is treated as a single
        // character, which keeps the read of the next byte inside length.
        if (OSIsLeadByte(c) && i + 1 < length && text[i + 1] != '\0') {
            const Glyph* g = GetGlyph(kUnknownSlot);
            if (g != nullptr && drawable)
                DrawGlyph(target, *g, pen, baselineY);
            pen += GetCharWidth(c) + GetCharWidth(static_cast<uint8_t>(text[i + 1]));
            // Steps over the trail byte, which would otherwise be drawn as a character of its own.
            ++i;
            continue;
        }
        const Glyph* g = GetGlyph(c);
        if (g == nullptr)
            continue;
        if (drawable)
            DrawGlyph(target, *g, pen, baselineY);
        pen += g->advance;
    }
    // Drawn once after the glyphs and across the whole advance, so it has no gaps at spaces and
    // covers any descenders it crosses.
    if (underline_ && drawable && pen > x)
        DrawUnderline(target, x, baselineY, pen - x);
    return pen - x;
}

bool OSFont::DrawOnSurface(OSSurface& surface, const OSSurfaceColour& colour, int32_t x, int32_t y, const char* text,
                           int32_t length)
{
    OSFontTarget target;
    OSSurfaceTarget* frame = surface.GetTarget();
    // A drawing surface gives direct access to its memory and takes precedence; otherwise the
    // pixels come from locking the frame target.
    auto* pixels = dynamic_cast<OSDrawingSurface*>(&surface);
    if (pixels != nullptr) {
        target.topRow = pixels->GetTopRow();
        target.stride = pixels->GetStride();
        target.bitsPerPixel = pixels->GetBitsPerPixel();
        target.colour = surface.ResolveColour(colour, pixels->GetColourTable());
        // An 8-bit surface needs a table index: the given one, or the entry nearest to the
        // resolved colour. At other depths the index is not used for drawing.
        target.index = colour.indexed ? colour.index
                                      : (target.bitsPerPixel == 8 ? OSNearestColourIndex(pixels->GetColourTable(), target.colour)
                                                                  : 0);
    } else if (frame != nullptr) {
        target.topRow = frame->LockPixels(&target.stride);
        target.bitsPerPixel = 32;
        target.colour = surface.ResolveColour(colour, nullptr);
    }
    // Without pixels nothing is drawn and the current position stays where it was.
    if (target.topRow == nullptr)
        return false;
    target.width = surface.GetWidth();
    target.height = surface.GetHeight();
    const OSSurfaceBox writable = surface.GetWritableBox();
    target.clipLeft = writable.left;
    target.clipTop = writable.top;
    target.clipRight = writable.right;
    target.clipBottom = writable.bottom;

    const bool update = (surface.GetTextAlign() & kOSTextAlignUpdatePosition) != 0;
    // Positions are relative to the surface's origin, while the target counts from its top left
    // pixel. With the update flag the current position replaces x and y altogether.
    const int32_t left = (update ? surface.GetCurrentX() : x) - surface.GetOriginX();
    int32_t baseline = (update ? surface.GetCurrentY() : y) - surface.GetOriginY();
    // The baseline value 24 includes the bit of the bottom value 8, so the whole field is masked
    // out and compared rather than testing single bits.
    const uint32_t vertical = surface.GetTextAlign() & kOSTextAlignBaseline;
    // With ascent 14 and descent 3, top alignment at 10 puts the baseline at 24, and bottom
    // alignment at 30 puts it at 27. Baseline alignment needs no change.
    if (vertical == 0) // the position is the top of the cell
        baseline += metrics_.ascent;
    else if (vertical == kTextAlignBottom) // the bottom of the cell
        baseline -= metrics_.descent;
    const int32_t advance = DrawText(target, left, baseline, text, length);
    // Matches the LockPixels above and so runs only on that path, after the last pixel has been
    // written.
    if (frame != nullptr && pixels == nullptr)
        frame->UnlockPixels(writable); // glyphs may reach past the cell
    // Moves by the advance from the current position itself, not from left, which has the origin
    // taken off. The next call with the flag then continues where this text ended.
    if (update)
        surface.MoveTo(surface.GetCurrentX() + advance, surface.GetCurrentY());
    return true;
}
