// Text visuals: measured on the stage's surface, only inside an enclosure.
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "mmfw/text/MMFont.h"
#include "mmfw/view/MM2DTextVisual.h"
#include "support/mmfw/FakeFont.h"

TEST_F(VisualTest, TextVisualMeasuresOnTheStageSurfaceOnlyInsideAnEnclosure)
{
    FakeFont font;
    MMTextStyle style;
    style.font = &font;
    MM2DPointTextVisual text({10, 20}, "abc", 0);
    text.SetTextStyle(style);
    // Outside any enclosure: empty bounds, nothing cached, nothing drawn.
    EXPECT_TRUE(text.GetBounds().IsEmpty());
    EXPECT_FALSE(text.HasCachedBounds());
    MMDrawRequest request;
    request.surface = surface;
    request.region = MMRectangleList(UUBoxBase(0, 0, 64, 48));
    text.Draw(request);
    EXPECT_TRUE(font.drawn.empty());

    enclosure.AddVisual(&text);
    EXPECT_EQ(text.GetBounds(), UUBoxBase(10, 8, 41, 23));
    EXPECT_TRUE(text.HasCachedBounds());
    EXPECT_FALSE(text.ContainsPoint(12, 18));
    enclosure.Draw(MMRectangleList(UUBoxBase(0, 0, 64, 48)));
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, 10);
    EXPECT_EQ(font.drawn[0].y, 20);
    services.invalid.clear();
    text.SetText("ab");
    ASSERT_EQ(services.invalid.size(), 2u);
    EXPECT_EQ(services.invalid[1], UUBoxBase(10, 8, 31, 23));
    // Leaving the enclosure forgets the measured bounds.
    enclosure.RemoveVisual(&text);
    EXPECT_FALSE(text.HasCachedBounds());
    // Without a font nothing is measured.
    MM2DPointTextVisual plain({0, 0}, "abc", 0);
    enclosure.AddVisual(&plain);
    EXPECT_TRUE(plain.GetBounds().IsEmpty());
    enclosure.RemoveVisual(&plain);
}
