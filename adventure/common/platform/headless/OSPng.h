#pragma once
// PNG files of 32-bit pixels.
#include <cstdint>

// Writes pixels (0x00RRGGBB, rows top down, pitch in pixels) as an RGB PNG.
bool OSWritePng(const char* path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
