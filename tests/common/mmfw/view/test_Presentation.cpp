// The whole road of a picture to the screen: a picture visual in an
// enclosure, seen through a scrolled planar view, drawn into the drawing
// surface over a dirty rectangle and presented into a frame buffer.
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "platform/OSSurface.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

TEST(Presentation, APictureReachesTheFrameBufferThroughAScrolledView)
{
    TestPicture p = MakePicture(6, 4, false, 1);
    SinglePicture single(p);
    MMDrawingSurface* surface = MMDrawingSurface::Create(32, UUBoxBase(0, 0, 40, 30), nullptr);
    ASSERT_NE(surface, nullptr);
    SurfaceStage stage;
    stage.surface = surface;
    RecordingViewServices services;
    MM2DPlanarEnclosure enclosure(&stage);
    MM2DPlanarView view(&services, &enclosure, UUBoxBase(10, 5, 30, 25), 0);
    view.SetScrollOffset({100, 200});
    MM2DPictureVisual visual({102, 201}, single.reference, 0);
    enclosure.AddVisual(&visual);

    // The visual's bounds reach the stage through the view.
    services.invalid.clear();
    visual.SetPosition({101, 201});
    ASSERT_FALSE(services.invalid.empty());
    EXPECT_EQ(services.invalid.back(), UUBoxBase(11, 6, 17, 10));

    MMRectangleList dirty;
    for (const UUBoxBase& box : services.invalid)
        dirty.Add(box);
    view.Draw(dirty);
    OSSurfaceMemoryTarget frame(40, 30);
    frame.Fill(0x11111111);
    MMControlSurface control(&frame, UUBoxBase(0, 0, 40, 30));
    for (const UUBoxBase& box : dirty)
        control.CopyFromDrawingSurface(*surface, box);

    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            uint32_t expected = 0x11111111;
            if (dirty.Intersects(UUBoxBase(x, y, x + 1, y + 1))) {
                expected = 0;
                if (x >= 11 && x < 17 && y >= 6 && y < 10) {
                    const uint32_t pixel = p.pixels[static_cast<std::size_t>((y - 6) * 6 + (x - 11))];
                    expected = (pixel >> 24) == 0xFF ? 0 : pixel;
                }
            }
            EXPECT_EQ(frame.GetPixel(x, y), expected) << x << "," << y;
        }
    }
    enclosure.RemoveVisual(&visual);
    UUOwned<MMDrawingSurface>::DestroyObject(surface);
}
