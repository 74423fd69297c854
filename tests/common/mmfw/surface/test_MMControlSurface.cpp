// Control surfaces: presenting a drawing surface into a frame buffer, the
// rounding below sixteen bits, the clip and fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SurfaceTestSupport.h"
#include "mmfw/surface/MMControlSurface.h"
#include "platform/OSDisplay.h"
#include "platform/OSSurface.h"

// The palette sends index 3 to 0x00010203, so one expected value serves three source depths.
TEST(ControlSurface, PresentsOneBoxConvertingToTheFrameBuffer)
{
    std::vector<uint32_t> palette(256, 0);
    palette[3] = 0x00010203;
    for (int32_t bits : {8, 24, 32}) {
        DrawingPtr s = Make(bits, UUBoxBase(0, 0, 16, 12), palette.data());
        // At 24 and 32 bits the index is turned into its palette colour when the fill is drawn. At
        // 8 bits the surface stores the index itself, and the colour has to come from the palette
        // while presenting.
        s->FillBox(UUBoxBase(0, 0, 16, 12), MMColor::FromIndex(3));
        OSSurfaceMemoryTarget frame(16, 12);
        // A value the source never holds, so pixels that presenting leaves alone can be told from
        // written ones.
        frame.Fill(0xDEADBEEF);
        MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
        EXPECT_EQ(control.GetPixelFormat(), kMMSurfaceScreen);
        EXPECT_FALSE(control.IsDitheringOpen());
        control.CopyFromDrawingSurface(*s, UUBoxBase(5, 5, 6, 6));
        EXPECT_EQ(frame.GetUpdateCount(), 1);
        EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{5, 5, 6, 6}));
        // The top byte is masked off because just the three colour bytes are being compared.
        EXPECT_EQ(frame.GetPixel(5, 5) & 0x00FFFFFFu, 0x00010203u) << bits;
        // Boxes are half-open: (5, 5, 6, 6) is the single pixel (5, 5), so its neighbours at x = 4
        // and x = 6 must keep the old value.
        EXPECT_EQ(frame.GetPixel(4, 5), 0xDEADBEEFu);
        EXPECT_EQ(frame.GetPixel(6, 5), 0xDEADBEEFu);
        control.Detach();
    }
}

// Left and top go down to a multiple of four, right and bottom go up: 5 becomes 4 and 6 becomes 8.
// The one requested pixel is therefore presented as a block of 4 x 4.
TEST(ControlSurface, BelowSixteenBitsTheBoxIsRoundedOutToFourPixels)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 16, 12));
    OSSurfaceMemoryTarget frame(16, 12, 8);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    EXPECT_TRUE(control.IsDitheringOpen());
    EXPECT_EQ(control.GetPixelFormat(), kMMSurface8Bit);
    control.CopyFromDrawingSurface(*s, UUBoxBase(5, 5, 6, 6));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{4, 4, 8, 8}));
    // An 8-bit drawing surface is copied as it is.
    DrawingPtr indexed = Make(8, UUBoxBase(0, 0, 16, 12));
    control.CopyFromDrawingSurface(*indexed, UUBoxBase(5, 5, 6, 6));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{5, 5, 6, 6}));
    control.Detach();
    EXPECT_FALSE(control.IsDitheringOpen());
}

TEST(ControlSurface, ItsClipLimitsWhatIsPresented)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 16, 12));
    OSSurfaceMemoryTarget frame(16, 12);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    control.SetClip(UUBoxBase(0, 0, 8, 12));
    // Columns 4 to 12 cut by a clip of 0 to 8 leave 4 to 8; the rows lie inside the clip and stay
    // 0 to 2.
    control.CopyFromDrawingSurface(*s, UUBoxBase(4, 0, 12, 2));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{4, 0, 8, 2}));
    // Columns 10 to 12 lie wholly outside the clip, so the frame must get no update at all, not an
    // empty one. The count stays at the 1 of the first copy.
    control.CopyFromDrawingSurface(*s, UUBoxBase(10, 0, 12, 2));
    EXPECT_EQ(frame.GetUpdateCount(), 1);
}

TEST(ControlSurface, PresentsIntoTheBackendFrameBuffer)
{
    DrawingPtr s = Make(32, UUBoxBase(0, 0, 64, 48));
    s->FillBox(UUBoxBase(0, 0, 64, 48), MMColor::FromRGB(0x12, 0x34, 0x56));
    // The control at (100, 200) of the picture.
    OSSurfaceFrameBufferTarget frame(100, 200, 64, 48);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 64, 48));
    // The picture may already hold anything, so it is read before and after and compared pixel by
    // pixel instead of being assumed blank.
    std::vector<uint32_t> before(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(before.data());
    control.CopyFromDrawingSurface(*s, UUBoxBase(2, 3, 4, 5));
    std::vector<uint32_t> after(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(after.data());
    for (int32_t y = 0; y < OS_PICTURE_HEIGHT; ++y) {
        for (int32_t x = 0; x < OS_PICTURE_WIDTH; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * OS_PICTURE_WIDTH + static_cast<std::size_t>(x);
            // The presented box (2, 3, 4, 5) moved by the control's place (100, 200) gives x from
            // 102 to 104 and y from 203 to 205, four pixels in all.
            const bool inside = x >= 102 && x < 104 && y >= 203 && y < 205;
            if (inside)
                EXPECT_EQ(after[i] & 0x00FFFFFFu, 0x00123456u);
            else
                EXPECT_EQ(after[i], before[i]) << x << "," << y;
        }
    }
    // A part that would not fit in the picture writes nothing.
    OSSurfaceFrameBufferTarget outside(600, 0, 64, 48);
    MMControlSurface clipped(&outside, UUBoxBase(0, 0, 64, 48));
    clipped.CopyFromDrawingSurface(*s, UUBoxBase(0, 0, 64, 48));
    std::vector<uint32_t> last(OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
    OSReadFrameBuffer(last.data());
    // Compared with the picture after the first copy, not with the one before it, since those four
    // pixels have changed by now.
    EXPECT_EQ(last, after);
}

TEST(ControlSurface, FillsGoStraightToTheFrameBufferInsideTheClip)
{
    OSSurfaceMemoryTarget frame(16, 12);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 16, 12));
    control.SetClip(UUBoxBase(2, 2, 6, 6));
    // The fill (0, 0, 4, 4) and the clip (2, 2, 6, 6) share (2, 2, 4, 4). Of the pixels checked
    // below, (3, 3) is in both, (1, 1) is in the fill but not the clip, and (4, 3) is in the clip
    // but not the fill.
    control.FillBox(UUBoxBase(0, 0, 4, 4), MMColor::FromRGB(0x40, 0x50, 0x60));
    EXPECT_EQ(frame.GetLastUpdate(), (OSSurfaceBox{2, 2, 4, 4}));
    EXPECT_EQ(frame.GetPixel(3, 3), 0x00405060u);
    EXPECT_EQ(frame.GetPixel(1, 1), 0u);
    EXPECT_EQ(frame.GetPixel(4, 3), 0u);
    UUBitmap bitmap;
    // A control surface hands out no bitmap, clipped or not, so code that works on any surface has
    // to check the result before using the pixels.
    EXPECT_FALSE(control.GetBitmap(bitmap));
    EXPECT_FALSE(control.GetClippedBitmap(bitmap));
}
