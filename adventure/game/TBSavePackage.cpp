/*
 * Reads and writes the list and run forms that the packages build their layouts from. Lists carry
 * their own count and go through TBReadCount; runs get their length from the caller and go through
 * TBCheckRun. Either way the length is checked before a vector is resized, and the values are then
 * read straight into the vector's storage.
 */
#include "game/TBSavePackage.h"

bool TBCheckRun(UUReader& reader, int32_t count, int32_t bytesEach)
{
    if (reader.GetError() != 0)
        return false;
    // The product is taken in 64 bits: 600,000,000 elements of 4 bytes make 2,400,000,000, which a
    // 32-bit int cannot hold.
    return reader.CheckRemaining(static_cast<int64_t>(count) * bytesEach);
}

bool TBReadCount(UUReader& reader, int32_t bytesEach, int32_t& count)
{
    uint32_t stored = 0;
    if (!reader.ReadLong(stored))
        return false;
    // A count beyond 2^31 - 1 cannot be followed by its values either.
    const int64_t wanted = static_cast<int64_t>(stored) * (bytesEach > 0 ? bytesEach : 1);
    // With 4-byte elements, a stored count of 10 wants 40 bytes, so 39 left fail the read and
    // count stays unset.
    if (stored > static_cast<uint32_t>(INT32_MAX) || !reader.CheckRemaining(wanted)) {
        // An error that the reader already holds is kept; the short-read error is set only when
        // there is none.
        if (reader.GetError() == 0)
            reader.SetError(UUStreamErrorShortRead);
        return false;
    }
    count = static_cast<int32_t>(stored);
    return true;
}

bool TBReadIntList(UUReader& reader, UUVector<int32_t>& values)
{
    int32_t n = 0;
    if (!TBReadCount(reader, 4, n))
        return false;
    values.Resize(n);
    return reader.ReadLongs(values.Begin(), n);
}

bool TBWriteIntList(UUWriter& writer, const UUVector<int32_t>& values)
{
    return writer.WriteLong(values.GetCount()) && writer.WriteLongs(values.Begin(), values.GetCount());
}

bool TBReadShortList(UUReader& reader, UUVector<int16_t>& values)
{
    int32_t n = 0;
    if (!TBReadCount(reader, 2, n))
        return false;
    values.Resize(n);
    return reader.ReadShorts(values.Begin(), n);
}

bool TBWriteShortList(UUWriter& writer, const UUVector<int16_t>& values)
{
    return writer.WriteLong(values.GetCount()) && writer.WriteShorts(values.Begin(), values.GetCount());
}

bool TBReadBoolRun(UUReader& reader, UUVector<bool>& values, int32_t n)
{
    if (!TBCheckRun(reader, n, 1))
        return false;
    values.Resize(n);
    return reader.ReadBools(values.Begin(), n);
}

bool TBWriteBoolRun(UUWriter& writer, const UUVector<bool>& values)
{
    return writer.WriteBools(values.Begin(), values.GetCount());
}

bool TBReadPointRun(UUReader& reader, UUVector<UUPointBase>& points, int32_t n)
{
    if (!TBCheckRun(reader, n, 4))
        return false;
    points.Resize(n);
    return UUReadPoints(reader, points.Begin(), n);
}

bool TBWritePointRun(UUWriter& writer, const UUVector<UUPointBase>& points)
{
    return UUWritePoints(writer, points.Begin(), points.GetCount());
}
