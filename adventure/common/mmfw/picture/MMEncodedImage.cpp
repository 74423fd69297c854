#include "mmfw/picture/MMEncodedImage.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/uu/UUBlit.h"

namespace {

// A copy of a request whose row width is set per piece of a copy run.
class PieceRequest : public UUBlitRequest {
public:
    explicit PieceRequest(const UUBlitRequest& request) { static_cast<UUBlitRequest&>(*this) = request; }
    bool Execute() override { return false; }
};

// Walks the runs of one row with every read checked against the data.
class RunWalker {
public:
    RunWalker(const MMEncodedImage& image, int32_t row)
        : end_(image.data + image.dataSize), bytesPerPixel_(image.bytesPerPixel), width_(image.Width())
    {
        runs_ = image.data + image.GetRunListOffset(row);
        pixels_ = image.data + image.GetPixelOffset(row);
    }

    // The next run: false when the row is done or its data runs out.
    bool Next()
    {
        column_ += count_;
        if (copy_)
            pixels_ += static_cast<intptr_t>(count_) * bytesPerPixel_;
        copy_ = !copy_;
        if (column_ >= width_ || runs_ >= end_)
            return false;
        count_ = *runs_++;
        if (count_ > width_ - column_)
            return false;
        if (copy_ && static_cast<intptr_t>(count_) * bytesPerPixel_ > end_ - pixels_)
            return false;
        return true;
    }

    bool IsCopy() const { return copy_; }
    int32_t GetColumn() const { return column_; }
    int32_t GetCount() const { return count_; }
    const uint8_t* GetPixels() const { return pixels_; }

private:
    const uint8_t* runs_;
    const uint8_t* pixels_;
    const uint8_t* end_;
    int32_t bytesPerPixel_;
    int32_t width_;
    int32_t column_ = 0;
    int32_t count_ = 0;
    // The state before the first run: the first count is a skip.
    bool copy_ = true;
};

} // namespace

MMEncodedImage::MMEncodedImage(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat,
                               const uint8_t* imageData, uint32_t imageDataSize)
    : UUImageDescription(imageBox, imageFormat, imageSubFormat), data(imageData), dataSize(imageDataSize)
{
}

bool MMEncodedImage::RowIsValid(int32_t r, const uint8_t* runs, const uint8_t* runsEnd) const
{
    const int32_t width = Width();
    int64_t sum = 0;
    int64_t copied = 0;
    bool copy = false;
    while (sum < width) {
        if (runs >= runsEnd)
            return false;
        const int32_t count = *runs++;
        sum += count;
        if (copy)
            copied += count;
        copy = !copy;
    }
    return sum == width && copied * bytesPerPixel == GetPixelOffset(r + 1) - GetPixelOffset(r);
}

namespace {

// The sum of the counts in [runs, runsEnd) and of every second one (the
// copy counts), sixteen bytes at a time; bytes up to 15 past runsEnd are
// read (and not counted) while they lie before end.
struct RowSums {
    uint32_t all = 0;
    uint32_t copies = 0;
};

RowSums SumCounts(const uint8_t* runs, const uint8_t* runsEnd, const uint8_t* end)
{
    RowSums sums;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The copy counts are the odd bytes: every step starts an even number
    // of bytes into the row.
    const __m128i odd = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    __m128i all = zero;
    __m128i copies = zero;
    while (runs < runsEnd && end - runs >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(runs));
        const intptr_t left = runsEnd - runs;
        if (left < 16)
            v = _mm_and_si128(v, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(left)), lanes));
        all = _mm_add_epi64(all, _mm_sad_epu8(v, zero));
        copies = _mm_add_epi64(copies, _mm_sad_epu8(_mm_and_si128(v, odd), zero));
        runs += 16;
    }
    // Both totals at once: the two halves of each, side by side.
    const __m128i totals = _mm_add_epi64(_mm_unpacklo_epi64(all, copies), _mm_unpackhi_epi64(all, copies));
    sums.all = static_cast<uint32_t>(_mm_cvtsi128_si32(totals));
    sums.copies = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(totals, 8)));
    if (runs > runsEnd)
        runs = runsEnd;
#endif
    for (bool copy = false; runs < runsEnd; ++runs, copy = !copy) {
        sums.all += *runs;
        if (copy)
            sums.copies += *runs;
    }
    return sums;
}

// Whether the n 16-bit offsets at table rise (strictly, or never fall),
// eight at a time.
bool OffsetsRise(const uint8_t* table, int32_t n, bool strictly)
{
    int32_t i = 1;
#if defined(__SSE2__)
    // Unsigned order by the signed compare of values with their top bits
    // flipped.
    const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    __m128i bad = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i before = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 2 * (i - 1))), flip);
        const __m128i after = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 2 * i)), flip);
        // Wrong: before >= after (strictly) or before > after.
        const __m128i wrong = strictly ? _mm_xor_si128(_mm_cmpgt_epi16(after, before), _mm_set1_epi16(-1))
                                       : _mm_cmpgt_epi16(before, after);
        bad = _mm_or_si128(bad, wrong);
    }
    if (_mm_movemask_epi8(bad) != 0)
        return false;
#endif
    for (; i < n; ++i) {
        uint16_t before;
        uint16_t after;
        std::memcpy(&before, table + 2 * (i - 1), 2);
        std::memcpy(&after, table + 2 * i, 2);
        if (strictly ? after <= before : after < before)
            return false;
    }
    return true;
}

} // namespace

bool MMEncodedImage::IsValid() const
{
    if (!UUImageDescription::IsValid() || data == nullptr || format == UUImageFormat24Bit)
        return false;
    const int64_t h = Height();
    const int64_t tables = 2 * (2 * h + 1);
    if (tables > dataSize)
        return false;
    if (!OffsetsRise(data, static_cast<int32_t>(h), true) ||
        !OffsetsRise(data + 2 * h, static_cast<int32_t>(h + 1), false))
        return false;
    if (GetRunListOffset(0) < tables || GetRunListOffset(static_cast<int32_t>(h - 1)) >= GetPixelOffset(0))
        return false;
    if (GetPixelOffset(static_cast<int32_t>(h)) > dataSize)
        return false;
    const int32_t width = Width();
    const uint8_t* end = data + dataSize;
    for (int32_t r = 0; r < h; ++r) {
        // Counts of row r lie between its run-list offset and the next row's
        // (the last row's end at the first pixel byte).
        const uint8_t* runs = data + GetRunListOffset(r);
        const uint8_t* runsEnd = data + (r + 1 < h ? GetRunListOffset(r + 1) : GetPixelOffset(0));
        // A row whose counts fill its list exactly (the common form) is
        // checked by sums. Counts are never negative, so a list summing to
        // the width reaches it at its last count that is not 0, and the copy
        // counts up to there are all of them. Anything else (a list with
        // bytes past the width, or a damaged one) is counted one by one.
        const RowSums sums = SumCounts(runs, runsEnd, end);
        if (sums.all == static_cast<uint32_t>(width) &&
            static_cast<int64_t>(sums.copies) * bytesPerPixel == GetPixelOffset(r + 1) - GetPixelOffset(r))
            continue;
        if (!RowIsValid(r, runs, runsEnd))
            return false;
    }
    return true;
}

bool MMEncodedImage::GetPixel(int32_t x, int32_t y, const uint8_t** pixel) const
{
    if (data == nullptr || x < 0 || y < 0 || x >= Width() || y >= Height())
        return false;
    RunWalker walker(*this, y);
    while (walker.Next()) {
        if (x < walker.GetColumn() + walker.GetCount()) {
            if (!walker.IsCopy())
                return false;
            if (pixel != nullptr)
                *pixel = walker.GetPixels() + static_cast<intptr_t>(x - walker.GetColumn()) * bytesPerPixel;
            return true;
        }
    }
    return false;
}

void MMEncodedImage::ExpandRow(int32_t y, int32_t columnEnd, uint8_t* row, uint8_t* drawn) const
{
    const uint8_t clear = format == UUImageFormat32Bit ? 0xFF : 0x00;
    const intptr_t bpp = bytesPerPixel;
    int32_t written = 0;
    RunWalker walker(*this, y);
    while (written < columnEnd && walker.Next()) {
        const intptr_t bytes = static_cast<intptr_t>(walker.GetCount()) * bpp;
        uint8_t* target = row + static_cast<intptr_t>(walker.GetColumn()) * bpp;
        if (walker.IsCopy())
            std::memcpy(target, walker.GetPixels(), static_cast<std::size_t>(bytes));
        else
            std::memset(target, clear, static_cast<std::size_t>(bytes));
        std::memset(drawn + walker.GetColumn(), walker.IsCopy() ? 1 : 0, static_cast<std::size_t>(walker.GetCount()));
        written = walker.GetColumn() + walker.GetCount();
    }
    // Damaged runs leave the rest of the row clear rather than stale.
    if (written < columnEnd) {
        std::memset(row + written * bpp, clear, static_cast<std::size_t>((columnEnd - written) * bpp));
        std::memset(drawn + written, 0, static_cast<std::size_t>(columnEnd - written));
    }
}

bool MMEncodedImage::ForEachRow(const UUBlitRequest& request, UURowRoutine routine) const
{
    if (routine == nullptr || !UUImageDescription::IsValid() || data == nullptr || format == UUImageFormat24Bit)
        return false;
    if (2 * (2 * static_cast<int64_t>(Height()) + 1) > dataSize || !request.SourceFits(Width(), Height()))
        return false;
    const UUBitmap& target = request.destination;
    const int32_t rows = target.Height();
    const intptr_t bpp = bytesPerPixel;
    const intptr_t targetBpp = target.bytesPerPixel;
    const int32_t start = request.sourceX >> 16;
    int64_t accumulator = request.sourceY;
    const auto sourceRow = [&](int32_t y) {
        if (request.stepY == 0x10000)
            return (request.sourceY >> 16) + y;
        const int32_t row = static_cast<int32_t>(accumulator >> 16);
        accumulator += request.stepY;
        return row;
    };

    if (request.stepX == 0x10000) {
        PieceRequest piece(request);
        const int32_t end = start + request.rowWidth;
        for (int32_t y = 0; y < rows; ++y) {
            const int32_t row = sourceRow(y);
            uint8_t* destinationRow = target.pixels + static_cast<intptr_t>(y) * target.stride;
            RunWalker walker(*this, row);
            while (walker.Next() && walker.GetColumn() < end) {
                if (!walker.IsCopy())
                    continue;
                const int32_t lo = walker.GetColumn() > start ? walker.GetColumn() : start;
                const int32_t runEnd = walker.GetColumn() + walker.GetCount();
                const int32_t hi = runEnd < end ? runEnd : end;
                if (lo >= hi)
                    continue;
                piece.rowWidth = static_cast<int16_t>(hi - lo);
                routine(walker.GetPixels() + (lo - walker.GetColumn()) * bpp, destinationRow + (lo - start) * targetBpp,
                        piece);
            }
        }
        return true;
    }

    // Scaled or mirrored: each source row is expanded first, far enough to
    // cover every column the span reads; the routine then runs on each
    // stretch of destination pixels that come from drawn source pixels, so
    // skipped pixels keep the destination as they do unscaled.
    UUBoxBase span;
    if (!request.GetSourceSpan(span))
        return false;
    const int32_t columnEnd = span.right;
    const int32_t count = request.GetRowPixelCount();
    uint8_t stackRow[kScratchRowBytes];
    uint8_t stackDrawn[kScratchRowBytes];
    uint8_t* scratch = stackRow;
    uint8_t* drawn = stackDrawn;
    void* heapRow = nullptr;
    const int64_t rowBytes = static_cast<int64_t>(Width()) * bpp;
    if (rowBytes > kScratchRowBytes || Width() > kScratchRowBytes) {
        heapRow = ALNew(static_cast<std::size_t>(rowBytes + Width()), ALApplicationAllocator.load(), false);
        if (heapRow == nullptr)
            return false;
        scratch = static_cast<uint8_t*>(heapRow);
        drawn = scratch + rowBytes;
    }
    PieceRequest piece(request);
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t row = sourceRow(y);
        ExpandRow(row, columnEnd, scratch, drawn);
        uint8_t* destinationRow = target.pixels + static_cast<intptr_t>(y) * target.stride;
        int64_t position = request.sourceX;
        int32_t i = 0;
        while (i < count) {
            // Skip destination pixels whose source pixel is skipped.
            while (i < count && drawn[position >> 16] == 0) {
                ++i;
                position += request.stepX;
            }
            if (i == count)
                break;
            const int32_t first = i;
            const int64_t firstPosition = position;
            while (i < count && drawn[position >> 16] != 0) {
                ++i;
                position += request.stepX;
            }
            piece.sourceX = static_cast<int32_t>(firstPosition);
            piece.destination.box.left = 0;
            piece.destination.box.right = i - first;
            routine(scratch + (firstPosition >> 16) * bpp, destinationRow + first * targetBpp, piece);
        }
    }
    ALDelete(heapRow);
    return true;
}
