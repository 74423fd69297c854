/*
 * Stores four parallel lists, of which only the first two carry a count; the number of states
 * gives the length of both point runs.
 */
#include "game/puzzles/TBCarouselPuzzleSavePackage.h"

bool TBCarouselPuzzleSavePackage::Read(UUReader& reader)
{
    if (!TBReadIntList(reader, ids_) || !TBReadIntList(reader, states_))
        return false;
    const int32_t n = states_.GetCount();
    // The counts are compared before the points are read, since with 3 ids and 4 states the
    // entries could not be paired. A failure here leaves the lists partly filled until Reset.
    return ids_.GetCount() == n && TBReadPointRun(reader, slotPositions_, n) &&
           TBReadPointRun(reader, trayPositions_, n);
}

bool TBCarouselPuzzleSavePackage::Write(UUWriter& writer) const
{
    const int32_t n = states_.GetCount();
    // A file that could not be read back is never written.
    if (ids_.GetCount() != n || slotPositions_.GetCount() != n || trayPositions_.GetCount() != n)
        return false;
    return TBWriteIntList(writer, ids_) && TBWriteIntList(writer, states_) && TBWritePointRun(writer, slotPositions_) &&
           TBWritePointRun(writer, trayPositions_);
}

void TBCarouselPuzzleSavePackage::Reset()
{
    ids_.Clear();
    states_.Clear();
    slotPositions_.Clear();
    trayPositions_.Clear();
}
