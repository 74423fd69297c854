/*
 * Stores the board behind a started flag; when the flag is false, reading leaves the cell and
 * points as they were.
 */
#include "game/puzzles/TBTilePuzzleSavePackage.h"

bool TBTilePuzzleSavePackage::Read(UUReader& reader)
{
    if (!reader.ReadBool(started_))
        return false;
    if (!started_)
        return true;
    int32_t n = 0;
    // Two points take 16 bytes after the flag: 4 for the empty cell, 4 for the count and 8 for the
    // points.
    return UUReadPoints(reader, &emptyCell_, 1) && TBReadCount(reader, 4, n) && TBReadPointRun(reader, points_, n);
}

bool TBTilePuzzleSavePackage::Write(UUWriter& writer) const
{
    if (!writer.WriteBool(started_))
        return false;
    if (!started_)
        return true;
    return UUWritePoints(writer, &emptyCell_, 1) && writer.WriteLong(points_.GetCount()) &&
           TBWritePointRun(writer, points_);
}
