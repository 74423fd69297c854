/*
 * Replaces the surroundings of a view with recorders, so tests can check which calls an enclosure
 * or visual causes. A change in a visual goes through the enclosure to the view, and the view's
 * InvalidateRect call ends up in the services' list. Drawing goes the other way: the enclosure
 * asks the stage for its surface, and the test reads the pixels back with At.
 */
#pragma once
// An act stand-in for views, a stage stand-in for enclosures and a fixture
// for the visual tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/uu/UUOwned.h"
#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMEnclosure.h"
#include "mmfw/view/MMView.h"
#include "platform/OSDrawingSurface.h"

class RecordingViewServices : public MMViewServices {
public:
    MMAct* GetAct() override { return nullptr; }
    void AddView(MMView* view) override { added.push_back(view); }
    void RemoveView(MMView* view) override { removed.push_back(view); }
    void SortViews() override { ++sorts; }
    void OnViewVisibilityChanged(MMView* view) override { visibilityChanges.push_back(view); }
    // Appends one entry per call without merging, so tests can check the number of boxes as well
    // as their order.
    void InvalidateRect(const UUBoxBase& box) override { invalid.push_back(box); }
    void ReleaseMouseContext(MMView* view) override { released.push_back(view); }

    std::vector<MMView*> added;
    std::vector<MMView*> removed;
    std::vector<MMView*> visibilityChanges;
    std::vector<MMView*> released;
    std::vector<UUBoxBase> invalid;
    int32_t sorts = 0;
};

class SurfaceStage : public MMDrawingSurfaceSource {
public:
    MMDrawingSurface* GetDrawingSurface() const override { return surface; }
    MMDrawingSurface* surface = nullptr;
};

// A view at the stage origin, so invalidated boxes read in enclosure
// coordinates.
class VisualTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The enclosure already holds the stage's address by now; it sees this surface because the
        // stage is asked again at each draw.
        surface = MMDrawingSurface::Create(32, UUBoxBase(0, 0, 64, 48), nullptr);
        stage.surface = surface;
    }
    void TearDown() override { UUOwned<MMDrawingSurface>::DestroyObject(surface); }

    // Reads a whole 32-bit pixel, so it fits the 32-bit surface from SetUp; the coordinates must
    // lie within 64 x 48.
    uint32_t At(int32_t x, int32_t y)
    {
        uint32_t v;
        std::memcpy(&v, surface->GetPixels()->PixelAt(x, y), 4);
        return v;
    }

    // The order matters: the enclosure takes the stage's address, and the view takes those of
    // services and enclosure. Destruction runs in reverse, so the view goes first.
    RecordingViewServices services;
    SurfaceStage stage;
    MMDrawingSurface* surface = nullptr;
    MM2DPlanarEnclosure enclosure{&stage};
    MMView view{&services, &enclosure, UUBoxBase(0, 0, 64, 48), 0};
};
