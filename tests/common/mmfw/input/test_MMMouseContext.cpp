/*
 * Checks what a mouse context records about a hit: its kind, the interpreter if there is one, and
 * the path of views under the pointer. Views are added from the innermost outwards, and
 * StageToLocal uses that path to convert a stage point. Setting a new kind of hit discards the
 * path, so views have to be added after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "mmfw/input/MMMouseContext.h"
#include "support/mmfw/MMTestPrinting.h"
#include "support/mmfw/MMTestStage.h"

namespace {

TEST(MMMouseContext, KindsAndViewPath)
{
    MMMouseContext context;
    EXPECT_EQ(context.GetHitKind(), kMMHitNothing);
    EXPECT_EQ(context.GetInterpreter(), nullptr);
    EXPECT_EQ(context.GetViewCount(), 0);

    std::string log;
    // One view more than the context holds, so that the fifth AddView can be seen to fail without
    // changing the count.
    MMTestView views[5] = {{nullptr, {0, 0, 1, 1}, 0}, {nullptr, {0, 0, 1, 1}, 0}, {nullptr, {0, 0, 1, 1}, 0},
                           {nullptr, {0, 0, 1, 1}, 0}, {nullptr, {0, 0, 1, 1}, 0}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(context.AddView(&views[i]));
    EXPECT_FALSE(context.AddView(&views[4]));
    EXPECT_EQ(context.GetViewCount(), 4);
    EXPECT_TRUE(context.ContainsView(&views[3]));
    EXPECT_FALSE(context.ContainsView(&views[4]));
    EXPECT_EQ(context.GetView(0), &views[0]);
    EXPECT_EQ(context.GetView(4), nullptr);

    const MMMouseContext copy = context;
    EXPECT_EQ(copy.GetViewCount(), 4);
    EXPECT_EQ(copy.GetView(2), &views[2]);

    // Only the address matters here. It points to a string, so nothing may be called through it.
    auto* interpreter = reinterpret_cast<MMMouseInterpreter*>(&log);
    context.SetInterpreter(interpreter);
    EXPECT_EQ(context.GetHitKind(), kMMHitInterpreter);
    EXPECT_EQ(context.GetInterpreter(), interpreter);
    EXPECT_EQ(context.GetViewCount(), 0);
    // Gives SetOpaque a view to discard, as SetInterpreter has just emptied the path.
    context.AddView(&views[1]);
    context.SetOpaque();
    EXPECT_EQ(context.GetHitKind(), kMMHitOpaque);
    EXPECT_EQ(context.GetInterpreter(), nullptr);
    EXPECT_EQ(context.GetViewCount(), 0);
    context.SetTransparent();
    EXPECT_EQ(context.GetHitKind(), kMMHitNothing);
}

TEST(MouseContext, StageToLocalAppliesTheOutermostViewFirst)
{
    MMTestView inner(nullptr, {10, 10, 50, 50}, 0);
    MMTestView outer(nullptr, {100, 200, 400, 400}, 0);
    outer.SetScrollOffset({1, 2});
    MMMouseContext context;
    context.AddView(&inner);
    context.AddView(&outer);
    // Outer: (150, 260) -> (51, 62); inner: -> (41, 52).
    EXPECT_EQ(context.StageToLocal({150, 260}), UUPointBase(41, 52));

    // A view already in the path is accepted again and takes another slot: two plus two fills all
    // four.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(context.AddView(&inner));
    EXPECT_FALSE(context.AddView(&inner)); // four at most
    context.SetOpaque();
    EXPECT_EQ(context.GetViewCount(), 0);
    // With no views the point comes back unchanged.
    EXPECT_EQ(context.StageToLocal({3, 4}), UUPointBase(3, 4));
}

} // namespace
