/*
 * Turns test pictures held in memory into the bytes of a picture file. The pixels of a picture
 * become padded rows or runs of skipped and copied pixels, preceded by its own palette if it has
 * one, then are packed if asked and stored as one subfile. The tables that describe the pictures,
 * followed by the shared palettes, go into the container's extension. Replacement values are
 * applied only while writing, so the pictures added stay as they were and Build can be called
 * again.
 */
#include "support/mmfw/PictureFileWriter.h"

#include <lzo/lzo1x.h>

#include <cstring>

namespace {

bool IsClear(const TestPicture& p, uint32_t pixel)
{
    // With no pixel clear, each encoded row starts with a skip of 0 and then copies: a row of two
    // pixels gets the runs 0, 2.
    if (p.encodeEveryPixel)
        return false;
    return p.indexed ? (pixel & 0xFF) == 0 : (pixel >> 24) == 0xFF;
}

void PutPixel(ResourceBytes& out, const TestPicture& p, uint32_t pixel)
{
    if (p.indexed)
        out.U8(static_cast<uint8_t>(pixel));
    else
        out.U32(pixel);
}

uint32_t PixelAt(const TestPicture& p, int32_t x, int32_t y)
{
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x);
    // Pixels beyond the end of the list read as 0, so a test may give fewer than width * height
    // values.
    return i < p.pixels.size() ? p.pixels[i] : 0;
}

} // namespace

std::vector<uint32_t> TestPalette(uint32_t (*flags)(uint32_t index))
{
    std::vector<uint32_t> colours(256);
    // Entry 10 without flags is 10 | 245 << 8 | 5 << 16 = 0x0005F50A.
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] = i | (255 - i) << 8 | (i / 2) << 16 | (flags != nullptr ? flags(i) : 0) << 24;
    return colours;
}

PictureFileWriter::PictureFileWriter(bool bigEndian, uint16_t fileNumber)
    : bigEndian_(bigEndian), fileNumber_(fileNumber)
{
}

int32_t PictureFileWriter::AddPicture(const TestPicture& picture)
{
    pictures_.push_back(picture);
    return static_cast<int32_t>(pictures_.size()) - 1;
}

int32_t PictureFileWriter::AddSharedPalette(const std::vector<uint32_t>& colours)
{
    palettes_.push_back(colours);
    // Shorter palettes are filled with zeros and longer ones cut, so each takes 1024 bytes in the
    // file. A picture selects returned index k with paletteKind k + 2.
    palettes_.back().resize(256, 0);
    return static_cast<int32_t>(palettes_.size()) - 1;
}

std::vector<uint8_t> PictureFileWriter::PlainRows(const TestPicture& p, bool bigEndian)
{
    ResourceBytes out(bigEndian);
    const int32_t bytesPerPixel = p.indexed ? 1 : 4;
    const int32_t rowBytes = p.width * bytesPerPixel;
    // Rows are padded to a multiple of 4 bytes: an 8-bit row of width 5 has a stride of 8 and 3
    // zero bytes. 32-bit rows never need padding.
    const int32_t stride = (rowBytes + 3) & ~3;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x)
            PutPixel(out, p, PixelAt(p, x, y));
        out.Zeros(static_cast<std::size_t>(stride - rowBytes));
    }
    return out.Bytes();
}

// The image starts with a table of h run-list offsets and h + 1 pixel offsets, followed by all run
// lists and then all copied pixels. Offsets count from the start of the image and are 16 bits
// wide, so the image has to stay below 65536 bytes.
std::vector<uint8_t> PictureFileWriter::EncodedImage(const TestPicture& p, bool bigEndian)
{
    const int32_t h = p.height;
    std::vector<std::vector<uint8_t>> runs(static_cast<std::size_t>(h));
    std::vector<ResourceBytes> pixels(static_cast<std::size_t>(h), ResourceBytes(bigEndian));
    for (int32_t y = 0; y < h; ++y) {
        auto& list = runs[static_cast<std::size_t>(y)];
        int32_t x = 0;
        bool copy = false;
        // Runs alternate between skip and copy, starting with skip, and hold at most 255 pixels. A
        // longer stretch is continued through an empty run of the other kind: 300 clear pixels
        // give 255, 0, 45.
        while (x < p.width) {
            int32_t n = 0;
            while (x + n < p.width && IsClear(p, PixelAt(p, x + n, y)) != copy && n < 255)
                ++n;
            list.push_back(static_cast<uint8_t>(n));
            if (copy)
                for (int32_t i = 0; i < n; ++i)
                    PutPixel(pixels[static_cast<std::size_t>(y)], p, PixelAt(p, x + i, y));
            x += n;
            copy = !copy;
        }
        // A row of width 0 produces no run, so it gets an empty skip to keep its list from being
        // empty.
        if (list.empty())
            list.push_back(0);
    }
    ResourceBytes out(bigEndian);
    // The first run list follows the table of 2h + 1 two-byte entries; for h = 2 that is offset
    // 10.
    uint32_t at = static_cast<uint32_t>(2 * (2 * h + 1));
    for (int32_t y = 0; y < h; ++y) {
        out.U16(static_cast<uint16_t>(at));
        at += static_cast<uint32_t>(runs[static_cast<std::size_t>(y)].size());
    }
    // The extra last entry marks the end of the pixel data, so the length of each row is the
    // difference of two neighbours.
    for (int32_t y = 0; y <= h; ++y) {
        out.U16(static_cast<uint16_t>(at));
        if (y < h)
            at += static_cast<uint32_t>(pixels[static_cast<std::size_t>(y)].Size());
    }
    for (const auto& list : runs)
        out.Append(list);
    for (const auto& row : pixels)
        out.Append(row.Bytes());
    return out.Bytes();
}

std::vector<uint8_t> PictureFileWriter::Pack(const std::vector<uint8_t>& bytes)
{
    // LZO must be initialised before it compresses; the static makes this happen once, on the
    // first call.
    static const bool ready = lzo_init() == LZO_E_OK;
    (void)ready;
    // Data that does not compress grows a little, and this is LZO1X's worst-case output size.
    std::vector<uint8_t> out(bytes.size() + bytes.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint produced = out.size();
    lzo1x_1_compress(bytes.data(), bytes.size(), out.data(), &produced, work.data());
    out.resize(produced);
    return out;
}

std::vector<uint8_t> PictureFileWriter::PictureData(const TestPicture& p) const
{
    if (p.rawData)
        return *p.rawData;
    ResourceBytes out(bigEndian_);
    if (p.paletteKind == 1) {
        std::vector<uint32_t> colours = p.ownPalette;
        colours.resize(256, 0);
        for (uint32_t c : colours)
            out.U32(c);
    }
    out.Append(p.encoded ? EncodedImage(p, bigEndian_) : PlainRows(p, bigEndian_));
    return out.Bytes();
}

std::vector<uint8_t> PictureFileWriter::Build() const
{
    ResourceContainerWriter container("MMFW Pictures");
    container.SetBigEndian(bigEndian_);
    container.SetFileNumber(fileNumber_);
    container.SetNamedSubfiles(true);
    std::vector<uint32_t> unpacked;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const TestPicture& p = pictures_[i];
        std::vector<uint8_t> data = PictureData(p);
        uint32_t size = 0;
        if (p.packed) {
            // The size is taken before packing replaces the data. Pictures stored unpacked keep 0
            // in the table.
            size = static_cast<uint32_t>(data.size());
            data = Pack(data);
        }
        unpacked.push_back(p.rawUnpackedSize ? *p.rawUnpackedSize : size);
        container.AddSubfile(p.rawSubfile ? *p.rawSubfile : data, "picture " + std::to_string(i), 0);
    }
    const uint16_t version = version_;
    const auto pictures = pictures_;
    const auto palettes = palettes_;
    const uint16_t paletteCount = rawPaletteCount_ ? *rawPaletteCount_ : static_cast<uint16_t>(palettes_.size());
    // The container may run this function more than once, as when the hook asks for a data offset,
    // so it works on captured copies and changes none of them.
    container.SetExtension([=](ResourceBytes& out) {
        out.U16(version);
        for (const auto& p : pictures)
            out.U8(p.toolByte);
        // Bit 0 is set for 8-bit pictures, bits 2 and 3 hold the mode and bit 4 marks encoding: an
        // encoded 8-bit picture of mode 2 gives 0x01 | 0x08 | 0x10 = 0x19.
        for (const auto& p : pictures)
            out.U8(static_cast<uint8_t>((p.indexed ? 0x01 : 0) | (p.mode & 3) << 2 | (p.encoded ? 0x10 : 0) |
                                        p.extraFlags));
        // Width is in the low half and height in the high half, so 3 by 2 becomes 0x00020003.
        for (const auto& p : pictures)
            out.U32(p.rawSizeWord ? *p.rawSizeWord
                                  : static_cast<uint32_t>(static_cast<uint16_t>(p.width)) |
                                        static_cast<uint32_t>(static_cast<uint16_t>(p.height)) << 16);
        for (uint32_t u : unpacked)
            out.U32(u);
        for (const auto& p : pictures)
            out.U8(p.paletteKind);
        out.U16(paletteCount);
        // The palettes held are all written even when a raw count announces another number.
        for (const auto& colours : palettes)
            for (uint32_t c : colours)
                out.U32(c);
    });
    // The hook runs after everything else is set, so its changes win over the values above.
    if (hook_)
        hook_(container);
    return container.Build();
}
