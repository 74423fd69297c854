/*
 * Builds a container file in a growing byte buffer. Build writes the header with zeros in place of
 * the checksum and subfile offsets, appends the sections and subfiles, and then goes back to fill
 * in both. Changed offsets and bytes are applied before the checksum is taken, so the file still
 * passes it unless a raw checksum is set, and cutting comes last. FieldOffset and SubfileOffset
 * work out the same layout by arithmetic, so they must change together with Build.
 */
#include "support/mmfw/ResourceContainerWriter.h"

#include <cstdio>
#include <cstring>

#include "foundation/uu/UUCRC32.h"

// 0x1234 is stored as 12 34 in big-endian order and as 34 12 otherwise.
void ResourceBytes::U16(uint16_t v)
{
    if (bigEndian_) {
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
        bytes_.push_back(static_cast<uint8_t>(v));
    } else {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
}

void ResourceBytes::U32(uint32_t v)
{
    if (bigEndian_) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_.push_back(static_cast<uint8_t>(v >> shift));
    } else {
        for (int shift = 0; shift <= 24; shift += 8)
            bytes_.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// The data must not lie in this object's own buffer, since growing the buffer may move it during
// the insert.
void ResourceBytes::Append(const void* data, std::size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void ResourceBytes::FixedText(const std::string& text, std::size_t n)
{
    // Text of n or more characters fills the field completely and leaves no terminating zero.
    for (std::size_t i = 0; i < n; ++i)
        bytes_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void ResourceBytes::PutU16(std::size_t at, uint16_t v)
{
    // Writing through a temporary keeps the byte order rule in U16 alone. The two bytes at this
    // position must already exist, as the buffer is not extended.
    ResourceBytes tmp(bigEndian_);
    tmp.U16(v);
    std::memcpy(&bytes_[at], tmp.bytes_.data(), 2);
}

void ResourceBytes::PutU32(std::size_t at, uint32_t v)
{
    ResourceBytes tmp(bigEndian_);
    tmp.U32(v);
    std::memcpy(&bytes_[at], tmp.bytes_.data(), 4);
}

uint32_t ResourceChecksum(const uint8_t* data, std::size_t n)
{
    static const UUCRC32 crc;
    return crc.Update(data, static_cast<int64_t>(n), 0);
}

ResourceContainerWriter::ResourceContainerWriter(std::string signature) : signature_(std::move(signature)) {}

int32_t ResourceContainerWriter::AddSubfile(std::vector<uint8_t> data, std::string name, uint32_t value)
{
    subfiles_.push_back({std::move(data), std::move(name), value});
    return static_cast<int32_t>(subfiles_.size()) - 1;
}

std::size_t ResourceContainerWriter::ExtensionSize() const
{
    if (!extension_)
        return 0;
    // The extension is run into a scratch buffer just to measure it. It must produce the same
    // number of bytes each time, or the data offsets will not match what Build writes.
    ResourceBytes out(bigEndian_);
    extension_(out);
    return out.Size();
}

std::size_t ResourceContainerWriter::FieldOffset(Field field) const
{
    const std::size_t n = subfiles_.size();
    // The fixed header takes 36 bytes and the table has one entry more than there are subfiles.
    // With 2 subfiles the table ends at 36 + 12 = 48, and a named section of 2 + 72 bytes ends at
    // 122.
    const std::size_t afterOffsets = 36 + 4 * (n + 1);
    const std::size_t afterNamed = named_ ? afterOffsets + 2 + 36 * n : afterOffsets;
    switch (field) {
    case Field::Signature: return 0;
    case Field::Mark: return 16;
    case Field::Version: return 18;
    case Field::Checksum: return 20;
    case Field::FileNumber: return 24;
    case Field::StampA: return 26;
    case Field::StampB: return 30;
    case Field::Count: return 34;
    case Field::Offsets: return 36;
    // This position and the next two have a meaning only when the named section is enabled.
    case Field::SectionVersion: return afterOffsets;
    case Field::Names: return afterOffsets + 2;
    case Field::Values: return afterOffsets + 2 + 32 * n;
    case Field::Extension: return afterNamed;
    case Field::Data: return afterNamed + ExtensionSize();
    }
    return 0;
}

uint32_t ResourceContainerWriter::SubfileOffset(int32_t i) const
{
    std::size_t at = FieldOffset(Field::Data);
    // An index at or past the count gives the end of the data, which is also the last table entry.
    // Raw offsets have no effect here.
    for (int32_t k = 0; k < i && k < GetSubfileCount(); ++k)
        at += subfiles_[static_cast<std::size_t>(k)].data.size();
    return static_cast<uint32_t>(at);
}

std::vector<uint8_t> ResourceContainerWriter::Build() const
{
    ResourceBytes out(bigEndian_);
    if (rawSignature_) {
        std::vector<uint8_t> field = *rawSignature_;
        // Forcing 16 bytes keeps all later fields at their usual positions.
        field.resize(16, 0);
        out.Append(field);
    } else {
        out.FixedText(signature_, 16);
    }
    // The mark reads the same in either order.
    out.U16(rawMark_ ? *rawMark_ : (bigEndian_ ? 0x4D4D : 0x4949));
    out.U16(version_);
    out.U32(0); // checksum, filled in last
    out.U16(fileNumber_);
    out.U32(stampA_);
    out.U32(stampB_);
    const std::size_t n = subfiles_.size();
    // A raw count changes only this number; the table and the sections are still sized for the
    // real n.
    out.I16(rawCount_ ? *rawCount_ : static_cast<int16_t>(n));
    const std::size_t offsetsAt = out.Size();
    out.Zeros(4 * (n + 1));
    if (named_) {
        out.U16(sectionVersion_);
        for (const auto& s : subfiles_)
            out.FixedText(s.name, 32);
        for (const auto& s : subfiles_)
            out.U32(s.value);
    }
    if (extension_)
        extension_(out);
    for (std::size_t i = 0; i < n; ++i) {
        // The offset is taken before the data is appended, so an empty subfile has the same offset
        // as the one after it.
        out.PutU32(offsetsAt + 4 * i, static_cast<uint32_t>(out.Size()));
        out.Append(subfiles_[i].data);
    }
    out.PutU32(offsetsAt + 4 * n, static_cast<uint32_t>(out.Size()));
    // Entries are applied in the order they were set, so the last one for an index wins; indices
    // outside 0 to n are ignored.
    for (const auto& [i, value] : rawOffsets_)
        if (i >= 0 && static_cast<std::size_t>(i) <= n)
            out.PutU32(offsetsAt + 4 * static_cast<std::size_t>(i), value);
    std::vector<uint8_t>& bytes = out.Bytes();
    // Pokes follow the offsets and can overwrite them. One aimed at bytes 20 to 23 is lost,
    // because the checksum is written there next.
    for (const auto& [at, value] : pokes_)
        if (at < bytes.size())
            bytes[at] = value;
    // Summing starts after the checksum field, so the signature, mark and version before it can
    // change without affecting the checksum.
    out.PutU32(20, rawChecksum_ ? *rawChecksum_ : ResourceChecksum(bytes.data() + 24, bytes.size() - 24));
    // The checksum still describes the uncut file. A length at or beyond the file's size changes
    // nothing.
    if (truncate_ && *truncate_ < bytes.size())
        bytes.resize(*truncate_);
    return bytes;
}

bool ResourceContainerWriter::WriteFile(const std::string& path) const
{
    return WriteBytesToFile(path, Build());
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the file then.
    return std::fclose(file) == 0 && ok;
}
