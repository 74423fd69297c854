#include "game/puzzles/TBConcentrationSavePackage.h"

void TBConcentrationSavePackage::SetPairCount(int32_t pairs)
{
    if (pairs < 0)
        pairs = 0;
    const int32_t old = pairKeys.GetCount();
    matched.Resize(pairs);
    pairKeys.Resize(pairs);
    for (int32_t k = old; k < pairs; ++k)
        pairKeys[k] = kNoPairKey;
    faceUp.Resize(2 * pairs);
    positions.Resize(2 * pairs);
}

bool TBConcentrationSavePackage::Read(UUReader& reader)
{
    if (!reader.ReadBool(started))
        return false;
    if (!started)
        return true;
    // Per pair a flag and a key, per card a flag and a point.
    int32_t cards = 0;
    if (!TBReadCount(reader, 5, cards))
        return false;
    const int32_t pairs = cards / 2;
    if (!TBCheckRun(reader, pairs + cards, 5))
        return false;
    const int32_t oldPairs = pairKeys.GetCount();
    pairKeys.Resize(pairs);
    for (int32_t k = oldPairs; k < pairs; ++k)
        pairKeys[k] = kNoPairKey;
    return TBReadBoolRun(reader, matched, pairs) && reader.ReadLongs(pairKeys.Begin(), pairs) &&
           TBReadBoolRun(reader, faceUp, cards) && TBReadPointRun(reader, positions, cards);
}

bool TBConcentrationSavePackage::Write(UUWriter& writer) const
{
    if (!writer.WriteBool(started))
        return false;
    if (!started)
        return true;
    const int32_t cards = faceUp.GetCount();
    const int32_t pairs = cards / 2;
    // A file that could not be read back is never written.
    if (positions.GetCount() != cards || matched.GetCount() != pairs || pairKeys.GetCount() != pairs)
        return false;
    return writer.WriteLong(cards) && TBWriteBoolRun(writer, matched) &&
           writer.WriteLongs(pairKeys.Begin(), pairs) && TBWriteBoolRun(writer, faceUp) &&
           TBWritePointRun(writer, positions);
}
