/*
 * Keeps the per-picture tables of a picture file and moves them between memory and the file's
 * header. AllocateTables sizes the tables to the subfile count, ReadHeader fills them in place,
 * and WriteHeader puts them out in the same order. The accessors check each index against its
 * table, so they can be called with any index, also after Reset has emptied the tables. Shared
 * palettes lie end to end in one vector, with their count kept beside it.
 */
#include "mmfw/picture/MMPictureResourceFile.h"

#include <cstring>

#include "foundation/uu/UUStream.h"

uint8_t MMPictureResourceInfo::GetFlags(int32_t index) const
{
    return InRange(index) ? flags_[index] : 0;
}

uint8_t MMPictureResourceInfo::GetRawPaletteKind(int32_t index) const
{
    return index >= 0 && index < paletteKinds_.GetCount() ? paletteKinds_[index] : 0;
}

uint8_t MMPictureResourceInfo::GetToolByte(int32_t index) const
{
    return index >= 0 && index < toolBytes_.GetCount() ? toolBytes_[index] : 0;
}

MMTransparencyMode MMPictureResourceInfo::GetTransparencyMode(int32_t index) const
{
    // Flags 0x08 give mode 2 and flags 0x0C give 3, which has no enumerator and so is turned into
    // blending before the cast.
    const int32_t mode = (GetFlags(index) & kMMPictureTransparencyMask) >> kMMPictureTransparencyShift;
    return mode == 3 ? MMTransparencyMode::kBlend : static_cast<MMTransparencyMode>(mode);
}

int32_t MMPictureResourceInfo::GetPaletteKind(int32_t index) const
{
    const uint8_t kind = GetRawPaletteKind(index);
    return kind >= 2 ? static_cast<int32_t>(kMMPictureSharedPalette) : static_cast<int32_t>(kind);
}

int32_t MMPictureResourceInfo::GetSharedPaletteIndex(int32_t index) const
{
    const uint8_t kind = GetRawPaletteKind(index);
    // A stored kind of 5 names shared palette 3. Kinds 0 and 1 give -1, which GetSharedPalette
    // answers with null, so GetSharedPaletteOf needs no test of its own.
    return kind >= 2 ? kind - 2 : -1;
}

UUDeltaBase MMPictureResourceInfo::GetSize(int32_t index) const
{
    if (index < 0 || index >= sizes_.GetCount())
        return {};
    return {sizes_[index].x, sizes_[index].y};
}

uint32_t MMPictureResourceInfo::GetUnpackedSize(int32_t index) const
{
    return index >= 0 && index < unpackedSizes_.GetCount() ? unpackedSizes_[index] : 0;
}

const uint32_t* MMPictureResourceInfo::GetSharedPalette(int32_t k) const
{
    if (k < 0 || k >= sharedPaletteCount_)
        return nullptr;
    // Palette 2 starts 512 words into the vector.
    return sharedPalettes_.Begin() + static_cast<intptr_t>(k) * kMMPaletteEntries;
}

const uint32_t* MMPictureResourceInfo::GetSharedPaletteOf(int32_t index) const
{
    return GetSharedPalette(GetSharedPaletteIndex(index));
}

MMPictureResourceFile::MMPictureResourceFile() : MMResourceFileWithNamedSubfiles(kMMPictureErrorBase) {}

bool MMPictureResourceFile::AllocateTables()
{
    if (!MMResourceFileWithNamedSubfiles::AllocateTables())
        return false;
    const int32_t n = GetSubfileCount() > 0 ? GetSubfileCount() : 0;
    toolBytes_.Clear();
    // Without names the table stays empty and GetToolByte reads 0 for each picture.
    if (WantsNames())
        toolBytes_.Insert(0, n, 0);
    flags_.Clear();
    flags_.Insert(0, n, 0);
    sizes_.Clear();
    sizes_.Insert(0, n, UUPointBase());
    unpackedSizes_.Clear();
    unpackedSizes_.Insert(0, n, 0u);
    paletteKinds_.Clear();
    paletteKinds_.Insert(0, n, 0);
    sharedPaletteCount_ = 0;
    sharedPalettes_.Clear();
    return true;
}

bool MMPictureResourceFile::Reset(bool deleteFile, bool markBad)
{
    toolBytes_.Clear();
    flags_.Clear();
    sizes_.Clear();
    unpackedSizes_.Clear();
    paletteKinds_.Clear();
    sharedPaletteCount_ = 0;
    sharedPalettes_.Clear();
    return MMResourceFileWithNamedSubfiles::Reset(deleteFile, markBad);
}

bool MMPictureResourceFile::ReadHeader()
{
    if (!MMResourceFileWithNamedSubfiles::ReadHeader())
        return false;
    UURandomAccessStream& s = Stream();
    const int32_t n = GetSubfileCount();
    if (!ReadSectionVersion(kMMPictureFileVersion))
        return false;
    // Tool bytes, flags, sizes, unpacked sizes, palette kinds and K.
    if (!s.CheckRemaining(11 * static_cast<int64_t>(n) + 2))
        return ReportError(kMMErrorBadRead);
    // Each picture takes 1 + 1 + 4 + 4 + 1 = 11 bytes and the palette count 2, so ten pictures
    // need 112. The reads write straight into the tables, which must already hold n elements.
    if (n > 0) {
        if (WantsNames())
            s.Read(toolBytes_.Begin(), n);
        else
            s.Skip(n);
        s.Read(flags_.Begin(), n);
        UUReadPoints(s, sizes_.Begin(), n);
        s.ReadLongs(unpackedSizes_.Begin(), n);
        s.Read(paletteKinds_.Begin(), n);
    }
    uint16_t paletteCount = 0;
    s.ReadShort(paletteCount);
    if (!CheckStream(kMMErrorBadRead))
        return false;
    // The count comes from the file and can claim up to 65535 palettes, about 64 MiB, so the
    // stream must prove it has the bytes before memory is taken for them.
    if (!s.CheckRemaining(static_cast<int64_t>(paletteCount) * kMMPaletteBytes))
        return ReportError(kMMErrorBadRead);
    sharedPalettes_.Insert(0, static_cast<int32_t>(paletteCount) * kMMPaletteEntries, 0u);
    // GetSharedPalette bounds its index by this count, so it is set only once the vector has the
    // room.
    sharedPaletteCount_ = paletteCount;
    for (int32_t k = 0; k < paletteCount; ++k)
        UUReadPalette(s, sharedPalettes_.Begin() + static_cast<intptr_t>(k) * kMMPaletteEntries);
    return CheckStream(kMMErrorBadRead);
}

bool MMPictureResourceFile::WriteHeader()
{
    if (!MMResourceFileWithNamedSubfiles::WriteHeader())
        return false;
    UURandomAccessStream& s = Stream();
    const int32_t n = GetSubfileCount();
    // The writes below take n elements from each table, so a subfile count that no longer matches
    // the tables is refused before any of this section is written. The flags table stands for the
    // others, which AllocateTables sizes alike.
    if (flags_.GetCount() != n) {
        s.SetError(UUStreamErrorBadParameter);
        return ReportError(kMMErrorBadWrite);
    }
    s.WriteShort(kMMPictureFileVersion);
    // Going through the accessor writes zeros when the tool bytes were not loaded, which keeps the
    // later tables at their proper offsets.
    for (int32_t i = 0; i < n; ++i)
        s.WriteByte(GetToolByte(i));
    if (n > 0) {
        s.Write(flags_.Begin(), n);
        UUWritePoints(s, sizes_.Begin(), n);
        s.WriteLongs(unpackedSizes_.Begin(), n);
        s.Write(paletteKinds_.Begin(), n);
    }
    s.WriteShort(static_cast<uint16_t>(sharedPaletteCount_));
    for (int32_t k = 0; k < sharedPaletteCount_; ++k)
        UUWritePalette(s, GetSharedPalette(k));
    return CheckStream(kMMErrorBadWrite);
}
