/*
 * Picks the row routine for a blit and runs it over the source. Pixel operations and step walks
 * are combined at compile time into constant tables; atomic copies of those tables are what
 * lookups read, and UUUseVectorLevel rewrites the copies when the vector level changes.
 * SelectRowFunction looks up one entry and records what the choice depended on. RunRows then
 * checks that this still holds, prepares the colour tables the routine may read and lets the
 * source call the routine row by row. Source positions and steps are 16.16 fixed point, and a
 * pixel's top byte is transparency: 0 is opaque, 255 clear.
 */
#include "foundation/uu/UUBlit.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "foundation/uu/UUBlitAVX2.h"
#include "foundation/uu/UUBlitAVX512.h"
#include "foundation/uu/UUMMX.h"

// ---------------------------------------------------------------------------
// Blending

namespace {

// Built byte by byte, so p needs no alignment and p[3] is the top byte whatever the machine's byte
// order. StorePixel is the exact inverse.
inline uint32_t LoadPixel(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StorePixel(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// One colour byte: source x (255 - t) + destination x t, divided by 255 with
// rounding, by shifts only.
inline uint32_t BlendByte(uint32_t source, uint32_t destination, uint32_t t)
{
    // Source 200, destination 100, t 128: 200 x 127 + 100 x 128 + 128 = 38328. Adding 38328 >> 8 =
    // 149 gives 38477, and that >> 8 is 150, the rounded value of 38200 / 255 = 149.8.
    const uint32_t v = source * (255 - t) + destination * t + 128;
    return (v + (v >> 8)) >> 8;
}

}  // namespace

uint32_t UUBlendPixel32(uint32_t sourcePixel, uint32_t destinationPixel)
{
    // The two ends are taken whole: an opaque source replaces the destination, and a clear one
    // leaves it as it is, its top byte included.
    const uint32_t t = sourcePixel >> 24;
    if (t == 0)
        return sourcePixel;
    if (t == 255)
        return destinationPixel;
    // The top byte is left 0, so a blended pixel comes out opaque whatever transparency the
    // destination had.
    return BlendByte(sourcePixel & 0xFF, destinationPixel & 0xFF, t) |
           BlendByte((sourcePixel >> 8) & 0xFF, (destinationPixel >> 8) & 0xFF, t) << 8 |
           BlendByte((sourcePixel >> 16) & 0xFF, (destinationPixel >> 16) & 0xFF, t) << 16;
}

void UUBlendPixel24(uint32_t sourcePixel, uint8_t* destination)
{
    // A 24-bit destination has no fourth byte, so this writes through the pointer and touches
    // three bytes; storing a whole 32-bit pixel would run into the next one.
    const uint32_t t = sourcePixel >> 24;
    if (t == 255)
        return;
    if (t == 0) {
        destination[0] = static_cast<uint8_t>(sourcePixel);
        destination[1] = static_cast<uint8_t>(sourcePixel >> 8);
        destination[2] = static_cast<uint8_t>(sourcePixel >> 16);
        return;
    }
    destination[0] = static_cast<uint8_t>(BlendByte(sourcePixel & 0xFF, destination[0], t));
    destination[1] = static_cast<uint8_t>(BlendByte((sourcePixel >> 8) & 0xFF, destination[1], t));
    destination[2] = static_cast<uint8_t>(BlendByte((sourcePixel >> 16) & 0xFF, destination[2], t));
}

void UUBlendRow32(const uint8_t* source, uint8_t* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, source += 4, destination += 4)
        StorePixel(destination, UUBlendPixel32(LoadPixel(source), LoadPixel(destination)));
}

void UUBlendRow24(const uint8_t* source, uint8_t* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, source += 4, destination += 3)
        UUBlendPixel24(LoadPixel(source), destination);
}

// ---------------------------------------------------------------------------
// Plain row routines
//
// Each routine is one instantiation of a step walk (1:1, mirrored, scaled)
// and a pixel operation, so the per-pixel loops hold no format tests.

namespace {

// The per-request values a pixel operation reads.
struct PixelContext {
    // The palette is viewed as bytes so that an entry can be copied in part: 3 bytes for a 24-bit
    // destination, 4 for a 32-bit one.
    explicit PixelContext(const UUBlitRequest& request)
        : palette(reinterpret_cast<const uint8_t*>(request.palette)), remap(request.remap)
    {
    }
    const uint8_t* palette;
    const uint8_t* remap;
};

// A pixel operation gives its byte sizes as kSource and kDestination, by which Row spaces the
// pixels, and an Apply for one pixel. A new operation needs all three.
template <int Bytes>
struct OpCopy {
    static constexpr int kSource = Bytes;
    static constexpr int kDestination = Bytes;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext&) { std::memcpy(d, s, Bytes); }
};

// 32-bit source: transparency 0xFF is not drawn.
template <int DestinationBytes>
struct OpSkipClear {
    static constexpr int kSource = 4;
    static constexpr int kDestination = DestinationBytes;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext&)
    {
        if (s[3] != 0xFF)
            std::memcpy(d, s, DestinationBytes);
    }
};

template <int DestinationBytes>
struct OpBlend {
    static constexpr int kSource = 4;
    static constexpr int kDestination = DestinationBytes;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext&)
    {
        if constexpr (DestinationBytes == 4)
            StorePixel(d, UUBlendPixel32(LoadPixel(s), LoadPixel(d)));
        else
            UUBlendPixel24(LoadPixel(s), d);
    }
};

// 24-bit source into 32 bits: transparency 0.
struct OpExpand24 {
    static constexpr int kSource = 3;
    static constexpr int kDestination = 4;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext&)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0;
    }
};

enum class IndexedKind : int32_t { Index, Expand, Blend };

// 8-bit source: skip index 0 (tested before the remap), remap, then write the
// index, its palette colour (4 or 3 bytes), or the blend of that colour.
template <bool Skip, bool Remap, IndexedKind Kind, int DestinationBytes>
struct OpIndexed {
    static constexpr int kSource = 1;
    static constexpr int kDestination = DestinationBytes;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext& c)
    {
        uint8_t index = *s;
        if constexpr (Skip) {
            // Since the test is on the source index, index 0 is skipped even where remap[0] is not
            // 0, and another index that remaps to 0 is still drawn.
            if (index == 0)
                return;
        }
        if constexpr (Remap)
            index = c.remap[index];
        if constexpr (Kind == IndexedKind::Index) {
            *d = index;
        } else {
            // Palette entries are 4 bytes each, so index 3 starts at byte 12. For Blend, the
            // entry's own top byte is the transparency.
            const uint8_t* colour = c.palette + 4 * static_cast<uint32_t>(index);
            if constexpr (Kind == IndexedKind::Expand) {
                std::memcpy(d, colour, DestinationBytes);
            } else if constexpr (DestinationBytes == 4) {
                StorePixel(d, UUBlendPixel32(LoadPixel(colour), LoadPixel(d)));
            } else {
                UUBlendPixel24(LoadPixel(colour), d);
            }
        }
    }
};

// The pixel count of mirrored and scaled rows. Row uses it to draw and ComputeSpan uses it,
// through GetRowPixelCount, to check, so the two must stay the same. It is a 16-bit value: a width
// of 40000 becomes -25536, which the checks refuse as an empty row.
inline int32_t MirroredOrScaledCount(const UUBlitRequest& r)
{
    return static_cast<int16_t>(r.destination.box.right - r.destination.box.left);
}

// The source pointer already stands on the whole column of sourceX, added by ForEachRow. From
// there 1:1 walks right, mirrored walks left, and scaled moves by a fixed-point sum.
template <UUStepClass Step, class Op>
void Row(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    const PixelContext context(request);
    constexpr intptr_t sb = Op::kSource;
    constexpr intptr_t db = Op::kDestination;
    if constexpr (Step == UUStepClass::OneToOne) {
        const intptr_t n = request.rowWidth;
        for (intptr_t i = 0; i < n; ++i)
            Op::Apply(source + i * sb, destination + i * db, context);
    } else if constexpr (Step == UUStepClass::Mirrored) {
        const intptr_t n = MirroredOrScaledCount(request);
        for (intptr_t i = 0; i < n; ++i)
            Op::Apply(source - i * sb, destination + i * db, context);
    } else {
        const intptr_t n = MirroredOrScaledCount(request);
        // Just the fraction is taken, as the whole columns are in the pointer. With sourceX
        // 0x18000 and stepX 0x8000 the pointer is at column 1 and the offsets run 0, 1, 1, 2, so
        // columns 1, 2, 2, 3 are read.
        int64_t accumulator = request.sourceX & 0xFFFF;
        const int64_t step = request.stepX;
        for (intptr_t i = 0; i < n; ++i) {
            Op::Apply(source + static_cast<intptr_t>(accumulator >> 16) * sb, destination + i * db, context);
            accumulator += step;
        }
    }
}

// 1:1 rows without transparency are plain memory copies.
template <int Bytes>
void CopyRow(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request)
{
    // A negative width would turn into a huge size in the cast.
    if (request.rowWidth > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(request.rowWidth) * Bytes);
}

// The routines of one combination for the three step classes. Their order must follow the numeric
// values of UUStepClass, because Locate adds that value to the index.
struct Triple {
    UURowRoutine routine[3];
};

template <class Op>
constexpr Triple Steps()
{
    return {{&Row<UUStepClass::OneToOne, Op>, &Row<UUStepClass::Mirrored, Op>, &Row<UUStepClass::Scaled, Op>}};
}

// Just the 1:1 walk reads its pixels in memory order, so it alone can be one memcpy; the other two
// go pixel by pixel.
template <int Bytes>
constexpr Triple CopySteps()
{
    return {{&CopyRow<Bytes>, &Row<UUStepClass::Mirrored, OpCopy<Bytes>>, &Row<UUStepClass::Scaled, OpCopy<Bytes>>}};
}

// Fills the place of a combination that has an index but cannot be drawn; lookups there give null.
constexpr Triple kNone = {{nullptr, nullptr, nullptr}};

// 32 to 24 reads four bytes and writes three.
struct Op32To24 {
    static constexpr int kSource = 4;
    static constexpr int kDestination = 3;
    static void Apply(const uint8_t* s, uint8_t* d, const PixelContext&) { std::memcpy(d, s, 3); }
};

// 32-bit sources: ((destination - 1) x 3 + sub-format) x 3 + step.
constexpr Triple kPlain32[6] = {
    CopySteps<4>(),      Steps<OpSkipClear<4>>(), Steps<OpBlend<4>>(),
    Steps<Op32To24>(),   Steps<OpSkipClear<3>>(), Steps<OpBlend<3>>(),
};

// Sub-format 0 draws the palette colour, 1 does so except for index 0, and anything else blends.
// The callers pass 0 to 2.
template <bool Remap, int DestinationBytes>
constexpr Triple IndexedRow(int32_t subFormat)
{
    return subFormat == 0   ? Steps<OpIndexed<false, Remap, IndexedKind::Expand, DestinationBytes>>()
           : subFormat == 1 ? Steps<OpIndexed<true, Remap, IndexedKind::Expand, DestinationBytes>>()
                            : Steps<OpIndexed<false, Remap, IndexedKind::Blend, DestinationBytes>>();
}

// 8-bit sources to 32 or 24 bits: (((destination - 1) x 2 + remap) x 3 + sub-format) x 3 + step.
constexpr Triple kPlain8[12] = {
    IndexedRow<false, 4>(0), IndexedRow<false, 4>(1), IndexedRow<false, 4>(2),
    IndexedRow<true, 4>(0),  IndexedRow<true, 4>(1),  IndexedRow<true, 4>(2),
    IndexedRow<false, 3>(0), IndexedRow<false, 3>(1), IndexedRow<false, 3>(2),
    IndexedRow<true, 3>(0),  IndexedRow<true, 3>(1),  IndexedRow<true, 3>(2),
};

// 8-bit to 8-bit: (sub-format + 2 x remap) x 3 + step, sub-format 0 or 1.
constexpr Triple kPlain8To8[4] = {
    CopySteps<1>(),
    Steps<OpIndexed<true, false, IndexedKind::Index, 1>>(),
    Steps<OpIndexed<false, true, IndexedKind::Index, 1>>(),
    Steps<OpIndexed<true, true, IndexedKind::Index, 1>>(),
};

// 24-bit sources: destination x 3 + step; nothing draws into 8 bits.
constexpr Triple kPlain24[3] = {
    kNone,
    Steps<OpExpand24>(),
    CopySteps<3>(),
};

// The routine tables, by the source format (and, for 8-bit sources, whether
// the destination has 8 bits too).
enum class RowTable : int32_t {
    None = -1,     // no table draws the combination
    Source32 = 0,  // 32-bit sources
    Source8 = 1,   // 8-bit sources into 32 or 24 bits
    Source8To8 = 2,
    Source24 = 3,
};

// Where a combination sits: its table and the flat index within it.
struct TableSlot {
    RowTable table;
    int32_t index;
};

constexpr TableSlot kNoSlot = {RowTable::None, -1};

// Turns a combination into a table and an index, or kNoSlot. An 8-bit source into 32 bits with
// remap, sub-format 2 and mirrored (step 1) gives ((0 x 2 + 1) x 3 + 2) x 3 + 1 = 16, which is
// triple 5, routine 1 of kPlain8. The formulas must match the order of the plain tables.
// PlainEntry and ActiveEntry index without a range test, so bad values have to be stopped here.
constexpr TableSlot Locate(int32_t sourceFormat, int32_t destinationFormat, int32_t subFormat, bool remap,
                           UUStepClass stepClass)
{
    const int32_t step = static_cast<int32_t>(stepClass);
    if (step < 0 || step > 2 || subFormat < 0 || subFormat > 2 || destinationFormat < 0 || destinationFormat > 2)
        return kNoSlot;
    switch (sourceFormat) {
    case UUImageFormat32Bit:
        // Destination 0 would make destinationFormat - 1 negative and the index with it.
        if (destinationFormat == UUImageFormat8Bit)
            return kNoSlot;
        // The remap flag has no part in this index or in the 24-bit one: it applies to palette
        // indices, which these sources do not have.
        return {RowTable::Source32, ((destinationFormat - 1) * 3 + subFormat) * 3 + step};
    case UUImageFormat8Bit:
        if (destinationFormat == UUImageFormat8Bit) {
            // Sub-format 2 would otherwise give (2 + 0) x 3, the same place as sub-format 0 with a
            // remap.
            if (subFormat > 1)
                return kNoSlot;
            return {RowTable::Source8To8, (subFormat + 2 * (remap ? 1 : 0)) * 3 + step};
        }
        return {RowTable::Source8, (((destinationFormat - 1) * 2 + (remap ? 1 : 0)) * 3 + subFormat) * 3 + step};
    case UUImageFormat24Bit:
        if (subFormat != 0)
            return kNoSlot;
        return {RowTable::Source24, destinationFormat * 3 + step};
    default:
        return kNoSlot;
    }
}

// Undoes the last step of Locate's formula: index / 3 is the triple and index % 3 the step class.
constexpr UURowRoutine PlainEntry(TableSlot slot)
{
    switch (slot.table) {
    case RowTable::Source32:
        return kPlain32[slot.index / 3].routine[slot.index % 3];
    case RowTable::Source8:
        return kPlain8[slot.index / 3].routine[slot.index % 3];
    case RowTable::Source8To8:
        return kPlain8To8[slot.index / 3].routine[slot.index % 3];
    case RowTable::Source24:
        return kPlain24[slot.index / 3].routine[slot.index % 3];
    case RowTable::None:
        break;
    }
    return nullptr;
}

// The tables in use: the plain routines, five of them replaced by the vector
// routines once those are installed. Constant-initialised, so they hold the
// plain routines before any code runs.
template <std::size_t N>
struct ActiveTable {
    // Atomic, so that a lookup made while the level changes gets either the old routine or the new
    // one, whole.
    std::atomic<UURowRoutine> entry[N];
};

template <RowTable Table, std::size_t... I>
constexpr ActiveTable<sizeof...(I)> MakeActiveTable(std::index_sequence<I...>)
{
    // The pack fills the entries in place, in index order; atomics cannot be copied in afterwards.
    return {{PlainEntry({Table, static_cast<int32_t>(I)})...}};
}

// The sizes are three times the number of triples in the matching plain table: 6, 12, 4 and 3. A
// triple added there needs its size raised here.
constinit ActiveTable<18> gTable32 = MakeActiveTable<RowTable::Source32>(std::make_index_sequence<18>());
constinit ActiveTable<36> gTable8 = MakeActiveTable<RowTable::Source8>(std::make_index_sequence<36>());
constinit ActiveTable<12> gTable8To8 = MakeActiveTable<RowTable::Source8To8>(std::make_index_sequence<12>());
constinit ActiveTable<9> gTable24 = MakeActiveTable<RowTable::Source24>(std::make_index_sequence<9>());

// The slot must come from Locate. The result is null just for kNoSlot; an entry that exists may
// still hold a null routine.
std::atomic<UURowRoutine>* ActiveEntry(TableSlot slot)
{
    switch (slot.table) {
    case RowTable::Source32:
        return &gTable32.entry[slot.index];
    case RowTable::Source8:
        return &gTable8.entry[slot.index];
    case RowTable::Source8To8:
        return &gTable8To8.entry[slot.index];
    case RowTable::Source24:
        return &gTable24.entry[slot.index];
    case RowTable::None:
        break;
    }
    return nullptr;
}

struct VectorSlot {
    int32_t sourceFormat;
    int32_t destinationFormat;
    int32_t subFormat;
    UURowRoutine routine;
};

// These are for 1:1 rows without a remap. The table has no columns for either condition, so
// RoutineAt tests both before it searches.
constexpr VectorSlot kVectorSlots[] = {
    {UUImageFormat32Bit, UUImageFormat32Bit, 0, &UUCopyRow32MMX},
    {UUImageFormat32Bit, UUImageFormat32Bit, 1, &UUSkipClearRow32MMX},
    {UUImageFormat32Bit, UUImageFormat32Bit, 2, &UUBlendRow32MMX},
    {UUImageFormat8Bit, UUImageFormat8Bit, 0, &UUCopyRow8MMX},
    {UUImageFormat8Bit, UUImageFormat8Bit, 1, &UUSkipZeroRow8MMX},
};

}  // namespace

UURowRoutine UUPlainRowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                               UUStepClass stepClass)
{
    // Null comes back both for a combination without a slot and for 24-bit into 8-bit, which has a
    // slot filled from kNone.
    return PlainEntry(Locate(sourceFormat, destinationFormat, sourceSubFormat, remap, stepClass));
}

UURowRoutine UULookUpRowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                                UUStepClass stepClass)
{
    std::atomic<UURowRoutine>* entry =
        ActiveEntry(Locate(sourceFormat, destinationFormat, sourceSubFormat, remap, stepClass));
    return entry != nullptr ? entry->load(std::memory_order_acquire) : nullptr;
}

namespace {

// Starts as kPlain to agree with the tables' initial contents.
std::atomic<UUVectorLevel> gLevel{UUVectorLevel::kPlain};

// The routine of one combination at a level: the plain one, replaced by
// the 16-byte one, replaced by the 32-byte one, where each exists.
UURowRoutine RoutineAt(UUVectorLevel level, int32_t sourceFormat, int32_t destinationFormat, int32_t subFormat,
                       bool remap, UUStepClass step)
{
    UURowRoutine routine = UUPlainRowRoutine(sourceFormat, destinationFormat, subFormat, remap, step);
    // A combination the plain tables cannot draw stays null at all levels, so raising the level
    // never adds a format.
    if (routine == nullptr || level == UUVectorLevel::kPlain)
        return routine;
    if (step == UUStepClass::OneToOne && !remap)
        for (const VectorSlot& v : kVectorSlots)
            if (v.sourceFormat == sourceFormat && v.destinationFormat == destinationFormat &&
                v.subFormat == subFormat)
                routine = v.routine;
    // Not an either-or: where the wider set returns null, the routine found so far is kept.
    if (level >= UUVectorLevel::kAVX2) {
        const UURowRoutine wide = UUAVX2RowRoutine(sourceFormat, destinationFormat, subFormat, remap, step);
        if (wide != nullptr)
            routine = wide;
    }
    if (level >= UUVectorLevel::kAVX512) {
        const UURowRoutine wider = UUAVX512RowRoutine(sourceFormat, destinationFormat, subFormat, remap, step);
        if (wider != nullptr)
            routine = wider;
    }
    return routine;
}

} // namespace

UUVectorLevel UUBestVectorLevel()
{
    // A level also asks for the support of those below it, because RoutineAt falls back on their
    // routines where the wider sets have none.
    if (UUAVX512RoutinesSupported() && UUAVX2RoutinesSupported() && UUVectorRoutinesSupported())
        return UUVectorLevel::kAVX512;
    if (UUAVX2RoutinesSupported() && UUVectorRoutinesSupported())
        return UUVectorLevel::kAVX2;
    if (UUVectorRoutinesSupported())
        return UUVectorLevel::kSSE2;
    return UUVectorLevel::kPlain;
}

bool UUUseVectorLevel(UUVectorLevel level)
{
    // Relies on the enum values rising from plain to widest. A refused level leaves the tables and
    // gLevel as they were.
    if (static_cast<int32_t>(level) < 0 || level > UUBestVectorLevel())
        return false;
    constexpr int32_t kSteps[] = {0, 1, 2};
    // All entries are worked out again from the plain routine upwards, so a lower level also takes
    // the wider routines out.
    for (int32_t sourceFormat = 0; sourceFormat <= 2; ++sourceFormat)
        for (int32_t destinationFormat = 0; destinationFormat <= 2; ++destinationFormat)
            for (int32_t subFormat = 0; subFormat <= 2; ++subFormat)
                for (const bool remap : {false, true})
                    for (const int32_t step : kSteps) {
                        const auto stepClass = static_cast<UUStepClass>(step);
                        std::atomic<UURowRoutine>* entry =
                            ActiveEntry(Locate(sourceFormat, destinationFormat, subFormat, remap, stepClass));
                        // 32-bit and 24-bit sources share one entry for both remap values.
                        if (entry == nullptr || (remap && sourceFormat != UUImageFormat8Bit))
                            continue;
                        // Were the remap pass not skipped above for 32-bit and 24-bit sources, it
                        // would come second and, at kSSE2, put the plain routine back over the
                        // vector one. Entries change one at a time, so another thread may meet
                        // routines of both levels until the loops end.
                        entry->store(RoutineAt(level, sourceFormat, destinationFormat, subFormat, remap, stepClass),
                                     std::memory_order_release);
                    }
    // Stored last, with release: a thread that reads this level also sees the entries stored
    // before it.
    gLevel.store(level, std::memory_order_release);
    return true;
}

UUVectorLevel UUGetVectorLevel()
{
    return gLevel.load(std::memory_order_acquire);
}

bool UUUseVectorRowRoutines(bool use)
{
    // The result tells whether the wish was met. Asking for vector routines where the best level
    // is plain returns false and leaves the tables alone.
    if (!use)
        return UUUseVectorLevel(UUVectorLevel::kPlain);
    const UUVectorLevel best = UUBestVectorLevel();
    return best != UUVectorLevel::kPlain && UUUseVectorLevel(best);
}

void UUInitializeBlitter()
{
    // Detection comes first, as the next statement reads the features it finds.
    UUDetectCPUFeatures();
    UUMMXAvailable.store((UUGetCPUFeatures().features & kUUCPUFeatureMMX) != 0, std::memory_order_relaxed);
    UUUseVectorLevel(UUBestVectorLevel());
}

// ---------------------------------------------------------------------------
// Requests

UUStepClass UUBlitRequest::GetStepClass() const
{
    // 0x10000 is a step of exactly one pixel. Anything else but its negative counts as scaled,
    // even 0xFFFF, and a step of 0 repeats one column.
    if (stepX == 0x10000)
        return UUStepClass::OneToOne;
    if (stepX == -0x10000)
        return UUStepClass::Mirrored;
    return UUStepClass::Scaled;
}

int32_t UUBlitRequest::GetRowPixelCount() const
{
    // A 1:1 row takes its length from rowWidth, which is set apart from the destination box;
    // RunRows compares the two.
    if (GetStepClass() == UUStepClass::OneToOne)
        return rowWidth;
    return MirroredOrScaledCount(*this);
}

namespace {

// Kept in 64 bits so that a position outside the 32-bit range is seen as such and does not wrap
// into a valid one.
struct Span64 {
    int64_t left, top, right, bottom;  // half-open
};

// Finds the source pixels that the row routines and ForEachRow will read, by the same arithmetic
// they use; a change to either walk must be made here too. Columns and rows move in one direction,
// so the first and last positions bound the rest. False means that there is nothing to draw.
bool ComputeSpan(const UUBlitRequest& r, Span64& span)
{
    const int64_t n = r.GetRowPixelCount();
    const int64_t rows = r.destination.Height();
    if (n <= 0 || rows <= 0)
        return false;
    const int64_t column = r.sourceX >> 16;
    int64_t first = column;
    int64_t last = column;
    switch (r.GetStepClass()) {
    case UUStepClass::OneToOne:
        last = column + n - 1;
        break;
    case UUStepClass::Mirrored:
        // Starting at column 9 with 4 pixels, the walk reads 9, 8, 7, 6, so the first is 6.
        first = column - (n - 1);
        break;
    default: {
        // For sourceX 0x18000, stepX 0x8000 and 4 pixels: 1 + ((0x8000 + 0x18000) >> 16) = 3, the
        // last column Row reads. A negative step ends left of the start, hence the ordering below.
        const int64_t end = column + (((r.sourceX & 0xFFFF) + static_cast<int64_t>(r.stepX) * (n - 1)) >> 16);
        first = end < column ? end : column;
        last = end < column ? column : end;
        break;
    }
    }
    const int64_t top = r.sourceY >> 16;
    const int64_t bottom = (static_cast<int64_t>(r.sourceY) + static_cast<int64_t>(r.stepY) * (rows - 1)) >> 16;
    // The walk gives the last column and row read; adding 1 makes them half-open. A negative stepY
    // ends above its start, so the two rows are put in order.
    span = {first, top < bottom ? top : bottom, last + 1, (top < bottom ? bottom : top) + 1};
    return true;
}

}  // namespace

bool UUBlitRequest::GetSourceSpan(UUBoxBase& span) const
{
    Span64 s{};
    if (!ComputeSpan(*this, s))
        return false;
    // The box holds 32-bit edges. On failure the caller's span is left untouched.
    if (s.left < INT32_MIN || s.top < INT32_MIN || s.right > INT32_MAX || s.bottom > INT32_MAX)
        return false;
    span = UUBoxBase(static_cast<int32_t>(s.left), static_cast<int32_t>(s.top), static_cast<int32_t>(s.right),
                     static_cast<int32_t>(s.bottom));
    return true;
}

bool UUBlitRequest::SourceFits(int32_t sourceWidth, int32_t sourceHeight) const
{
    Span64 s{};
    if (!ComputeSpan(*this, s))
        return false;
    // Measured from the source's first pixel, not in its box coordinates. An empty request does
    // not fit, which is why ForEachRow refuses it as well.
    return s.left >= 0 && s.top >= 0 && s.right <= sourceWidth && s.bottom <= sourceHeight;
}

namespace {
// Rows shorter than this are drawn as fast without the colour planes as the
// planes take to make.
constexpr int32_t kPlanesWorthMaking = 32;
} // namespace

const uint8_t* UUBlitRequest::GetColourPlanes() const
{
    // The planes count just for the palette and remap they were made from. Those are compared by
    // address, so a change of the colours in place is not noticed here; RunRows makes the planes
    // again or drops them on each run that gets that far.
    if (palette == nullptr || planesFrom_ != palette || planesBy_ != remap)
        return nullptr;
    return colourPlanes_;
}

const uint32_t* UUBlitRequest::GetRemappedPalette() const
{
    // As with the planes, the test is by address, and RunRows fills the table anew for each run
    // that uses it.
    if (palette == nullptr || remap == nullptr || remappedFrom_ != palette || remappedBy_ != remap)
        return nullptr;
    return remappedPalette_;
}

bool UUBlitRequest::SelectRowFunction(int32_t destinationFormat)
{
    // Cleared first, so that after a failed selection RunRows refuses instead of using the earlier
    // routine.
    rowRoutine = nullptr;
    rowDestinationFormat_ = -1;
    if (source == nullptr || !source->IsValid())
        return false;
    // The routines that draw colours from indices read the palette without a null test.
    if (source->format == UUImageFormat8Bit && destinationFormat != UUImageFormat8Bit && palette == nullptr)
        return false;
    const UURowRoutine routine =
        UULookUpRowRoutine(source->format, destinationFormat, source->subFormat, remap != nullptr, GetStepClass());
    if (routine == nullptr)
        return false;
    rowRoutine = routine;
    rowDestinationFormat_ = destinationFormat;
    // The palette is not recorded, and of the remap just its presence: either may be exchanged for
    // another table before RunRows, which takes the current ones.
    rowSourceFormat_ = source->format;
    rowSubFormat_ = source->subFormat;
    rowStepClass_ = GetStepClass();
    rowRemap_ = remap != nullptr;
    return true;
}

bool UUBlitRequest::RunRows()
{
    if (rowRoutine == nullptr || source == nullptr)
        return false;
    // A routine walks its rows by the step and reads the tables it was chosen
    // with; run with anything else it would read past the source or through
    // a missing table.
    if (source->format != rowSourceFormat_ || source->subFormat != rowSubFormat_ ||
        GetStepClass() != rowStepClass_ || (remap != nullptr) != rowRemap_)
        return false;
    if (source->format == UUImageFormat8Bit && rowDestinationFormat_ != UUImageFormat8Bit && palette == nullptr)
        return false;
    if (!destination.IsValid() || destination.format != rowDestinationFormat_)
        return false;
    const int32_t n = GetRowPixelCount();
    // More pixels than the destination is wide would be written past the end of its row; fewer are
    // allowed. The source side is checked by ForEachRow.
    if (n <= 0 || n > destination.Width())
        return false;
    if (source->format == UUImageFormat8Bit && rowDestinationFormat_ != UUImageFormat8Bit && remap != nullptr) {
        // One lookup per pixel instead of two, for every row of the request.
        for (int32_t i = 0; i < 256; ++i)
            remappedPalette_[i] = palette[remap[i]];
        // These mark which tables the colours came from, for GetRemappedPalette.
        remappedFrom_ = palette;
        remappedBy_ = remap;
    }
    if (source->format == UUImageFormat8Bit && rowDestinationFormat_ == UUImageFormat32Bit &&
        UUGetVectorLevel() == UUVectorLevel::kAVX512 && n >= kPlanesWorthMaking) {
        // The 64-byte routines look colours up by byte permutes, a plane at
        // a time.
        const uint32_t* colours = remap != nullptr ? remappedPalette_ : palette;
        // Plane k holds byte k of the 256 colours. Colour 0x00112233 at index 5 puts 0x33 at 5,
        // 0x22 at 261, 0x11 at 517 and 0x00 at 773.
        for (int32_t i = 0; i < 256; ++i)
            for (int32_t k = 0; k < 4; ++k)
                colourPlanes_[256 * k + i] = static_cast<uint8_t>(colours[i] >> (8 * k));
        // The mark is the original palette even when the remapped colours were used, since
        // GetColourPlanes compares with palette and remap.
        planesFrom_ = palette;
        planesBy_ = remap;
    } else {
        // Planes of an earlier run may be of colours since changed.
        planesFrom_ = nullptr;
    }
    // Read once, so that begin and end stay paired even if the flag changes while the rows are
    // drawn.
    const bool mmx = UUMMXAvailable.load(std::memory_order_relaxed);
    if (mmx)
        UUBeginMMX();
    // May still be false here: the source refuses a request that reaches outside it. The end call
    // below runs in that case too.
    const bool drawn = source->ForEachRow(*this, rowRoutine);
    if (mmx)
        UUEndMMX();
    return drawn;
}
