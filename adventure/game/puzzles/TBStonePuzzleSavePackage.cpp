#include "game/puzzles/TBStonePuzzleSavePackage.h"

// Stones count from 0, so 0, 1, 2 passes and 0, 2 fails; an empty list passes too.
bool TBStonePuzzleSavePackage::IsCorrectBeginning() const
{
    int32_t k = 0;
    for (uint8_t stone : stones_)
        if (stone != k++)
            return false;
    return true;
}

bool TBStonePuzzleSavePackage::IsSolved() const
{
    return stones_.GetCount() == requiredLength_ && IsCorrectBeginning();
}
