#pragma once
// Writes picture resource files (".mmp") for tests on the resource
// container writer: plain and encoded pictures, 8 and 32 bits, every
// transparency mode, no palette, an own palette or a shared one, stored as is
// or LZO1X-packed with the real compressor, in either byte order. Every
// table value and the data of each picture can be replaced to damage a file.
//
// Pixels are given top row first, one value each: the index in the low byte
// for 8-bit pictures, 0xTTRRGGBB for 32-bit ones (TT the transparency, 0
// opaque to 0xFF clear). Encoded pictures skip index 0 and transparency
// 0xFF.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/mmfw/ResourceContainerWriter.h"

struct TestPicture {
    int16_t width = 1;
    int16_t height = 1;
    bool indexed = false;
    // Stored transparency bits (0 to 3).
    int32_t mode = 0;
    bool encoded = false;
    bool packed = false;
    // 0 none, 1 own palette, k >= 2 shared palette k - 2.
    uint8_t paletteKind = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> ownPalette;
    uint8_t toolByte = 0;
    // Encoded pictures copy every pixel, skipping none.
    bool encodeEveryPixel = false;
    // Damage.
    uint8_t extraFlags = 0;
    std::optional<uint32_t> rawSizeWord;
    std::optional<uint32_t> rawUnpackedSize;
    // Replaces the picture data before packing (palette included).
    std::optional<std::vector<uint8_t>> rawData;
    // Replaces the subfile as stored (after packing).
    std::optional<std::vector<uint8_t>> rawSubfile;
};

class PictureFileWriter {
public:
    explicit PictureFileWriter(bool bigEndian = false, uint16_t fileNumber = 0);

    int32_t AddPicture(const TestPicture& picture);
    int32_t AddSharedPalette(const std::vector<uint32_t>& colours);
    TestPicture& GetPicture(int32_t i) { return pictures_[static_cast<std::size_t>(i)]; }
    int32_t GetPictureCount() const { return static_cast<int32_t>(pictures_.size()); }
    void SetVersion(uint16_t version) { version_ = version; }
    void SetRawSharedPaletteCount(uint16_t count) { rawPaletteCount_ = count; }
    // Runs on the container writer before it builds (for header damage).
    void SetContainerHook(std::function<void(ResourceContainerWriter&)> hook) { hook_ = std::move(hook); }

    std::vector<uint8_t> Build() const;

    // The data of one picture as stored before packing.
    std::vector<uint8_t> PictureData(const TestPicture& picture) const;
    // The rows of a plain picture, and an encoded image, in the file's order.
    static std::vector<uint8_t> PlainRows(const TestPicture& picture, bool bigEndian);
    static std::vector<uint8_t> EncodedImage(const TestPicture& picture, bool bigEndian);
    // LZO1X-1 packing.
    static std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes);

private:
    bool bigEndian_;
    uint16_t fileNumber_;
    uint16_t version_ = 12;
    std::optional<uint16_t> rawPaletteCount_;
    std::vector<TestPicture> pictures_;
    std::vector<std::vector<uint32_t>> palettes_;
    std::function<void(ResourceContainerWriter&)> hook_;
};

// A palette whose entry i is {i, 255 - i, i / 2, flags(i)}.
std::vector<uint32_t> TestPalette(uint32_t (*flags)(uint32_t index) = nullptr);
