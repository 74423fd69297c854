/*
 * Sizes, reads and writes the lists of a card game in which each pair owns two cards. The started
 * flag leads the stored form, and nothing follows it when it is false.
 */
#include "game/puzzles/TBConcentrationSavePackage.h"

void TBConcentrationSavePackage::SetPairCount(int32_t pairs)
{
    if (pairs < 0)
        pairs = 0;
    // The old count is taken before resizing so that existing keys survive: growing from 2 to 4
    // pairs sets only keys 2 and 3, and the card lists grow to 8.
    const int32_t old = pairKeys_.GetCount();
    matched_.Resize(pairs);
    pairKeys_.Resize(pairs);
    for (int32_t k = old; k < pairs; ++k)
        pairKeys_[k] = kNoPairKey;
    faceUp_.Resize(2 * pairs);
    positions_.Resize(2 * pairs);
}

bool TBConcentrationSavePackage::Read(UUReader& reader)
{
    if (!reader.ReadBool(started_))
        return false;
    if (!started_)
        return true;
    // Per pair a flag and a key, per card a flag and a point.
    int32_t cards = 0;
    if (!TBReadCount(reader, 5, cards))
        return false;
    const int32_t pairs = cards / 2;
    // Pairs and cards both take 5 bytes an entry, so one check covers all four runs: 12 cards and
    // 6 pairs need 18 * 5 = 90 bytes.
    if (!TBCheckRun(reader, pairs + cards, 5))
        return false;
    const int32_t oldPairs = pairKeys_.GetCount();
    pairKeys_.Resize(pairs);
    for (int32_t k = oldPairs; k < pairs; ++k)
        pairKeys_[k] = kNoPairKey;
    // ReadLongs fills storage that must already have its size, hence the resize above; the other
    // runs size their own lists.
    return TBReadBoolRun(reader, matched_, pairs) && reader.ReadLongs(pairKeys_.Begin(), pairs) &&
           TBReadBoolRun(reader, faceUp_, cards) && TBReadPointRun(reader, positions_, cards);
}

bool TBConcentrationSavePackage::Write(UUWriter& writer) const
{
    if (!writer.WriteBool(started_))
        return false;
    if (!started_)
        return true;
    const int32_t cards = faceUp_.GetCount();
    const int32_t pairs = cards / 2;
    // A file that could not be read back is never written.
    if (positions_.GetCount() != cards || matched_.GetCount() != pairs || pairKeys_.GetCount() != pairs)
        return false;
    return writer.WriteLong(cards) && TBWriteBoolRun(writer, matched_) && writer.WriteLongs(pairKeys_.Begin(), pairs) &&
           TBWriteBoolRun(writer, faceUp_) && TBWritePointRun(writer, positions_);
}
