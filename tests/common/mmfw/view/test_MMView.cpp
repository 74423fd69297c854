// Views: joining and leaving the act, invalidation in view coordinates,
// scrolling, drawing through the planar view's origin and clip, hit tests,
// and a picture's whole road to the screen through a scrolled view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ViewTestSupport.h"
#include "foundation/uu/UUOwned.h"
#include "mmfw/input/MMMouseContext.h"
#include "mmfw/surface/MMControlSurface.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "mmfw/view/MM2DVisual.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSSurface.h"
#include "support/mmfw/MMTestStage.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

const UUBoxBase kViewBox(100, 50, 300, 250);

// Records what it is asked to draw: the region and the surface's state.
class RecordingVisual : public MM2DBoxVisual {
public:
    using MM2DBoxVisual::MM2DBoxVisual;
    void DrawInto(MMSurface& surface) override
    {
        clips.push_back(surface.GetClip());
        origins.push_back(static_cast<MMDrawingSurface&>(surface).GetOrigin());
    }
    std::vector<UUBoxBase> clips;
    std::vector<UUPointBase> origins;
};

class ViewTest : public ::testing::Test {
protected:
    RecordingViewServices services;
    SurfaceStage stage;
    MM2DPlanarEnclosure enclosure{&stage};
};

} // namespace

TEST_F(ViewTest, JoinsAndLeavesTheActAndTheEnclosure)
{
    auto* view = new MMView(&services, &enclosure, kViewBox, 3);
    ASSERT_EQ(services.added.size(), 1u);
    EXPECT_EQ(services.added[0], view);
    EXPECT_EQ(enclosure.GetViews().GetCount(), 1);
    ASSERT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(services.invalid[0], kViewBox);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->GetLayer(), 3);
    view->Detach();
    ASSERT_EQ(services.released.size(), 1u);
    delete view;
    EXPECT_EQ(services.removed.size(), 1u);
    EXPECT_EQ(services.invalid.size(), 2u);
    EXPECT_EQ(enclosure.GetViews().GetCount(), 0);
}

TEST_F(ViewTest, InvalidationIsConvertedClippedAndIgnoredWhileHidden)
{
    MMView view(&services, &enclosure, kViewBox, 0);
    view.SetScrollOffset({20, 10});
    services.invalid.clear();
    view.Invalidate(UUBoxBase(30, 20, 40, 30));
    ASSERT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(services.invalid[0], UUBoxBase(110, 60, 120, 70));
    // Partly outside the view: cut to its box; wholly outside: nothing.
    view.Invalidate(UUBoxBase(0, 0, 30, 20));
    EXPECT_EQ(services.invalid.back(), UUBoxBase(100, 50, 110, 60));
    view.Invalidate(UUBoxBase(500, 0, 510, 20));
    EXPECT_EQ(services.invalid.size(), 2u);
    // A visual of the enclosure invalidates through its views.
    enclosure.Invalidate(UUBoxBase(20, 10, 21, 11));
    EXPECT_EQ(services.invalid.back(), UUBoxBase(100, 50, 101, 51));
    view.SetVisible(kMMHidden);
    services.invalid.clear();
    view.Invalidate(UUBoxBase(30, 20, 40, 30));
    enclosure.Invalidate(UUBoxBase(30, 20, 40, 30));
    EXPECT_TRUE(services.invalid.empty());
}

TEST_F(ViewTest, ScrollingByOnePixelInvalidatesTheWholeBox)
{
    MMView view(&services, &enclosure, kViewBox, 0);
    services.invalid.clear();
    view.SetScrollOffset({1, 0});
    ASSERT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(services.invalid[0], kViewBox);
    view.SetScrollOffset({1, 0});
    EXPECT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(view.StageToView(UUPointBase(100, 50)), UUPointBase(1, 0));
    EXPECT_EQ(view.ViewToStage(UUPointBase(1, 0)), UUPointBase(100, 50));
    view.SetVisible(kMMHidden);
    services.invalid.clear();
    view.SetScrollOffset({2, 0});
    EXPECT_TRUE(services.invalid.empty());
    EXPECT_EQ(view.GetScrollOffset(), UUPointBase(2, 0));
}

TEST_F(ViewTest, VisibilityBoxAndLayerChangesInvalidateAsTheyShould)
{
    MMView view(&services, &enclosure, kViewBox, 0);
    services.invalid.clear();
    view.SetVisible(kMMVisible);
    EXPECT_TRUE(services.invalid.empty());
    EXPECT_TRUE(services.visibilityChanges.empty());
    view.SetVisible(kMMHidden);
    ASSERT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(services.visibilityChanges.size(), 1u);
    // Hiding gives up a mouse context that runs through the view.
    ASSERT_EQ(services.released.size(), 1u);
    EXPECT_EQ(services.released[0], &view);
    // Hidden: moving and relayering invalidate nothing.
    view.SetBox(UUBoxBase(0, 0, 10, 10));
    view.SetLayer(4);
    EXPECT_EQ(services.invalid.size(), 1u);
    view.SetVisible(kMMVisible);
    services.invalid.clear();
    view.SetBox(UUBoxBase(5, 5, 20, 20));
    ASSERT_EQ(services.invalid.size(), 2u);
    EXPECT_EQ(services.invalid[0], UUBoxBase(0, 0, 10, 10));
    EXPECT_EQ(services.invalid[1], UUBoxBase(5, 5, 20, 20));
    view.SetLayer(6);
    EXPECT_EQ(services.invalid.size(), 3u);
    EXPECT_EQ(view.GetLayer(), 6);
}

// The act keeps its views sorted by layer when a view changes its layer;
// views of equal layers keep the order they had.
TEST(ViewLayers, ChangingALayerKeepsTheActsViewsSorted)
{
    MMTestStage stage;
    MMTestAct act(&stage);
    MM2DPlanarEnclosure enclosure(&stage);
    const UUBoxBase box(0, 0, 10, 10);
    MM2DPlanarView low(&act.GetViewServices(), &enclosure, box, 1);
    MM2DPlanarView middle(&act.GetViewServices(), &enclosure, box, 5);
    MM2DPlanarView high(&act.GetViewServices(), &enclosure, box, 9);
    const auto order = [&] {
        std::vector<MMView*> views;
        for (MMView* v : act.GetViews())
            views.push_back(v);
        return views;
    };
    EXPECT_EQ(order(), (std::vector<MMView*>{&low, &middle, &high}));
    high.SetLayer(0);
    EXPECT_EQ(order(), (std::vector<MMView*>{&high, &low, &middle}));
    low.SetLayer(5);
    EXPECT_EQ(order(), (std::vector<MMView*>{&high, &low, &middle}));
    low.SetLayer(7);
    EXPECT_EQ(order(), (std::vector<MMView*>{&high, &middle, &low}));
    // Hidden views are kept in order too.
    middle.SetVisible(kMMHidden);
    middle.SetLayer(8);
    EXPECT_EQ(order(), (std::vector<MMView*>{&high, &low, &middle}));
}

TEST_F(ViewTest, DrawsTheDirtyPartInViewCoordinatesThroughTheSurfaceOriginAndClip)
{
    MMDrawingSurface* surface = MMDrawingSurface::Create(32, UUBoxBase(0, 0, 400, 300), nullptr);
    ASSERT_NE(surface, nullptr);
    stage.surface = surface;
    MM2DPlanarView view(&services, &enclosure, kViewBox, 0);
    view.SetScrollOffset({20, 10});
    RecordingVisual visual(UUBoxBase(0, 0, 1000, 1000), 0);
    enclosure.AddVisual(&visual);

    MMRectangleList dirty;
    dirty.Add(UUBoxBase(90, 40, 120, 70));   // overlaps the view's top-left corner
    dirty.Add(UUBoxBase(300, 0, 320, 300));  // only touches its right edge
    view.Draw(dirty);
    ASSERT_EQ(visual.clips.size(), 1u);
    EXPECT_EQ(visual.clips[0], UUBoxBase(20, 10, 40, 30));
    EXPECT_EQ(visual.origins[0], UUPointBase(-80, -40));
    // Restored afterwards.
    EXPECT_EQ(surface->GetOrigin(), UUPointBase(0, 0));
    EXPECT_EQ(surface->GetClip(), UUBoxBase(0, 0, 400, 300));

    // A region that only touches the edge draws nothing.
    view.Draw(MMRectangleList(UUBoxBase(300, 0, 320, 300)));
    EXPECT_EQ(visual.clips.size(), 1u);

    // A solid box lands at the scrolled stage position, cut to the view.
    MM2DSolidBoxVisual box(MMColor::FromRGB(0xAA, 0xBB, 0xCC), UUBoxBase(10, 5, 30, 25), 1);
    enclosure.AddVisual(&box);
    view.Draw(MMRectangleList(UUBoxBase(0, 0, 400, 300)));
    OSDrawingSurface* pixels = surface->GetPixels();
    const auto at = [&](int32_t x, int32_t y) {
        uint32_t v;
        std::memcpy(&v, pixels->PixelAt(x, y), 4);
        return v;
    };
    EXPECT_EQ(at(100, 50), 0x00AABBCCu);
    EXPECT_EQ(at(109, 64), 0x00AABBCCu);
    EXPECT_EQ(at(110, 64), 0u);
    EXPECT_EQ(at(99, 50), 0u);
    EXPECT_EQ(at(100, 49), 0u);
    enclosure.RemoveVisual(&box);
    enclosure.RemoveVisual(&visual);
    UUOwned<MMDrawingSurface>::DestroyObject(surface);
}

TEST_F(ViewTest, HitTestsInViewCoordinatesAndJoinsTheViewPath)
{
    MMView view(&services, &enclosure, kViewBox, 0);
    view.SetScrollOffset({20, 10});
    MM2DBoxVisual area(UUBoxBase(20, 10, 30, 20), 0);
    enclosure.AddVisual(&area);
    MMMouseContext opaque;
    view.HitTest({105, 55}, opaque);
    EXPECT_EQ(opaque.GetHitKind(), kMMHitOpaque);
    EXPECT_EQ(opaque.GetViewCount(), 0);
    area.SetInterpreter(reinterpret_cast<MMMouseInterpreter*>(&area));
    MMMouseContext found;
    view.HitTest({105, 55}, found);
    EXPECT_EQ(found.GetHitKind(), kMMHitInterpreter);
    ASSERT_EQ(found.GetViewCount(), 1);
    EXPECT_EQ(found.GetView(0), &view);
    MMMouseContext missed;
    view.HitTest({115, 65}, missed);
    EXPECT_EQ(missed.GetHitKind(), kMMHitNothing);
    enclosure.RemoveVisual(&area);
}

// The whole road of a picture to the screen: a picture visual in an
// enclosure, seen through a scrolled planar view, drawn into the drawing
// surface over a dirty rectangle and presented into a frame buffer.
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
