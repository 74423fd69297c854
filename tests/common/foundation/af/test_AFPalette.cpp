/*
 * Checks that AFBuildLogicalPalette turns 256 colour quads into a logical palette for both values
 * of its flag, and that AFCopyPalette copies between buffers and accepts one buffer as both
 * arguments.
 */
#include <gtest/gtest.h>

#include "foundation/af/AFPalette.h"

namespace {

TEST(Palette, LogicalPaletteOnPaletteAndTrueColourDevices)
{
    AFPaletteQuad entries[256];
    // The fourth byte, 9, must not turn up in the result: the expected flags are palette constants
    // instead.
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x55), static_cast<uint8_t>(255 - i), 9};
    AFLogicalPalette palette;
    AFBuildLogicalPalette(entries, true, &palette);
    EXPECT_EQ(palette.version, 0x300);
    EXPECT_EQ(palette.entryCount, 256);
    for (int i = 0; i < 256; ++i) {
        const AFPaletteEntry& e = palette.entries[i];
        // With true, ten entries at each end hold their own index, so entry 246 is {246, 0, 0}.
        if (i < 10 || i >= 246) {
            EXPECT_EQ(e, (AFPaletteEntry{static_cast<uint8_t>(i), 0, 0, kAFPaletteExplicit})) << i;
        } else {
            EXPECT_EQ(e, (AFPaletteEntry{entries[i].red, entries[i].green, entries[i].blue, kAFPaletteNoCollapse}))
                << i;
        }
    }
    AFBuildLogicalPalette(entries, false, &palette);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(palette.entries[i],
                  (AFPaletteEntry{entries[i].red, entries[i].green, entries[i].blue, kAFPaletteNoCollapse}))
            << i;
    AFPaletteQuad copy[256];
    AFCopyPalette(copy, entries);
    EXPECT_EQ(copy[200], entries[200]);
    AFCopyPalette(copy, copy); // same buffer: nothing happens
    EXPECT_EQ(copy[200], entries[200]);
}

} // namespace
