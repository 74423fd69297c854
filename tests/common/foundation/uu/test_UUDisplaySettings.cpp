/*
 * Requests display modes through UUDisplaySettings and reads the outcome back from the OS layer,
 * which runs on a headless backend. The fixture gives that backend four modes and a 1280x1024x32
 * desktop before each test. A test sets a request, applies it, then compares the current mode, the
 * changed flag or the backend's change count before or after Restore.
 */
#include <gtest/gtest.h>

#include "foundation/uu/UUDisplaySettings.h"
#include "platform/OSDisplay.h"
#include "support/platform/HeadlessHarness.h"

namespace {

class DisplaySettings : public testing::Test {
protected:
    void SetUp() override
    {
        const OSDisplayMode modes[] = {{640, 480, 32}, {640, 480, 16}, {1280, 1024, 16}, {1280, 1024, 32}};
        harness.Backend().SetDisplayModes(modes, 4, {1280, 1024, 32});
    }
    HeadlessHarness harness;
};

TEST_F(DisplaySettings, FullScreenChangeIsRestored)
{
    UUDisplaySettings settings;
    EXPECT_FALSE(settings.HasRequest());
    settings.SetRequestedMode({640, 480}, 32, UUDisplaySettings::kPlacementFullScreen);
    ASSERT_TRUE(settings.Apply());
    EXPECT_TRUE(settings.IsChanged());
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{640, 480, 32}));
    settings.Restore();
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1280, 1024, 32}));
}

TEST_F(DisplaySettings, AlreadyThereChangesNothingAndRestoreDoesNothing)
{
    UUDisplaySettings settings;
    settings.SetRequestedMode({1280, 1024}, 32, UUDisplaySettings::kPlacementFullScreen);
    ASSERT_TRUE(settings.Apply());
    EXPECT_FALSE(settings.IsChanged());
    settings.Restore();
    EXPECT_EQ(harness.Backend().GetModeChangeCount(), 0);
}

TEST_F(DisplaySettings, DepthOnlyChangeKeepsTheDesktopSize)
{
    UUDisplaySettings settings;
    // Placement 1 takes only the depth from the request: 640x480 at 16 bits ends as 1280x1024 at
    // 16 bits.
    settings.SetRequestedMode({640, 480}, 16, 1);
    ASSERT_TRUE(settings.Apply());
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1280, 1024, 16}));
    // A depth-only change is not undone by Restore.
    settings.Restore();
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1280, 1024, 16}));
    UUDisplaySettings none;
    // With depth 0 there is nothing to switch to, and Apply still succeeds.
    none.SetRequestedMode({640, 480}, 0, 1);
    EXPECT_TRUE(none.Apply());
}

TEST_F(DisplaySettings, AModeThatCannotBeSetFails)
{
    UUDisplaySettings settings;
    // None of the four modes has 24 bits, so the desktop must stay as it was.
    settings.SetRequestedMode({640, 480}, 24, UUDisplaySettings::kPlacementFullScreen);
    EXPECT_FALSE(settings.Apply());
    EXPECT_FALSE(settings.IsChanged());
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1280, 1024, 32}));
}

} // namespace
