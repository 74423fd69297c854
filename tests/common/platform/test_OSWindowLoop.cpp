#include <gtest/gtest.h>

#include <vector>

#include "WindowLayerTest.h"

namespace {

using namespace windowlayertest;

using WindowLoop = WindowLayer;

TEST_F(WindowLoop, SendToAnotherThreadRunsThereAndReturnsItsResult)
{
    ChildThread stage(frame, OSRect{0, 0, 10, 10});
    EXPECT_EQ(OSSendMessage(stage.Child(), 0x9001, 1, 2), 4242);
    const std::vector<Seen> s = SeenFor(stage.Child(), 0x9001);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].thread, stage.Id());
    // Sent to the calling thread's own window, it runs at once.
    EXPECT_EQ(OSSendMessage(frame, 0x9001, 0, 0), 4242);
}

} // namespace
