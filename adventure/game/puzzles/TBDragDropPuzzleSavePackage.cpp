/*
 * Stores three parallel lists with a single count, that of the states, which also sets the length
 * of both point runs.
 */
#include "game/puzzles/TBDragDropPuzzleSavePackage.h"

bool TBPieceListSavePackage::Read(UUReader& reader)
{
    if (!TBReadIntList(reader, states_))
        return false;
    const int32_t n = states_.GetCount();
    return TBReadPointRun(reader, slotPoints_, n) && TBReadPointRun(reader, trayPoints_, n);
}

bool TBPieceListSavePackage::Write(UUWriter& writer) const
{
    // The point runs are written without a count, so a list of another length would shift
    // everything read after it.
    const int32_t n = states_.GetCount();
    // A file that could not be read back is never written.
    if (slotPoints_.GetCount() != n || trayPoints_.GetCount() != n)
        return false;
    return TBWriteIntList(writer, states_) && TBWritePointRun(writer, slotPoints_) &&
           TBWritePointRun(writer, trayPoints_);
}

void TBPieceListSavePackage::Reset()
{
    states_.Clear();
    slotPoints_.Clear();
    trayPoints_.Clear();
}
