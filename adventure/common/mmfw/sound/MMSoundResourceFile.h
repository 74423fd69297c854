#pragma once
// Sound resource files (".mma"): resource containers whose subfiles are
// sounds. After the named-subfile section comes the sound extension
// (integers in the file's byte order; n = the subfile count):
//   u16      version, 8
//   n x u8   format: bits 0-1 rate (0 11025, 1 22050, 2 and 3 44100 Hz),
//            bit 2 16-bit, bit 3 stereo, bits 4-5 streaming (non-zero:
//            streamed), bits 6-7 attached data (non-zero: present)
//   n x u8   compression: bits 0-1 kind (0 PCM, 1 byte-coded, 2
//            transform-coded), bits 2-6 compression ratio
//   n x u32  attached data size
//   n x u32  unpacked size (bytes of PCM the sound decodes to)
// A subfile holds the attached data, for transform-coded sounds a table of
// one u16 compressed size per whole block of 1024 frames, then the sound
// data.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "mmfw/resource/MMResourceFile.h"

inline constexpr uint16_t kMMSoundFileVersion = 8;

enum MMSoundCompression : int32_t {
    kMMSoundPCM = 0,
    kMMSoundByteCoded = 1,
    kMMSoundTransformCoded = 2,
};

// Frames of a transform-coded block.
inline constexpr int32_t kMMSoundBlockFrames = 1024;

// A table of one value per sound, held dense (every value) or sparse (the
// sounds concerned, by index), whichever is smaller; not held at all when no
// sound is concerned. Values of sounds not held read as 0.
class MMSoundSizeTable {
public:
    // values: n values; concerned: whether sound i's value is wanted.
    void Build(const uint32_t* values, const bool* concerned, int32_t n);
    void Clear();
    uint32_t Get(int32_t index) const;
    bool IsHeld() const { return held_; }
    bool IsSparse() const { return held_ && sparse_; }

private:
    struct Entry {
        int32_t index;
        uint32_t value;
    };
    bool held_ = false;
    bool sparse_ = false;
    UUVector<uint32_t> dense_;
    UUVector<Entry> entries_; // sorted by index
};

class MMSoundResourceFile : public MMResourceFileWithNamedSubfiles {
public:
    MMSoundResourceFile();
    ~MMSoundResourceFile() override = default;

    const char* GetKind() const override { return "MMA"; }
    const char* GetSignature() const override { return "MMFW Sounds"; }
    bool ReadHeader() override;
    bool Reset(bool deleteFile, bool markBad) override;

    // Sound i's tables; an index the file does not have reads as 0.
    uint8_t GetFormatByte(int32_t index) const;
    uint8_t GetCompressionByte(int32_t index) const;
    // The format word (rate multiple 1, 2 or 4, 16-bit and stereo bits).
    uint32_t GetFormat(int32_t index) const;
    bool IsStreamed(int32_t index) const { return (GetFormatByte(index) & 0x30) != 0; }
    bool HasAttachedData(int32_t index) const { return (GetFormatByte(index) & 0xC0) != 0; }
    int32_t GetCompression(int32_t index) const { return GetCompressionByte(index) & 0x03; }
    // The stored ratio (bits 2-6); 0 is taken as 1.
    int32_t GetCompressionRatio(int32_t index) const;
    // 0 for a sound without attached data.
    uint32_t GetAttachedSize(int32_t index) const;
    // A PCM sound's is its subfile size less its attached size (0 when that
    // would be negative); a compressed sound's is the stored one.
    uint32_t GetUnpackedSize(int32_t index) const;

    const MMSoundSizeTable& GetAttachedSizes() const { return attachedSizes_; }
    const MMSoundSizeTable& GetUnpackedSizes() const { return unpackedSizes_; }

private:
    UUVector<uint8_t> formats_;
    UUVector<uint8_t> compressions_;
    MMSoundSizeTable attachedSizes_;
    MMSoundSizeTable unpackedSizes_;
};
