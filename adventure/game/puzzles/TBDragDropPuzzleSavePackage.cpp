#include "game/puzzles/TBDragDropPuzzleSavePackage.h"

bool TBDragDropPieceLists::Read(UUReader& reader)
{
    if (!TBReadIntList(reader, states))
        return false;
    const int32_t n = states.GetCount();
    return TBReadPointRun(reader, slotPoints, n) && TBReadPointRun(reader, trayPoints, n);
}

bool TBDragDropPieceLists::Write(UUWriter& writer) const
{
    const int32_t n = states.GetCount();
    // A file that could not be read back is never written.
    if (slotPoints.GetCount() != n || trayPoints.GetCount() != n)
        return false;
    return TBWriteIntList(writer, states) && TBWritePointRun(writer, slotPoints) &&
           TBWritePointRun(writer, trayPoints);
}

void TBDragDropPieceLists::Reset()
{
    states.Clear();
    slotPoints.Clear();
    trayPoints.Clear();
}
