/*
 * Loads the per-sound tables that follow the named-subfile section of a sound file and answers
 * queries about each sound from them. ReadHeader reads the format and compression bytes first,
 * because they decide which entries of the two size tables matter. Each size table then picks a
 * dense or a sparse form, and the getters check the same bytes before looking a size up. Reset
 * empties the tables along with the base class's state.
 */
#include "mmfw/sound/MMSoundResourceFile.h"

#include "foundation/uu/UUStream.h"
#include "mmfw/sound/MMSoundFormat.h"

void MMSoundSizeTable::Clear()
{
    held_ = false;
    sparse_ = false;
    dense_.Clear();
    entries_.Clear();
}

void MMSoundSizeTable::Build(const uint32_t* values, const bool* concerned, int32_t n)
{
    Clear();
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        k += concerned[i] ? 1 : 0;
    if (k == 0)
        return;
    held_ = true;
    // A sparse entry is worth 1.5 dense values.
    sparse_ = 6 * k < 4 * n;
    // The sparse form needs k below two thirds of n: of 9 sounds, 5 concerned give 30 < 36 and go
    // sparse, while 6 give 36 and stay dense. Walking i upwards leaves the entries sorted, as the
    // search in Get requires.
    if (sparse_) {
        for (int32_t i = 0; i < n; ++i)
            if (concerned[i])
                entries_.PushBack(Entry{i, values[i]});
    } else {
        dense_.Insert(0, n, 0u);
        // Values of sounds not concerned are copied too, so a caller must test the sound's own
        // bytes before trusting what Get returns.
        for (int32_t i = 0; i < n; ++i)
            dense_[i] = values[i];
    }
}

uint32_t MMSoundSizeTable::Get(int32_t index) const
{
    if (!held_ || index < 0)
        return 0;
    if (!sparse_)
        return index < dense_.GetCount() ? dense_[index] : 0;
    // Finds the first entry whose index is not below the one wanted; low may end one past the last
    // entry, hence the bounds test before the comparison.
    int32_t low = 0;
    int32_t high = entries_.GetCount();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (entries_[middle].index < index)
            low = middle + 1;
        else
            high = middle;
    }
    return low < entries_.GetCount() && entries_[low].index == index ? entries_[low].value : 0;
}

MMSoundResourceFile::MMSoundResourceFile() : MMResourceFileWithNamedSubfiles(kMMSoundErrorBase) {}

bool MMSoundResourceFile::Reset(bool deleteFile, bool markBad)
{
    formats_.Clear();
    compressions_.Clear();
    attachedSizes_.Clear();
    unpackedSizes_.Clear();
    return MMResourceFileWithNamedSubfiles::Reset(deleteFile, markBad);
}

bool MMSoundResourceFile::ReadHeader()
{
    if (!MMResourceFileWithNamedSubfiles::ReadHeader())
        return false;
    UURandomAccessStream& s = Stream();
    const int32_t n = GetSubfileCount();
    if (!ReadSectionVersion(kMMSoundFileVersion))
        return false;
    // Each sound takes 1 + 1 + 4 + 4 = 10 bytes. Checking first keeps a damaged count from sizing
    // the vectors below.
    if (!s.CheckRemaining(10 * static_cast<int64_t>(n)))
        return ReportError(kMMErrorBadRead);
    formats_.Clear();
    compressions_.Clear();
    formats_.Insert(0, n, 0);
    compressions_.Insert(0, n, 0);
    UUVector<uint32_t> values;
    values.Insert(0, n, 0u);
    UUVector<bool> concerned;
    concerned.Insert(0, n, false);
    if (n > 0) {
        s.Read(formats_.Begin(), n);
        s.Read(compressions_.Begin(), n);
    }
    // Both size tables are n entries on disk whatever is kept of them.
    for (int32_t table = 0; table < 2; ++table) {
        if (n > 0)
            s.ReadLongs(values.Begin(), n);
        // Tested before Build so that a failed read does not become a size table.
        if (!CheckStream(kMMErrorBadRead))
            return false;
        for (int32_t i = 0; i < n; ++i)
            concerned[i] = table == 0 ? (formats_[i] & 0xC0) != 0 : (compressions_[i] & 0x03) != kMMSoundPCM;
        MMSoundSizeTable& sizes = table == 0 ? attachedSizes_ : unpackedSizes_;
        sizes.Build(values.Begin(), concerned.Begin(), n);
    }
    return CheckStream(kMMErrorBadRead);
}

uint8_t MMSoundResourceFile::GetFormatByte(int32_t index) const
{
    return index >= 0 && index < formats_.GetCount() ? formats_[index] : 0;
}

uint8_t MMSoundResourceFile::GetCompressionByte(int32_t index) const
{
    return index >= 0 && index < compressions_.GetCount() ? compressions_[index] : 0;
}

uint32_t MMSoundResourceFile::GetFormat(int32_t index) const
{
    const uint8_t byte = GetFormatByte(index);
    const int32_t code = byte & 0x03;
    // Byte 0x0D, for example, has rate code 1 and both flag bits set: multiple 2, 16-bit, stereo.
    uint32_t format = code == 0 ? 1u : code == 1 ? 2u : 4u;
    if ((byte & 0x04) != 0)
        format |= kMMSound16Bit;
    if ((byte & 0x08) != 0)
        format |= kMMSoundStereo;
    return format;
}

int32_t MMSoundResourceFile::GetCompressionRatio(int32_t index) const
{
    // The mask drops bit 7, which is not part of the ratio. Byte 0x12 holds kind 2 and ratio 4.
    const int32_t ratio = (GetCompressionByte(index) >> 2) & 0x1F;
    return ratio != 0 ? ratio : 1;
}

uint32_t MMSoundResourceFile::GetAttachedSize(int32_t index) const
{
    return HasAttachedData(index) ? attachedSizes_.Get(index) : 0;
}

uint32_t MMSoundResourceFile::GetUnpackedSize(int32_t index) const
{
    if (GetCompression(index) != kMMSoundPCM)
        return unpackedSizes_.Get(index);
    const uint32_t subfile = GetSubfileSize(index);
    const uint32_t attached = GetAttachedSize(index);
    // The sizes are unsigned, so an attached size larger than the subfile would wrap to a huge
    // value without this test.
    return subfile >= attached ? subfile - attached : 0;
}
