#pragma once
// How the transparent pixels of a picture are drawn. The values are those
// of the image sub-formats the pictures are drawn with.
#include <cstdint>

#include "foundation/uu/UUImage.h"

enum class MMTransparencyMode : uint8_t {
    kOpaque = 0,
    // 8-bit index 0 and 32-bit transparency 0xFF are not drawn.
    kSkipClear = 1,
    // Blended by the transparency byte of the pixel or of its palette entry.
    kBlend = 2,
};

// The image sub-format that draws a picture of the mode.
constexpr int32_t MMImageSubFormat(MMTransparencyMode mode)
{
    return static_cast<int32_t>(mode);
}
static_assert(MMImageSubFormat(MMTransparencyMode::kOpaque) == UUImageSubFormatOpaque);
static_assert(MMImageSubFormat(MMTransparencyMode::kSkipClear) == UUImageSubFormatSkipTransparent);
static_assert(MMImageSubFormat(MMTransparencyMode::kBlend) == UUImageSubFormatBlend);
