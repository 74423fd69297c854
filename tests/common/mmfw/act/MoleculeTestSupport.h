#pragma once
// Molecules with visuals, seen through a real enclosure and view of an act,
// for the molecule tests of this folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mmfw/act/MMMolecule.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/view/MMEnclosure.h"
#include "support/mmfw/MMTestCallbacks.h"
#include "support/mmfw/MMTestStage.h"

using Log = std::vector<std::string>;

constexpr uint32_t kPress = kMMMouseButtonDown | kMMMouseWentDown;
constexpr uint32_t kHeld = kMMMouseButtonDown;
constexpr uint32_t kRelease = kMMMouseWentUp;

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
