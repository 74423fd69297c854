/*
 * Drops the top byte of each 32-bit pixel, packs the rest into tight RGB rows and lets libpng's
 * simplified API write the file in one call.
 */
#include "platform/headless/OSPng.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool OSWritePng(const char* path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0 || pitch < width)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
        // pitch steps the source and width the output: with width 640 and pitch 1024, row 2 starts
        // at pixel 2048 but at output byte 3840.
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int32_t x = 0; x < width; ++x) {
            out[3 * x + 0] = static_cast<uint8_t>(row[x] >> 16);
            out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(row[x]);
        }
    }
    // Row stride 0 tells libpng that the rows are packed.
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}
