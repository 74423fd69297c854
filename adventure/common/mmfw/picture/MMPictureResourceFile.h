#pragma once
// Picture resource files (".mmp"): resource containers whose subfiles are
// pictures. After the named-subfile section comes the picture extension
// (integers in the file's byte order; n = the subfile count):
//   u16         version, 12
//   n x u8      tool bytes (authoring tools only)
//   n x u8      flags: bit 0 8-bit indexed pixels (clear: 32-bit), bits 2-3
//               transparency mode (3 reads as 2), bit 4 encoded image
//   n x u32     size: width in the low, height in the high 16 bits (signed)
//   n x u32     unpacked size: 0 = stored as is, else LZO1X-packed
//   n x u8      palette kind: 0 none, 1 own (256 words at the start of the
//               data), k >= 2 shared palette k - 2
//   u16         shared palette count K
//   K x 256 x u32 shared palettes {blue, green, red, flags}
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUVector.h"
#include "mmfw/picture/MMTransparencyMode.h"
#include "mmfw/resource/MMResourceFile.h"

inline constexpr uint16_t kMMPictureFileVersion = 12;

// Picture flags.
enum MMPictureFlags : uint8_t {
    kMMPictureIndexed = 0x01,
    kMMPictureTransparencyMask = 0x0C,
    kMMPictureTransparencyShift = 2,
    kMMPictureEncoded = 0x10,
};

// Palette kinds as the accessors report them.
enum MMPicturePaletteKind : int32_t {
    kMMPictureNoPalette = 0,
    kMMPictureOwnPalette = 1,
    kMMPictureSharedPalette = 2,
};

inline constexpr int32_t kMMPaletteEntries = 256;
inline constexpr int32_t kMMPaletteBytes = 4 * kMMPaletteEntries;

// The per-picture tables of a picture file.
class MMPictureResourceInfo {
public:
    // An index outside the tables reads as 0 (no picture).
    bool IsIndexed(int32_t index) const { return (GetFlags(index) & kMMPictureIndexed) != 0; }
    bool IsEncoded(int32_t index) const { return (GetFlags(index) & kMMPictureEncoded) != 0; }
    // The stored 3 reads as blending.
    MMTransparencyMode GetTransparencyMode(int32_t index) const;
    int32_t GetPaletteKind(int32_t index) const;
    // k - 2 for a shared palette, else -1.
    int32_t GetSharedPaletteIndex(int32_t index) const;
    // (width, height) as stored; (0, 0) outside the tables.
    UUDeltaBase GetSize(int32_t index) const;
    uint32_t GetUnpackedSize(int32_t index) const;
    uint8_t GetFlags(int32_t index) const;
    uint8_t GetRawPaletteKind(int32_t index) const;
    uint8_t GetToolByte(int32_t index) const;
    int32_t GetSharedPaletteCount() const { return sharedPaletteCount_; }
    // Shared palette k; null when the file has no such palette.
    const uint32_t* GetSharedPalette(int32_t k) const;
    // The shared palette a picture names; null when it names none or one the
    // file does not have.
    const uint32_t* GetSharedPaletteOf(int32_t index) const;

protected:
    bool InRange(int32_t index) const { return index >= 0 && index < flags_.GetCount(); }

    UUVector<uint8_t> toolBytes_;
    UUVector<uint8_t> flags_;
    UUVector<UUPointBase> sizes_;
    UUVector<uint32_t> unpackedSizes_;
    UUVector<uint8_t> paletteKinds_;
    int32_t sharedPaletteCount_ = 0;
    UUVector<uint32_t> sharedPalettes_;
};

class MMPictureResourceFile : public MMResourceFileWithNamedSubfiles, public MMPictureResourceInfo {
public:
    MMPictureResourceFile();
    ~MMPictureResourceFile() override = default;

    const char* GetKind() const override { return "MMP"; }
    const char* GetSignature() const override { return "MMFW Pictures"; }
    bool ReadHeader() override;
    bool WriteHeader() override;
    bool AllocateTables() override;
    bool Reset(bool deleteFile, bool markBad) override;
};
