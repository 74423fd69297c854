/*
 * Checks the order in which an enclosure passes draws and hit tests to its visuals and invalidated
 * boxes to its views. The fakes append their names to a log string shared through the fixture, so
 * one string comparison covers both who was called and in what order. Layers decide the order:
 * additions may leave the list unsorted, and the next draw or hit test sorts it before walking it,
 * upwards for drawing and downwards for hits. The fixture clears the log before each of its Draw
 * and HitTest calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mmfw/input/MMMouseContext.h"
#include "mmfw/view/MMEnclosure.h"
#include "mmfw/view/MMView.h"
#include "mmfw/view/MMVisual.h"
#include "support/mmfw/MMTestPrinting.h"

namespace {

// The surface is only passed along, never used, so any address serves.
char gSurfaceStandIn;
MMDrawingSurface* const kSurface = reinterpret_cast<MMDrawingSurface*>(&gSurfaceStandIn);

class FakeStage : public MMDrawingSurfaceSource {
public:
    MMDrawingSurface* GetDrawingSurface() const override { return surface; }
    MMDrawingSurface* surface = kSurface;
};

// Records its draws and hit tests in a shared log; answers hits as told.
class FakeVisual : public MMVisual {
public:
    // FallThrough leaves the context untouched, so the search goes on to the visual below; the
    // other two record a hit, which ends it.
    enum Answer { FallThrough, Opaque, Interpreter };

    FakeVisual(std::string name, int32_t layer, std::string* log, Answer answer = FallThrough)
        : MMVisual(layer), name_(std::move(name)), log_(log), answer_(answer)
    {
    }
    void Draw(const MMDrawRequest& request) override
    {
        *log_ += "d" + name_ + " ";
        // Keeps a copy, so a test can look at the surface and region after the draw has returned.
        lastRequest = request;
    }
    void HitTest(UUPointBase point, MMMouseContext& context) override
    {
        *log_ += "h" + name_ + " ";
        lastPoint = point;
        if (answer_ == Opaque)
            context.SetOpaque();
        else if (answer_ == Interpreter)
            context.SetInterpreter(reinterpret_cast<MMMouseInterpreter*>(this));
    }
    // Counts calls that arrive through the virtual method, then lets the base class store the
    // pointer. A call written as MMVisual::SetEnclosure goes past this counter.
    void SetEnclosure(MMEnclosure* enclosure) override
    {
        ++enclosureCalls;
        MMVisual::SetEnclosure(enclosure);
    }

    MMDrawRequest lastRequest;
    UUPointBase lastPoint;
    int32_t enclosureCalls = 0;

private:
    std::string name_;
    std::string* log_;
    Answer answer_;
};

// Stands in for a view that merely receives invalidated boxes; the remaining overrides are empty
// because these tests need nothing from them.
class FakeView : public MMView {
public:
    FakeView(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
    void Detach() override {}
    void Draw(const MMRectangleList&) override {}
    void HitTest(UUPointBase, MMMouseContext&) override {}
    void Invalidate(const UUBoxBase& box) override
    {
        *log_ += name_ + " ";
        boxes.push_back(box);
    }
    void ApplyVisibility(MMVisibility) override {}
    void SetBox(const UUBoxBase&) override {}
    void SetLayer(int32_t) override {}
    void ApplyScrollOffset(UUPointBase) override {}

    std::vector<UUBoxBase> boxes;

private:
    std::string name_;
    std::string* log_;
};

class EnclosureTest : public testing::Test {
protected:
    // The region has to be non-empty, since the enclosure skips drawing altogether for an empty
    // one.
    std::string Draw()
    {
        log.clear();
        enclosure.Draw(MMRectangleList(UUBoxBase{0, 0, 640, 480}));
        return log;
    }
    // Takes the context from the caller, for tests that look at the kind of hit as well as the
    // order; the version without arguments throws it away.
    std::string HitTest(MMMouseContext& context)
    {
        log.clear();
        enclosure.HitTest({5, 6}, context);
        return log;
    }
    std::string HitTest()
    {
        MMMouseContext context;
        return HitTest(context);
    }

    FakeStage stage;
    MM2DPlanarEnclosure enclosure{&stage};
    std::string log;
};

TEST_F(EnclosureTest, DrawsBottomLayerFirstAndHitTestsTopFirst)
{
    FakeVisual a("5", 5, &log), b("3", 3, &log), c("7", 7, &log);
    enclosure.AddVisual(&a);
    enclosure.AddVisual(&b);
    enclosure.AddVisual(&c);
    // Adding layer 3 after layer 5 breaks the ascending order, but the sort waits until the draw
    // below.
    EXPECT_FALSE(enclosure.IsSorted());
    EXPECT_EQ(Draw(), "d3 d5 d7 ");
    EXPECT_TRUE(enclosure.IsSorted());
    EXPECT_EQ(HitTest(), "h7 h5 h3 ");
    EXPECT_EQ(a.lastPoint, UUPointBase(5, 6));
}

TEST_F(EnclosureTest, EqualLayersDrawInAddedOrderAndHitLaterFirst)
{
    FakeVisual a("a", 2, &log), b("b", 1, &log), c("c", 2, &log), d("d", 1, &log);
    for (FakeVisual* v : {&a, &b, &c, &d})
        enclosure.AddVisual(v);
    // The sort must be stable. With layers 2, 1, 2, 1 for a, b, c and d, layer 1 gives b and d,
    // then layer 2 gives a and c, both in the order they were added.
    EXPECT_EQ(Draw(), "db dd da dc ");
    // Exactly the drawing order reversed, so among equal layers the visual drawn last, and thus
    // seen on top, gets the mouse first.
    EXPECT_EQ(HitTest(), "hc ha hd hb ");
}

TEST_F(EnclosureTest, AscendingAdditionsNeverNeedASort)
{
    FakeVisual a("a", 1, &log), b("b", 1, &log), c("c", 4, &log);
    for (FakeVisual* v : {&a, &b, &c})
        enclosure.AddVisual(v);
    // Layers 1, 1, 4 are already ascending, and an equal layer does not count as out of order.
    // Adding 3 behind 4 does.
    EXPECT_TRUE(enclosure.IsSorted());
    FakeVisual d("d", 3, &log);
    enclosure.AddVisual(&d);
    EXPECT_FALSE(enclosure.IsSorted());
    EXPECT_EQ(Draw(), "da db dd dc ");
}

TEST_F(EnclosureTest, HiddenVisualsNeitherDrawNorTakeHits)
{
    FakeVisual low("low", 1, &log), hidden("hidden", 2, &log, FakeVisual::Opaque), top("top", 3, &log);
    for (FakeVisual* v : {&low, &hidden, &top})
        enclosure.AddVisual(v);
    // The hidden visual would answer Opaque if it were asked. The search would then stop there, so
    // seeing "hlow" in the log shows that it was passed over.
    hidden.ApplyVisibility(kMMHidden);
    EXPECT_EQ(Draw(), "dlow dtop ");
    MMMouseContext context;
    EXPECT_EQ(HitTest(context), "htop hlow ");
    EXPECT_EQ(context.GetHitKind(), kMMHitNothing);
}

TEST_F(EnclosureTest, AHitStopsTheSearch)
{
    FakeVisual low("low", 1, &log), button("button", 2, &log, FakeVisual::Interpreter),
        cover("cover", 3, &log, FakeVisual::Opaque), glass("glass", 4, &log);
    for (FakeVisual* v : {&low, &button, &glass})
        enclosure.AddVisual(v);
    MMMouseContext context;
    // The glass lets the hit through and the button takes it, so "low" at the bottom is not asked.
    EXPECT_EQ(HitTest(context), "hglass hbutton ");
    EXPECT_EQ(context.GetHitKind(), kMMHitInterpreter);
    EXPECT_EQ(context.GetInterpreter(), reinterpret_cast<MMMouseInterpreter*>(&button));

    // An opaque visual hides everything below it from the mouse.
    enclosure.AddVisual(&cover);
    // A fresh context is needed because the first one already holds a hit. The cover, at layer 3,
    // was added after the glass at layer 4, so the hit test has to sort as well: walking the
    // unsorted list backwards would ask the cover first.
    MMMouseContext second;
    EXPECT_EQ(HitTest(second), "hglass hcover ");
    EXPECT_EQ(second.GetHitKind(), kMMHitOpaque);
    EXPECT_EQ(second.GetInterpreter(), nullptr);
}

TEST_F(EnclosureTest, DrawRequestCarriesTheStageSurfaceAndTheRegion)
{
    FakeVisual a("a", 1, &log);
    enclosure.AddVisual(&a);
    MMRectangleList region;
    region.Add({0, 0, 10, 10});
    region.Add({20, 20, 30, 30});
    enclosure.Draw(region);
    EXPECT_EQ(a.lastRequest.surface, kSurface);
    EXPECT_EQ(a.lastRequest.region, region);

    // The stage may replace its surface; the next draw uses the new one.
    stage.surface = nullptr;
    enclosure.Draw(region);
    // The visual is still called when there is no surface, so a Draw override has to cope with a
    // null one.
    EXPECT_EQ(a.lastRequest.surface, nullptr);

    MM2DPlanarEnclosure orphan(nullptr);
    orphan.AddVisual(&a);
    // Set to a non-null value first, so that the null found afterwards must come from the orphan's
    // draw and not from the one before it.
    a.lastRequest.surface = kSurface;
    orphan.Draw(region);
    EXPECT_EQ(a.lastRequest.surface, nullptr);
    // The orphan is destroyed before the visual, which would otherwise keep a pointer to an
    // enclosure that is gone.
    orphan.RemoveVisual(&a);
}

TEST_F(EnclosureTest, DrawingAnEmptyRegionDoesNotSortOrDraw)
{
    FakeVisual a("a", 5, &log), b("b", 3, &log);
    enclosure.AddVisual(&a);
    enclosure.AddVisual(&b);
    log.clear();
    enclosure.Draw(MMRectangleList());
    EXPECT_EQ(log, "");
    // Layer 3 was added after layer 5 and the list is still unsorted, which shows that the empty
    // region is noticed before the sort.
    EXPECT_FALSE(enclosure.IsSorted());
}

TEST_F(EnclosureTest, LayerChangesSortAgain)
{
    FakeVisual a("a", 1, &log), b("b", 2, &log), c("c", 3, &log);
    for (FakeVisual* v : {&a, &b, &c})
        enclosure.AddVisual(v);
    EXPECT_EQ(Draw(), "da db dc ");
    a.ApplyLayer(9);
    // The test does by hand what is needed after a layer change: it marks the order as stale, and
    // the next draw sorts the layers 9, 2, 3 into b, c, a.
    enclosure.MarkUnsorted();
    EXPECT_EQ(Draw(), "db dc da ");
    EXPECT_EQ(HitTest(), "ha hc hb ");
}

TEST_F(EnclosureTest, VisualsLearnTheirEnclosure)
{
    FakeVisual a("a", 1, &log);
    enclosure.AddVisual(&a);
    EXPECT_EQ(a.GetEnclosure(), &enclosure);
    EXPECT_EQ(a.enclosureCalls, 1);

    // Set only when it differs.
    FakeVisual b("b", 2, &log);
    // Calls the base method directly, so the pointer is set without being counted. AddVisual then
    // finds its own address there already and makes no call, which keeps the count at 0.
    b.MMVisual::SetEnclosure(&enclosure);
    enclosure.AddVisual(&b);
    EXPECT_EQ(b.enclosureCalls, 0);

    enclosure.RemoveVisual(&a);
    EXPECT_EQ(a.GetEnclosure(), nullptr);
    // One call from adding and one from removing, the second with null.
    EXPECT_EQ(a.enclosureCalls, 2);
    EXPECT_EQ(Draw(), "db ");

    // Removing a visual that is not held changes nothing.
    FakeVisual stranger("s", 1, &log);
    enclosure.RemoveVisual(&stranger);
    // Removing the same visual twice is allowed; the second time it is no longer held, and b
    // remains the only one.
    enclosure.RemoveVisual(&a);
    EXPECT_EQ(stranger.enclosureCalls, 0);
    EXPECT_EQ(enclosure.GetVisuals().GetCount(), 1);
    EXPECT_EQ(Draw(), "db ");
}

TEST_F(EnclosureTest, InvalidateReachesEveryViewInOrder)
{
    FakeView first("first", &log), second("second", &log);
    enclosure.AddView(&first);
    enclosure.AddView(&second);
    log.clear();
    enclosure.Invalidate({1, 2, 3, 4});
    EXPECT_EQ(log, "first second ");
    // The box arrives with its coordinates unchanged.
    EXPECT_EQ(second.boxes, (std::vector<UUBoxBase>{{1, 2, 3, 4}}));

    log.clear();
    // Covers the default box, zero width (x from 1 to 1), zero height (y from 5 to 5) and reversed
    // edges (9 to 1). Such boxes hold no pixels and must not reach the views.
    for (const UUBoxBase empty : {UUBoxBase(), UUBoxBase(1, 1, 1, 5), UUBoxBase(1, 5, 9, 5), UUBoxBase(9, 9, 1, 1)})
        enclosure.Invalidate(empty);
    EXPECT_EQ(log, "");

    enclosure.RemoveView(&first);
    // The second removal finds nothing and must leave the other view in place.
    enclosure.RemoveView(&first);
    enclosure.Invalidate({0, 0, 1, 1});
    EXPECT_EQ(log, "second ");
}

} // namespace
