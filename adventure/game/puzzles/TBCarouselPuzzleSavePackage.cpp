#include "game/puzzles/TBCarouselPuzzleSavePackage.h"

bool TBCarouselPuzzleSavePackage::Read(UUReader& reader)
{
    if (!TBReadIntList(reader, ids) || !TBReadIntList(reader, states))
        return false;
    const int32_t n = states.GetCount();
    return ids.GetCount() == n && TBReadPointRun(reader, slotPositions, n) &&
           TBReadPointRun(reader, trayPositions, n);
}

bool TBCarouselPuzzleSavePackage::Write(UUWriter& writer) const
{
    const int32_t n = states.GetCount();
    // A file that could not be read back is never written.
    if (ids.GetCount() != n || slotPositions.GetCount() != n || trayPositions.GetCount() != n)
        return false;
    return TBWriteIntList(writer, ids) && TBWriteIntList(writer, states) && TBWritePointRun(writer, slotPositions) &&
           TBWritePointRun(writer, trayPositions);
}

void TBCarouselPuzzleSavePackage::Reset()
{
    ids.Clear();
    states.Clear();
    slotPositions.Clear();
    trayPositions.Clear();
}
