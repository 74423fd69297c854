/*
 * A rule that holds lets the caller go on; a broken one, even without text, is reported and ends
 * the process.
 */
#include <gtest/gtest.h>

#include "foundation/al/ALRule.h"

namespace {

TEST(ALRuleDeathTest, ABrokenRuleIsReportedAndEndsTheProcess)
{
    ALCheckRule(true, "kept");
    EXPECT_DEATH(ALCheckRule(false, "owners join first"), "broken rule: owners join first");
    EXPECT_DEATH(ALBreakRule(nullptr), "broken rule");
}

} // namespace
