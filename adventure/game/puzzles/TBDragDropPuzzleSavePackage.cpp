#include "game/puzzles/TBDragDropPuzzleSavePackage.h"

bool TBReadDragDropPieces(UUReader& reader, UUVector<int32_t>& states, UUVector<UUPointBase>& slotPoints,
                          UUVector<UUPointBase>& trayPoints)
{
    if (!TBReadIntList(reader, states))
        return false;
    const int32_t n = states.GetCount();
    return TBReadPointRun(reader, slotPoints, n) && TBReadPointRun(reader, trayPoints, n);
}

bool TBWriteDragDropPieces(UUWriter& writer, const UUVector<int32_t>& states, const UUVector<UUPointBase>& slotPoints,
                           const UUVector<UUPointBase>& trayPoints)
{
    const int32_t n = states.GetCount();
    // A file that could not be read back is never written.
    if (slotPoints.GetCount() != n || trayPoints.GetCount() != n)
        return false;
    return TBWriteIntList(writer, states) && TBWritePointRun(writer, slotPoints) && TBWritePointRun(writer, trayPoints);
}

void TBDragDropPuzzleSavePackage::Reset()
{
    states_.Clear();
    slotPoints_.Clear();
    trayPoints_.Clear();
}

void TBHorseBrassPuzzleSavePackage::Reset()
{
    states_.Clear();
    slotPoints_.Clear();
    trayPoints_.Clear();
}
