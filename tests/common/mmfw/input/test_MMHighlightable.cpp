/*
 * Checks that a highlight is applied only on a change: setting 0, 1, 1 applies 1 once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingHighlightable.h"

namespace {

TEST(Highlightable, SetHighlightWithTheCurrentStateDoesNotApply)
{
    RecordingHighlightable light;
    light.SetHighlight(0);
    light.SetHighlight(1);
    light.SetHighlight(1);
    EXPECT_EQ(light.applied, (std::vector<int32_t>{1}));
}

} // namespace
