// Molecules with visuals, seen through a real enclosure and view of an act:
// mouse routing to their interpreters, hiding and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmfw/act/MM2DPictureButtonMolecule.h"
#include "mmfw/act/MMMolecule.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "mmfw/view/MM2DVisual.h"
#include "mmfw/view/MMEnclosure.h"
#include "support/mmfw/MMTestCallbacks.h"
#include "support/mmfw/MMTestInterpreter.h"
#include "support/mmfw/MMTestStage.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

using Log = std::vector<std::string>;

constexpr uint32_t kPress = kMMMouseButtonDown | kMMMouseWentDown;
constexpr uint32_t kHeld = kMMMouseButtonDown;
constexpr uint32_t kRelease = kMMMouseWentUp;

// Two opaque 10 x 10 pictures of file 2: 0 normal, 1 highlighted.
std::vector<uint8_t> ButtonFile()
{
    PictureFileWriter writer(false, 2);
    for (uint32_t colour : {0x00112233u, 0x00445566u}) {
        TestPicture p;
        p.width = 10;
        p.height = 10;
        p.pixels.assign(100, colour);
        writer.AddPicture(p);
    }
    return writer.Build();
}

MMResourceReference Picture(uint16_t index)
{
    MMResourceReference r;
    r.SetPicture(MMMakeResourceID(2, index));
    return r;
}

class VisualMoleculeTest : public ::testing::Test {
protected:
    void Mouse(int32_t x, int32_t y, uint32_t flags) { act.HandleMouseEvent({0, x, y, flags}); }
    void RunFrame() { stage.taskManager.RunUntil(stage.taskManager.GetTime() + 1); }
    MMTaskCallback Action()
    {
        return MMTaskCallback(scene.GetTaskGroup(), MMTestCallback([this] { ++fired; }));
    }

    Log log;
    MMTestStage stage;
    MMTestAct act{&stage};
    MM2DPlanarEnclosure enclosure{&stage};
    // The view shows the enclosure from stage point (100, 50).
    MM2DPlanarView view{&act.GetViewServices(), &enclosure, UUBoxBase(100, 50, 400, 300), 0};
    MMScene scene{&act.GetSceneServices(), &enclosure};
    int32_t fired = 0;
};

TEST_F(VisualMoleculeTest, MouseMoleculeFiresOnAPressInsideItsBox)
{
    MM2DMouseVisualMolecule molecule(&scene, Action(), UUBoxBase(10, 10, 30, 30), 1, stage.GetCursor(1));
    EXPECT_EQ(enclosure.GetVisuals().GetCount(), 1);
    Mouse(115, 65, kPress); // enclosure point (15, 15)
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), molecule.GetInterpreter());
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), stage.GetCursor(1));
    Mouse(115, 65, kRelease);
    Mouse(140, 65, kPress); // outside the box
    RunFrame();
    EXPECT_EQ(fired, 1);
}

TEST_F(VisualMoleculeTest, HidingAMouseMoleculeReleasesTheContext)
{
    auto* interpreter = ALMake<MMTestInterpreter>(&act, "box", &log, stage.GetCursor(2));
    MM2DMouseVisualMolecule molecule(&scene, interpreter, UUBoxBase(0, 0, 50, 50), 1);
    Mouse(110, 60, 0);
    ASSERT_EQ(act.GetMouseContext().GetInterpreter(), interpreter);
    molecule.SetVisibility(kMMHidden);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(log, (Log{"box enter", "box event", "box leave"}));
    EXPECT_EQ(stage.cursorControl.GetShownCursor(), stage.GetCursor(0));
    // Hidden, it is not hit again.
    Mouse(111, 61, 0);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    molecule.SetVisibility(kMMVisible);
    Mouse(112, 62, 0);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), interpreter);
}

TEST_F(VisualMoleculeTest, DestroyingAMouseMoleculeReleasesTheContextAndLeavesTheEnclosure)
{
    auto* molecule = ALMake<MM2DMouseVisualMolecule>(&scene, ALMake<MMTestInterpreter>(&act, "box", &log),
                                                    UUBoxBase(0, 0, 50, 50), 1);
    Mouse(110, 60, 0);
    UUOwned<MMMolecule>::DestroyObject(molecule);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(log.back(), "box leave");
    EXPECT_TRUE(enclosure.GetVisuals().IsEmpty());
}

TEST_F(VisualMoleculeTest, PlanarMoleculeMovesAndLayersItsVisual)
{
    MM2DMouseVisualMolecule molecule(&scene, Action(), UUBoxBase(0, 0, 10, 10), 3, nullptr);
    EXPECT_EQ(molecule.GetLayer(), 3);
    molecule.SetLayer(7);
    molecule.SetPosition({40, 40});
    EXPECT_EQ(molecule.GetLayer(), 7);
    EXPECT_EQ(molecule.GetPosition(), UUPointBase(40, 40));
    Mouse(145, 95, kPress); // enclosure (45, 45): inside the moved box
    RunFrame();
    EXPECT_EQ(fired, 1);
}

class PictureButtonTest : public VisualMoleculeTest {
protected:
    LoaderHolder loader{ButtonFile()};
    MM2DPictureButtonVisual* NewButton()
    {
        return ALMake<MM2DPictureButtonVisual>(Picture(0), Picture(1), UUPointBase(20, 20), 1);
    }
};

TEST_F(PictureButtonTest, ClickFiresOnceWhenReleasedOverTheButton)
{
    ASSERT_NE(loader.loader, nullptr);
    MM2DPictureButtonMolecule button(&scene, NewButton(), Action(), nullptr);
    Mouse(125, 75, kPress); // enclosure (25, 25)
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 1);
    Mouse(300, 200, kHeld); // dragged off: captured, unlit
    EXPECT_TRUE(act.IsCaptured());
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 0);
    Mouse(126, 76, kHeld); // back on
    Mouse(126, 76, kRelease);
    RunFrame();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 0);

    // Released off the button: nothing.
    Mouse(125, 75, kPress);
    Mouse(300, 200, kHeld);
    Mouse(300, 200, kRelease);
    RunFrame();
    EXPECT_EQ(fired, 1);
}

TEST_F(PictureButtonTest, HidingATrackingButtonEndsTrackingAndItNeverFires)
{
    MM2DPictureButtonMolecule button(&scene, NewButton(), Action(), nullptr);
    Mouse(125, 75, kPress);
    auto* interpreter = static_cast<MM2DPushButtonInterpreter*>(button.GetInterpreter());
    ASSERT_TRUE(interpreter->IsTracking());
    button.SetVisibility(kMMHidden);
    EXPECT_FALSE(interpreter->IsTracking());
    EXPECT_FALSE(act.IsCaptured());
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 0);
    Mouse(125, 75, kRelease);
    Mouse(125, 75, kPress);
    Mouse(125, 75, kRelease);
    RunFrame();
    EXPECT_EQ(fired, 0);
    // Even handed events directly, a hidden button is never inside.
    EXPECT_TRUE(interpreter->HandleEvent({0, 25, 25, kPress}));
    EXPECT_FALSE(interpreter->HandleEvent({0, 25, 25, kRelease}));
    RunFrame();
    EXPECT_EQ(fired, 0);
}

TEST_F(PictureButtonTest, DestroyingTheButtonLeavesNothingBehind)
{
    auto* button = ALMake<MM2DPictureButtonMolecule>(&scene, NewButton(), Action(), nullptr);
    Mouse(125, 75, kPress);
    UUOwned<MMMolecule>::DestroyObject(button);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_FALSE(act.IsCaptured());
    EXPECT_TRUE(enclosure.GetVisuals().IsEmpty());
}

TEST_F(PictureButtonTest, PictureMoleculeJoinsAndLeavesTheEnclosure)
{
    {
        MM2DPictureMolecule picture(&scene, Picture(0), UUPointBase(0, 0), 2);
        EXPECT_EQ(enclosure.GetVisuals().GetCount(), 1);
        picture.SetVisibility(kMMHidden);
        EXPECT_EQ(picture.GetVisual()->GetVisibility(), kMMHidden);
        MM2DPictureMolecule empty(&scene, UUPointBase(5, 5), 1);
        EXPECT_TRUE(empty.GetVisual()->GetBounds().IsEmpty());
    }
    EXPECT_TRUE(enclosure.GetVisuals().IsEmpty());
}

} // namespace
