#include "game/puzzles/TBTilePuzzleSavePackage.h"

bool TBTilePuzzleSavePackage::Read(UUReader& reader)
{
    if (!reader.ReadBool(started))
        return false;
    if (!started)
        return true;
    int32_t n = 0;
    return UUReadPoints(reader, &emptyCell, 1) && TBReadCount(reader, 4, n) && TBReadPointRun(reader, points, n);
}

bool TBTilePuzzleSavePackage::Write(UUWriter& writer) const
{
    if (!writer.WriteBool(started))
        return false;
    if (!started)
        return true;
    return UUWritePoints(writer, &emptyCell, 1) && writer.WriteLong(points.GetCount()) &&
           TBWritePointRun(writer, points);
}
