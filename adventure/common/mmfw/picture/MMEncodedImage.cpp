#include "mmfw/picture/MMEncodedImage.h"

#include <cstring>

#include "foundation/uu/UUBlit.h"

namespace {

// A copy of a request whose row width is set per piece of a copy run.
class PieceRequest : public UUBlitRequest {
public:
    explicit PieceRequest(const UUBlitRequest& request) { static_cast<UUBlitRequest&>(*this) = request; }
    bool Execute() override { return false; }
};

inline uint16_t LoadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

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

uint16_t MMEncodedImage::GetRunListOffset(int32_t row) const
{
    return LoadU16(data + 2 * static_cast<intptr_t>(row));
}

uint16_t MMEncodedImage::GetPixelOffset(int32_t row) const
{
    return LoadU16(data + 2 * (static_cast<intptr_t>(Height()) + row));
}

bool MMEncodedImage::IsValid() const
{
    if (!UUImageDescription::IsValid() || data == nullptr || format == UUImageFormat24Bit)
        return false;
    const int64_t h = Height();
    const int64_t tables = 2 * (2 * h + 1);
    if (tables > dataSize)
        return false;
    for (int32_t r = 1; r < h; ++r)
        if (GetRunListOffset(r) <= GetRunListOffset(r - 1))
            return false;
    if (GetRunListOffset(0) < tables || GetRunListOffset(static_cast<int32_t>(h - 1)) >= GetPixelOffset(0))
        return false;
    for (int32_t r = 1; r <= h; ++r)
        if (GetPixelOffset(r) < GetPixelOffset(r - 1))
            return false;
    if (GetPixelOffset(static_cast<int32_t>(h)) > dataSize)
        return false;
    const int32_t width = Width();
    for (int32_t r = 0; r < h; ++r) {
        // Counts of row r lie between its run-list offset and the next row's
        // (the last row's end at the first pixel byte).
        const uint8_t* runs = data + GetRunListOffset(r);
        const uint8_t* runsEnd = data + (r + 1 < h ? GetRunListOffset(r + 1) : GetPixelOffset(0));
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
        if (sum != width)
            return false;
        if (copied * bytesPerPixel != GetPixelOffset(r + 1) - GetPixelOffset(r))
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
