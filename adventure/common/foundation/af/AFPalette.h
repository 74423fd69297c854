#pragma once
// Window palettes: 256 entries of blue, green, red, reserved, and the
// logical palette built from them for a device.
#include <cstdint>

struct AFPaletteQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    bool operator==(const AFPaletteQuad&) const = default;
};

// Flags of a logical palette entry.
constexpr uint8_t kAFPaletteExplicit = 0x02;   // red holds a system palette index
constexpr uint8_t kAFPaletteNoCollapse = 0x04; // the colour gets its own entry

struct AFPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    bool operator==(const AFPaletteEntry&) const = default;
};

struct AFLogicalPalette {
    uint16_t version = 0;
    uint16_t entryCount = 0;
    AFPaletteEntry entries[256];
};

// Copies 256 entries unless both are the same buffer.
void AFCopyPalette(AFPaletteQuad* destination, const AFPaletteQuad* source);

// Builds the logical palette of 256 entries for a device. On a palette
// device the first and last ten entries refer to the system's own colours;
// every other entry (and every entry on a device without a palette) takes
// its colour from the caller's entry.
void AFBuildLogicalPalette(const AFPaletteQuad* entries, bool paletteDevice, AFLogicalPalette* palette);
