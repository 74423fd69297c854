/*
 * Copies 256-entry palettes and converts them from blue-green-red order into the red-green-blue
 * entries of a logical palette; a null argument makes either function return without writing.
 */
#include "foundation/af/AFPalette.h"

#include <cstring>

void AFCopyPalette(AFPaletteQuad* destination, const AFPaletteQuad* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    std::memmove(destination, source, 256 * sizeof(AFPaletteQuad));
}

void AFBuildLogicalPalette(const AFPaletteQuad* entries, bool paletteDevice, AFLogicalPalette* palette)
{
    if (entries == nullptr || palette == nullptr)
        return;
    palette->version = 0x300;
    palette->entryCount = 256;
    for (int32_t i = 0; i < 256; ++i) {
        AFPaletteEntry& e = palette->entries[i];
        // Covers indexes 0 to 9 and 246 to 255: entry 250 gets red 250, which is a system index
        // here and not a colour.
        if (paletteDevice && (i < 10 || i >= 246)) {
            e.red = static_cast<uint8_t>(i);
            e.green = 0;
            e.blue = 0;
            e.flags = kAFPaletteExplicit;
        } else {
            e.red = entries[i].red;
            e.green = entries[i].green;
            e.blue = entries[i].blue;
            e.flags = kAFPaletteNoCollapse;
        }
    }
}
