#pragma once
// The run-length transparency format of pictures. For an image of height h
// the data holds, in order:
//   h x u16      run-list offsets (bytes from the start of the data),
//                strictly increasing;
//   (h + 1) x u16 pixel offsets: entry r is where row r's pixel bytes start,
//                entry h where the pixel bytes end; never decreasing;
//   the run lists: per row, u8 counts alternating skip, copy, skip, ...,
//                beginning with a skip count; a row's counts add up to its
//                width exactly;
//   the pixel bytes: per row only the copied pixels.
// Skipped pixels are transparent and are never written when drawn.
#include <cstdint>
#include <cstring>

#include "foundation/uu/UUImage.h"

class MMEncodedImage : public UUImageDescription {
public:
    // The largest expanded row drawn from the stack; wider rows use a
    // buffer of their own.
    static constexpr int32_t kScratchRowBytes = 2560;
    // Every offset is 16-bit, so the data is at most this long.
    static constexpr uint32_t kMaxDataBytes = 65535;

    MMEncodedImage() = default;
    MMEncodedImage(const UUBoxBase& imageBox, int32_t imageFormat, int32_t imageSubFormat, const uint8_t* imageData,
                   uint32_t imageDataSize);
    MMEncodedImage(const MMEncodedImage&) = default;
    MMEncodedImage& operator=(const MMEncodedImage&) = default;
    ~MMEncodedImage() override = default;

    // A valid description, data set, and offsets, run lists and pixel bytes
    // that agree with each other and lie inside the data.
    bool IsValid() const override;

    // Draws the request's rows. Refused (false, nothing drawn) when the image
    // is not valid or the request reads outside the image.
    bool ForEachRow(const UUBlitRequest& request, UURowRoutine routine) const override;

    // Looks up pixel (x, y) (counted from the box's left-top): true with the
    // address of its bytes when it is drawn, false when it is skipped or lies
    // outside the image. Only for images that are valid.
    bool GetPixel(int32_t x, int32_t y, const uint8_t** pixel) const;

    // Offsets of a row, read from the tables.
    uint16_t GetRunListOffset(int32_t row) const { return LoadOffset(2 * static_cast<intptr_t>(row)); }
    uint16_t GetPixelOffset(int32_t row) const
    {
        return LoadOffset(2 * (static_cast<intptr_t>(Height()) + row));
    }

    const uint8_t* data = nullptr;
    // Bytes available at data (the checks keep every read inside them).
    uint32_t dataSize = 0;

private:
    uint16_t LoadOffset(intptr_t at) const
    {
        uint16_t v;
        std::memcpy(&v, data + at, sizeof v);
        return v;
    }
    // Whether row r's counts add up to the width and its copied pixels to
    // its pixel bytes, counting the row's counts one by one.
    bool RowIsValid(int32_t r, const uint8_t* runs, const uint8_t* runsEnd) const;

    // Copies the runs of one row into row (skips filled with the clear
    // value) until at least columnEnd columns are written; drawn[x] says
    // whether column x was copied.
    void ExpandRow(int32_t y, int32_t columnEnd, uint8_t* row, uint8_t* drawn) const;
};
