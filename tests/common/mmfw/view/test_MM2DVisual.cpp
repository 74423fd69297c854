// 2-D visuals: invalidation on every change of look and drawing inside dirty
// rectangles only.
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "mmfw/view/MM2DVisual.h"

TEST_F(VisualTest, MovingInvalidatesOldAndNewBoundsOnlyWhileVisible)
{
    MM2DSolidBoxVisual box(MMColor::FromRGB(1, 2, 3), UUBoxBase(5, 5, 10, 8), 0);
    enclosure.AddVisual(&box);
    services.invalid.clear();
    box.SetPosition({20, 30});
    ASSERT_EQ(services.invalid.size(), 2u);
    // The old area comes first so that what was behind the box is drawn again. The new one keeps
    // the size of 5 x 3: 20 + 5 = 25 and 30 + 3 = 33.
    EXPECT_EQ(services.invalid[0], UUBoxBase(5, 5, 10, 8));
    EXPECT_EQ(services.invalid[1], UUBoxBase(20, 30, 25, 33));
    box.SetPosition({20, 30});
    EXPECT_EQ(services.invalid.size(), 2u);
    box.SetVisible(kMMHidden);
    // Hiding needs one box, to uncover what lies beneath.
    EXPECT_EQ(services.invalid.size(), 3u);
    services.invalid.clear();
    // While the box is hidden, its position, size and colour can change without a redraw. Showing
    // it again then invalidates its area once.
    box.SetPosition({0, 0});
    box.SetBox(UUBoxBase(1, 1, 2, 2));
    box.SetColor(MMColor::FromRGB(9, 9, 9));
    EXPECT_TRUE(services.invalid.empty());
    box.SetVisible(kMMVisible);
    EXPECT_EQ(services.invalid.size(), 1u);
    // A layer change re-sorts the enclosure and invalidates.
    box.SetLayer(5);
    EXPECT_FALSE(enclosure.IsSorted() && enclosure.GetVisuals().GetCount() > 1);
    EXPECT_EQ(services.invalid.size(), 2u);
    enclosure.RemoveVisual(&box);
    // Taking out a visible visual also invalidates its area, or its last image would stay on the
    // surface.
    EXPECT_EQ(services.invalid.size(), 3u);
}

TEST_F(VisualTest, DrawsOnlyInsideTheDirtyRectanglesAndRestoresTheClip)
{
    MM2DSolidBoxVisual box(MMColor::FromRGB(0x10, 0x20, 0x30), UUBoxBase(0, 0, 20, 20), 0);
    enclosure.AddVisual(&box);
    MMRectangleList dirty;
    dirty.Add(UUBoxBase(2, 2, 4, 4));
    dirty.Add(UUBoxBase(15, 0, 40, 1));
    // A clip narrower than the second dirty rectangle shows that drawing cuts the clip down
    // further instead of replacing it.
    surface->SetClip(UUBoxBase(0, 0, 18, 48));
    enclosure.Draw(dirty);
    EXPECT_EQ(surface->GetClip(), UUBoxBase(0, 0, 18, 48));
    int32_t filled = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            filled += At(x, y) != 0;
    // The first rectangle gives 2 x 2 = 4 pixels. The second runs from 15 to 40 in one row, but
    // the box ends at 20 and the clip at 18, so columns 15, 16 and 17 remain.
    EXPECT_EQ(filled, 4 + 3);
    EXPECT_EQ(At(3, 3), 0x00102030u);
    EXPECT_EQ(At(17, 0), 0x00102030u);
    EXPECT_EQ(At(18, 0), 0u);
    // An invisible box area draws nothing but is hit.
    MM2DBoxVisual area(UUBoxBase(30, 30, 40, 40), 1);
    enclosure.AddVisual(&area);
    enclosure.Draw(MMRectangleList(UUBoxBase(0, 0, 64, 48)));
    EXPECT_EQ(At(35, 35), 0u);
    EXPECT_TRUE(area.ContainsPoint(30, 30));
    // The left and top edges belong to the area, the right and bottom edges do not: x 40 misses
    // although y 39 is inside.
    EXPECT_FALSE(area.ContainsPoint(40, 39));
    enclosure.RemoveVisual(&area);
    enclosure.RemoveVisual(&box);
}
