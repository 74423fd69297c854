// Molecules with visuals, seen through a real enclosure and view of an act:
// mouse routing to their interpreters, hiding and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MoleculeTestSupport.h"
#include "mmfw/act/MMMolecule.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/view/MM2DVisual.h"
#include "support/mmfw/MMTestInterpreter.h"

namespace {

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

// The callbacks a molecule posts to itself (hide, key focus) are cancelled
// when it goes: none runs on the destroyed molecule, and a copy kept and
// posted later does nothing.
TEST_F(VisualMoleculeTest, PostedCallbacksOfADestroyedMoleculeNeverRun)
{
    auto* molecule = ALMake<MM2DMouseVisualMolecule>(&scene, Action(), UUBoxBase(0, 0, 50, 50), 1, nullptr);
    const MMTaskCallback hide = molecule->MakeHideCallback();
    const MMTaskCallback focus = molecule->MakeKeyFocusCallback();
    const int32_t before = stage.taskManager.GetTaskCount();
    hide.Post();
    focus.Post();
    EXPECT_EQ(stage.taskManager.GetTaskCount(), before + 2);
    UUOwned<MMMolecule>::DestroyObject(molecule);
    EXPECT_EQ(stage.taskManager.GetTaskCount(), before);
    hide.Post();
    focus.Post();
    RunFrame();
    EXPECT_EQ(scene.GetKeyFocus(), nullptr);
    EXPECT_EQ(stage.taskManager.GetTaskCount(), 0);
}

// A molecule that hides when the pointer leaves it, destroyed while the
// pointer is over it: the leave posted on the way out never reaches it.
TEST_F(VisualMoleculeTest, LeaveCallbackPostedWhileTheMoleculeGoesNeverRuns)
{
    auto* interpreter = ALMake<MMTrackActivationInterpreter>(&act, Action(), nullptr);
    auto* molecule = ALMake<MM2DMouseVisualMolecule>(&scene, interpreter, UUBoxBase(0, 0, 50, 50), 1);
    interpreter->SetLeaveCallback(molecule->MakeHideCallback());
    Mouse(110, 60, 0);
    ASSERT_EQ(act.GetMouseContext().GetInterpreter(), interpreter);
    RunFrame();
    const int32_t before = stage.taskManager.GetTaskCount();
    UUOwned<MMMolecule>::DestroyObject(molecule);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(stage.taskManager.GetTaskCount(), before);
    RunFrame();
    EXPECT_EQ(fired, 0);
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

} // namespace
