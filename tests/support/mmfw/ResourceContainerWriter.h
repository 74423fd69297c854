#pragma once
// Writes resource container files for tests: the common header in either
// byte order, the named-subfile section of picture, sound and film files, the
// kind's own extension through a hook, the subfiles, and the checksum. Every
// field can be damaged on purpose, and the file can be cut at any byte.
//
// Layout written (integers in the chosen byte order):
//   0   16 bytes signature, NUL-padded
//   16  u16 byte-order mark "II" or "MM"
//   18  u16 format version (3)
//   20  u32 checksum of bytes 24 to the end
//   24  u16 file number, 26 u32 stamp A, 30 u32 stamp B, 34 i16 count n
//   36  (n + 1) u32 absolute subfile offsets (the last is the end of the data)
//   named section (when enabled): u16 version (0), n x 32-byte names,
//       n x u32 values
//   the kind's extension (the hook's bytes)
//   the subfiles, back to back
//
// Typical use:
//   ResourceContainerWriter w("MMFW Sounds");
//   w.SetNamedSubfiles(true);
//   w.AddSubfile(bytes, "name", 0);
//   w.SetExtension([](ResourceBytes& out) { out.U16(1); ... });
//   std::vector<uint8_t> file = w.Build();
// Later formats add their extension and subfile contents on this class; the
// damage setters apply to whatever they build.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Bytes in a chosen byte order.
class ResourceBytes {
public:
    explicit ResourceBytes(bool bigEndian = false) : bigEndian_(bigEndian) {}

    bool IsBigEndian() const { return bigEndian_; }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Append(const void* data, std::size_t n);
    void Append(const std::vector<uint8_t>& data) { Append(data.data(), data.size()); }
    // Text padded with zeros (or cut) to exactly n bytes.
    void FixedText(const std::string& text, std::size_t n);
    void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    // Overwrites an already written value.
    void PutU16(std::size_t at, uint16_t v);
    void PutU32(std::size_t at, uint32_t v);

private:
    bool bigEndian_;
    std::vector<uint8_t> bytes_;
};

// The system's checksum of a byte range (the table checksum, not CRC-32).
uint32_t ResourceChecksum(const uint8_t* data, std::size_t n);

class ResourceContainerWriter {
public:
    // Field positions, for cutting a file inside a field.
    enum class Field {
        Signature, Mark, Version, Checksum, FileNumber, StampA, StampB, Count, Offsets,
        SectionVersion, Names, Values, Extension, Data,
    };
    struct Subfile {
        std::vector<uint8_t> data;
        std::string name;
        uint32_t value = 0;
    };
    using Extension = std::function<void(ResourceBytes& out)>;

    explicit ResourceContainerWriter(std::string signature);

    // Header fields.
    void SetBigEndian(bool big) { bigEndian_ = big; }
    bool IsBigEndian() const { return bigEndian_; }
    void SetVersion(uint16_t version) { version_ = version; }
    void SetFileNumber(uint16_t number) { fileNumber_ = number; }
    void SetTimeStamps(uint32_t a, uint32_t b)
    {
        stampA_ = a;
        stampB_ = b;
    }
    // Picture, sound and film files have the named-subfile section.
    void SetNamedSubfiles(bool present) { named_ = present; }
    void SetSectionVersion(uint16_t version) { sectionVersion_ = version; }
    // The kind's extension, written after the header (and named section).
    void SetExtension(Extension extension) { extension_ = std::move(extension); }
    // Adds a subfile; returns its index.
    int32_t AddSubfile(std::vector<uint8_t> data, std::string name = {}, uint32_t value = 0);
    int32_t GetSubfileCount() const { return static_cast<int32_t>(subfiles_.size()); }
    Subfile& GetSubfile(int32_t i) { return subfiles_[static_cast<std::size_t>(i)]; }

    // Damage: each replaces what Build would write.
    void SetRawSignature(std::vector<uint8_t> sixteenBytes) { rawSignature_ = std::move(sixteenBytes); }
    void SetRawMark(uint16_t mark) { rawMark_ = mark; }
    void SetRawChecksum(uint32_t checksum) { rawChecksum_ = checksum; }
    void SetRawCount(int16_t count) { rawCount_ = count; }
    // Replaces offset entry i (0..n) with a value.
    void SetRawOffset(int32_t i, uint32_t value) { rawOffsets_.emplace_back(i, value); }
    // Cuts the built file to n bytes.
    void TruncateAt(std::size_t n) { truncate_ = n; }
    // Overwrites one byte of the built file (before the checksum is taken,
    // unless the checksum is set raw).
    void PokeByte(std::size_t at, uint8_t value) { pokes_.emplace_back(at, value); }

    // The position of a field in the built file (for the undamaged count).
    std::size_t FieldOffset(Field field) const;
    // The absolute offset of subfile i in the built file.
    uint32_t SubfileOffset(int32_t i) const;

    std::vector<uint8_t> Build() const;
    // Builds and writes the file; false when it cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    std::size_t ExtensionSize() const;

    std::string signature_;
    bool bigEndian_ = false;
    uint16_t version_ = 3;
    uint16_t fileNumber_ = 0;
    uint32_t stampA_ = 0;
    uint32_t stampB_ = 0;
    bool named_ = false;
    uint16_t sectionVersion_ = 0;
    Extension extension_;
    std::vector<Subfile> subfiles_;

    std::optional<std::vector<uint8_t>> rawSignature_;
    std::optional<uint16_t> rawMark_;
    std::optional<uint32_t> rawChecksum_;
    std::optional<int16_t> rawCount_;
    std::vector<std::pair<int32_t, uint32_t>> rawOffsets_;
    std::optional<std::size_t> truncate_;
    std::vector<std::pair<std::size_t, uint8_t>> pokes_;
};

// Writes bytes to a file; false on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
