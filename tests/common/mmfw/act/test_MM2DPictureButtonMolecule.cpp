// The picture-button molecule: a click, hiding while tracking, destruction
// and joining its enclosure.
#include <gtest/gtest.h>

#include <vector>

#include "MoleculeTestSupport.h"
#include "mmfw/act/MM2DPictureButtonMolecule.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

// Two opaque 10 x 10 pictures of file 2: 0 normal, 1 highlighted.
std::vector<uint8_t> ButtonFile()
{
    PictureFileWriter writer(false, 2);
    for (uint32_t colour : {0x00112233u, 0x00445566u}) {
        TestPicture p;
        p.width = 10;
        p.height = 10;
        // One value for each pixel, 10 * 10 = 100.
        p.pixels.assign(100, colour);
        writer.AddPicture(p);
    }
    return writer.Build();
}

// Picture index of file 2, the file these tests write.
MMResourceReference Picture(uint16_t index)
{
    return PictureReference(2, index);
}

class PictureButtonTest : public VisualMoleculeTest {
protected:
    LoaderHolder loader{ButtonFile()};
    // The button covers (20, 20) to (30, 30) in the enclosure. The fixture's view starts at stage
    // point (100, 50), so on the stage that is (120, 70) to (130, 80), where the presses below
    // aim.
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
    // Stage (300, 200) is enclosure (200, 150), which is still inside the view but off the button.
    Mouse(300, 200, kHeld); // dragged off: captured, unlit
    EXPECT_TRUE(act.IsCaptured());
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 0);
    Mouse(126, 76, kHeld); // back on
    Mouse(126, 76, kRelease);
    // The action is a callback on the scene's task group, so the count is read only after a frame
    // has run.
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
    // The cast relies on the molecule having a push-button interpreter; that type is needed for
    // IsTracking.
    auto* interpreter = static_cast<MM2DPushButtonInterpreter*>(button.GetInterpreter());
    ASSERT_TRUE(interpreter->IsTracking());
    // Hiding has to end the tracking at once, or the release that follows would still count as a
    // click.
    button.SetVisibility(kMMHidden);
    EXPECT_FALSE(interpreter->IsTracking());
    EXPECT_FALSE(act.IsCaptured());
    EXPECT_EQ(button.GetVisual()->GetHighlight(), 0);
    Mouse(125, 75, kRelease);
    // A fresh press and release at the same place shows that the mouse does not find the hidden
    // button either.
    Mouse(125, 75, kPress);
    Mouse(125, 75, kRelease);
    RunFrame();
    EXPECT_EQ(fired, 0);
    // Even handed events directly, a hidden button is never inside.
    EXPECT_TRUE(interpreter->HandleEvent({0, 25, 25, kPress}));
    // The points are in the enclosure's coordinates, as no view translates them. The press answers
    // true to ask for the capture and the release false, and neither leads to the action.
    EXPECT_FALSE(interpreter->HandleEvent({0, 25, 25, kRelease}));
    RunFrame();
    EXPECT_EQ(fired, 0);
}

TEST_F(PictureButtonTest, DestroyingTheButtonLeavesNothingBehind)
{
    auto* button = ALMake<MM2DPictureButtonMolecule>(&scene, NewButton(), Action(), nullptr);
    Mouse(125, 75, kPress);
    // Destroyed between press and release, when the act still holds the capture and the
    // interpreter. Both must go, or the next mouse event would be sent to a dead object.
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
        // Made without a picture, so there is nothing to take a size from and the bounds are
        // empty.
        MM2DPictureMolecule empty(&scene, UUPointBase(5, 5), 1);
        EXPECT_TRUE(empty.GetVisual()->GetBounds().IsEmpty());
    }
    EXPECT_TRUE(enclosure.GetVisuals().IsEmpty());
}

} // namespace
