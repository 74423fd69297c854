/*
 * Builds the typed operations on the raw Read, Write and Seek of the concrete streams. Reads swap
 * units when the stream's byte order differs from the machine's, while writes are little-endian on
 * either kind of machine. The typed operations give up if an error is already set, and points,
 * boxes and palettes go through the 32-bit unit calls, which do the swapping for them.
 */
#include "foundation/uu/UUStream.h"

#include <cstring>

#include "foundation/al/ALByteOrder.h"
#include "foundation/uu/UUByteOrder.h"

namespace {
// Chunk sizes of the scratch areas of the typed operations.
constexpr int32_t kBoolChunk = 100;
constexpr int32_t kWordChunk = 100;
constexpr int32_t kSwapChunk = 256;
} // namespace

bool UUReader::CheckRemaining(int64_t bytes)
{
    if (GetError() != 0)
        return false;
    // A negative result means the remaining size is unknown, and the check then passes unless
    // GetRemaining left an error.
    const int64_t remaining = bytes >= 0 ? GetRemaining() : 0;
    if (bytes < 0 || (remaining >= 0 && remaining < bytes)) {
        // An error set by GetRemaining itself is kept rather than replaced by a short read.
        if (GetError() == 0)
            SetError(UUStreamErrorShortRead);
        return false;
    }
    return GetError() == 0;
}

bool UUReader::ReadByteOrderMark()
{
    if (GetError() != 0)
        return false;
    uint8_t mark[2];
    if (!Read(mark, 2))
        return false;
    // Put together low byte first on any machine, so the comparison does not depend on the
    // machine's own order.
    const uint16_t value = static_cast<uint16_t>(mark[0] | mark[1] << 8);
    if (value == kUUByteOrderMarkLittle) {
        if (GetByteOrder() != UUByteOrderLittleEndian)
            SetByteOrder(UUByteOrderLittleEndian);
    } else if (value == kUUByteOrderMarkBig) {
        if (GetByteOrder() != UUByteOrderBigEndian)
            SetByteOrder(UUByteOrderBigEndian);
    } else {
        SetError(UUStreamErrorBadByteOrderMark);
    }
    return GetError() == 0;
}

namespace {
// Reads n units of width bytes, swapped when the stream's byte order is not
// the machine's.
bool ReadUnits(UUReader& reader, void* values, int32_t n, int32_t width)
{
    if (reader.GetError() != 0)
        return false;
    // Bounds n so that n * width fits in 32 bits; for 4-byte units the most is 536870911.
    if (n < 0 || n > INT32_MAX / width) {
        reader.SetError(UUStreamErrorBadParameter);
        return false;
    }
    if (!reader.Read(values, n * width))
        return false;
    // The swap is done in place and only after a complete read, so a failed read can leave
    // unswapped data in values.
    if (reader.GetByteOrder() != kUUMachineByteOrder) {
        if (width == 2)
            UUSwapShorts(values, n);
        else
            UUSwapLongs(values, n);
    }
    return reader.GetError() == 0;
}
} // namespace

bool UUReader::ReadShorts(void* values, int32_t n)
{
    return ReadUnits(*this, values, n, 2);
}

bool UUReader::ReadLongs(void* values, int32_t n)
{
    return ReadUnits(*this, values, n, 4);
}

bool UUReader::ReadBools(bool* values, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0) {
        SetError(UUStreamErrorBadParameter);
        return false;
    }
    // Bytes pass through a scratch area because a bool may hold only 0 or 1, while any nonzero
    // byte counts as true. 250 values are read as 100, 100 and 50.
    uint8_t scratch[kBoolChunk];
    for (int32_t done = 0; done < n;) {
        const int32_t chunk = n - done < kBoolChunk ? n - done : kBoolChunk;
        if (!Read(scratch, chunk))
            return false;
        for (int32_t i = 0; i < chunk; ++i)
            values[done + i] = scratch[i] != 0;
        done += chunk;
    }
    return GetError() == 0;
}

bool UUSeeker::Tell(int64_t* position)
{
    // Moving by 0 from the current place reports the position without changing it. The pointer
    // must not be null, as a failure writes -1 through it.
    if (!Seek(0, UUSeekCurrent, position)) {
        *position = -1;
        return false;
    }
    return true;
}

bool UUSeeker::GetSize(int64_t* size)
{
    int64_t position = -1;
    // The size is the position reached at the end, after which the old position is restored. If
    // that last seek fails, the size is reported as -1 although it was found.
    if (!Tell(&position) || !Seek(0, UUSeekEnd, size) || !Seek(position, UUSeekStart)) {
        *size = -1;
        return false;
    }
    return true;
}

bool UUWriter::WriteByteOrderMark()
{
    // Both bytes are equal, so the mark reads the same in either byte order.
    const uint8_t mark[2] = {0x49, 0x49};
    if (GetError() != 0)
        return false;
    return Write(mark, 2) && GetError() == 0;
}

namespace {
// Writes n units of width bytes little-endian, swapping through a scratch
// area on a big-endian machine.
bool WriteUnits(UUWriter& writer, const void* values, int32_t n, int32_t width)
{
    if (writer.GetError() != 0)
        return false;
    if (n < 0 || n > INT32_MAX / width) {
        writer.SetError(UUStreamErrorBadParameter);
        return false;
    }
    if constexpr (kUUMachineIsLittleEndian) {
        return writer.Write(values, n * width) && writer.GetError() == 0;
    } else {
        // The caller's values are const, so they are swapped into a scratch area, at most 256
        // units at a time. The swap calls take a length in bytes, hence chunk times the width.
        uint8_t scratch[kSwapChunk * 4];
        const auto* p = static_cast<const uint8_t*>(values);
        for (int32_t done = 0; done < n;) {
            const int32_t chunk = n - done < kSwapChunk ? n - done : kSwapChunk;
            if (width == 2)
                ALSwapShortsCopy(scratch, p + done * 2, chunk * 2);
            else
                ALSwapLongsCopy(scratch, p + done * 4, chunk * 4);
            if (!writer.Write(scratch, chunk * width))
                return false;
            done += chunk;
        }
        return writer.GetError() == 0;
    }
}
} // namespace

bool UUWriter::WriteShorts(const void* values, int32_t n)
{
    return WriteUnits(*this, values, n, 2);
}

bool UUWriter::WriteLongs(const void* values, int32_t n)
{
    return WriteUnits(*this, values, n, 4);
}

bool UUWriter::WriteBools(const bool* values, int32_t n)
{
    if (GetError() != 0)
        return false;
    if (n < 0) {
        SetError(UUStreamErrorBadParameter);
        return false;
    }
    uint8_t scratch[kBoolChunk];
    for (int32_t done = 0; done < n;) {
        const int32_t chunk = n - done < kBoolChunk ? n - done : kBoolChunk;
        for (int32_t i = 0; i < chunk; ++i)
            scratch[i] = values[done + i] ? 1 : 0;
        if (!Write(scratch, chunk))
            return false;
        done += chunk;
    }
    return GetError() == 0;
}

bool UURandomAccessReader::Skip(int32_t n)
{
    if (GetError() != 0)
        return false;
    // A negative n moves back; limits are left to Seek.
    return Seek(n, UUSeekCurrent);
}

const uint8_t* UURandomAccessReader::GetBytesInMemory(int64_t, int32_t)
{
    // By default no bytes can be reached directly; UUMemoryStream overrides this with a pointer
    // into its buffer.
    return nullptr;
}

int64_t UURandomAccessReader::GetRemaining()
{
    if (GetError() != 0)
        return -1;
    int64_t position = -1;
    int64_t size = -1;
    // GetSize moves to the end and back, so this costs several seeks but leaves the position
    // unchanged when it succeeds.
    if (!Tell(&position) || !GetSize(&size))
        return -1;
    // A position past the end counts as nothing left, because a negative result would be taken as
    // unknown.
    return size > position ? size - position : 0;
}

bool UUStandardRandomAccessStream::Fail(int32_t error)
{
    // The first error wins, so later failures do not hide the cause. The constant false lets
    // callers fail and return in one statement.
    if (error_ == 0)
        error_ = error;
    return false;
}

bool UUReadPoints(UUReader& reader, UUPointBase* points, int32_t n)
{
    if (reader.GetError() != 0)
        return false;
    if (n < 0) {
        reader.SetError(UUStreamErrorBadParameter);
        return false;
    }
    uint32_t words[kWordChunk];
    for (int32_t done = 0; done < n;) {
        const int32_t chunk = n - done < kWordChunk ? n - done : kWordChunk;
        // Each point is one packed 32-bit word. ReadLongs has already put it in machine order,
        // which UUUnpackPoint relies on.
        if (!reader.ReadLongs(words, chunk))
            return false;
        for (int32_t i = 0; i < chunk; ++i)
            points[done + i] = UUUnpackPoint(words[i]);
        done += chunk;
    }
    return reader.GetError() == 0;
}

bool UUReadBoxes(UUReader& reader, UUBoxBase* boxes, int32_t n)
{
    if (reader.GetError() != 0)
        return false;
    if (n < 0) {
        reader.SetError(UUStreamErrorBadParameter);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        // A box is stored as two points, left-top and then right-bottom. Boxes read before a
        // failure stay filled in.
        UUPointBase corners[2];
        if (!UUReadPoints(reader, corners, 2))
            return false;
        boxes[i] = UUBoxBase(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    return reader.GetError() == 0;
}

bool UUWritePoints(UUWriter& writer, const UUPointBase* points, int32_t n)
{
    if (writer.GetError() != 0)
        return false;
    if (n < 0) {
        writer.SetError(UUStreamErrorBadParameter);
        return false;
    }
    uint32_t words[kWordChunk];
    for (int32_t done = 0; done < n;) {
        const int32_t chunk = n - done < kWordChunk ? n - done : kWordChunk;
        // Packing happens in machine order; WriteLongs then takes care of the stored byte order.
        for (int32_t i = 0; i < chunk; ++i)
            words[i] = UUPackPoint(points[done + i]);
        if (!writer.WriteLongs(words, chunk))
            return false;
        done += chunk;
    }
    return writer.GetError() == 0;
}

bool UUWriteBoxes(UUWriter& writer, const UUBoxBase* boxes, int32_t n)
{
    if (writer.GetError() != 0)
        return false;
    if (n < 0) {
        writer.SetError(UUStreamErrorBadParameter);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        // The corner order must match the one UUReadBoxes expects.
        const UUPointBase corners[2] = {{boxes[i].left, boxes[i].top}, {boxes[i].right, boxes[i].bottom}};
        if (!UUWritePoints(writer, corners, 2))
            return false;
    }
    return writer.GetError() == 0;
}

bool UUReadPalette(UUReader& reader, uint32_t* palette)
{
    if (!reader.ReadLongs(palette, 256)) {
        // A failed read may have filled some entries, so all 256 are cleared and no partial
        // palette remains.
        std::memset(palette, 0, 256 * sizeof(uint32_t));
        return false;
    }
    return true;
}

bool UUWritePalette(UUWriter& writer, const uint32_t* palette)
{
    return writer.WriteLongs(palette, 256);
}
