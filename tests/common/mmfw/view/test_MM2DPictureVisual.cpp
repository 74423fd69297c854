// Picture visuals: hit tests by threshold and mirroring, drawing, pictures
// set and changed, and picture buttons.
#include <gtest/gtest.h>

#include <cstring>

#include "ViewTestSupport.h"
#include "mmfw/input/MMMouseContext.h"
#include "mmfw/view/MM2DPictureVisual.h"
#include "mmfw/view/MM2DVisual.h"
#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

namespace {

// A 4 x 2 32-bit picture whose pixel (i, 0) has transparency 126 + i and
// whose second row is opaque but for its last pixel (transparency 1).
std::vector<uint8_t> ThresholdFile()
{
    PictureFileWriter writer(false, 2);
    TestPicture p;
    p.width = 4;
    p.height = 2;
    p.mode = 2;
    // The top byte is the transparency, where 0 is opaque. Row 0 holds 126, 127, 128 and 255,
    // values on both sides of a threshold of 127.
    p.pixels = {126u << 24, 127u << 24, 128u << 24, 0xFFu << 24, 0, 0, 0, 0x01000010u};
    writer.AddPicture(p);
    TestPicture opaque = MakePicture(3, 3, false, 0);
    writer.AddPicture(opaque);
    return writer.Build();
}

// Picture index of file 2, the file these tests write.
MMResourceReference Picture(uint16_t index)
{
    return PictureReference(2, index);
}

} // namespace

TEST_F(VisualTest, HitThresholdOf127HitsAt127AndNotAt128)
{
    LoaderHolder loader(ThresholdFile());
    // The default is shared by the whole class and is read when a visual is built. It is put back
    // to 0 right after the constructor, so later visuals are not affected while this one keeps
    // 127.
    MM2DPictureBasedVisual::SetDefaultHitThreshold(127);
    MM2DPictureVisual visual({10, 20}, Picture(0), 0);
    MM2DPictureBasedVisual::SetDefaultHitThreshold(0);
    EXPECT_EQ(visual.GetHitThreshold(), 127);
    // The size comes from the picture: 10 + 4 = 14 and 20 + 2 = 22.
    EXPECT_EQ(visual.GetBounds(), UUBoxBase(10, 20, 14, 22));
    EXPECT_TRUE(visual.ContainsPoint(10, 20));
    // A pixel is hit when its transparency is at most the threshold: 127 at x 11 still counts, 128
    // at x 12 does not.
    EXPECT_TRUE(visual.ContainsPoint(11, 20));
    EXPECT_FALSE(visual.ContainsPoint(12, 20));
    EXPECT_FALSE(visual.ContainsPoint(13, 20));
    EXPECT_FALSE(visual.ContainsPoint(9, 20));
    // Right and bottom edges are exclusive, so x 14 is already outside.
    EXPECT_FALSE(visual.ContainsPoint(14, 21));
    // The start default 0: only fully opaque pixels hit.
    MM2DPictureVisual strict({10, 20}, Picture(0), 0);
    EXPECT_EQ(strict.GetHitThreshold(), 0);
    EXPECT_FALSE(strict.ContainsPoint(10, 20));
    EXPECT_TRUE(strict.ContainsPoint(10, 21));
    // This is picture pixel (3, 1) with transparency 1, which is enough to miss at threshold 0.
    EXPECT_FALSE(strict.ContainsPoint(13, 21));
}

TEST_F(VisualTest, MirroredPictureHitTestsTheMirroredPixel)
{
    LoaderHolder loader(ThresholdFile());
    MM2DPictureVisual visual({0, 0}, Picture(0), 0);
    visual.SetHitThreshold(127);
    visual.SetMirrored(true, false);
    // Column 0 shows picture column 3 (clear), column 3 shows column 0.
    EXPECT_FALSE(visual.ContainsPoint(0, 0));
    EXPECT_TRUE(visual.ContainsPoint(3, 0));
    // Both flags are replaced, so the picture is now flipped from top to bottom only. Point (2, 0)
    // shows pixel (2, 1), which is opaque; point (2, 1) shows pixel (2, 0), whose 128 is above
    // 127.
    visual.SetMirrored(false, true);
    EXPECT_TRUE(visual.ContainsPoint(2, 0));
    EXPECT_FALSE(visual.ContainsPoint(2, 1));
}

TEST_F(VisualTest, HitTestGivesTheInterpreterOrAnOpaqueHit)
{
    LoaderHolder loader(ThresholdFile());
    MM2DPictureVisual visual({0, 0}, Picture(1), 0);
    MMMouseContext context;
    // Picture 1 is an opaque 3 x 3 square. Without an interpreter the visual still stops the
    // mouse, so the result is an opaque hit and not nothing.
    visual.HitTest({1, 1}, context);
    EXPECT_EQ(context.GetHitKind(), kMMHitOpaque);
    // Serves as a recognisable address to compare; no MMMouseInterpreter exists behind it, so it
    // must not be called through.
    auto* interpreter = reinterpret_cast<MMMouseInterpreter*>(&visual);
    visual.SetInterpreter(interpreter);
    MMMouseContext found;
    visual.HitTest({1, 1}, found);
    EXPECT_EQ(found.GetInterpreter(), interpreter);
    MMMouseContext missed;
    visual.HitTest({5, 5}, missed);
    EXPECT_EQ(missed.GetHitKind(), kMMHitNothing);
    EXPECT_TRUE(visual.IsOpaque());
    MM2DPictureVisual translucent({0, 0}, Picture(0), 0);
    // Some pixels of picture 0 let the background through, so the visual may not claim to cover
    // what lies below it.
    EXPECT_FALSE(translucent.IsOpaque());
}

TEST_F(VisualTest, PictureVisualDrawsItsPictureMirrored)
{
    PictureFileWriter writer(false, 2);
    TestPicture p = MakePicture(4, 3, false, 0);
    writer.AddPicture(p);
    LoaderHolder loader(writer.Build());
    MM2DPictureVisual visual({10, 10}, Picture(0), 0);
    visual.SetMirrored(true, true);
    enclosure.AddVisual(&visual);
    enclosure.Draw(MMRectangleList(UUBoxBase(0, 0, 64, 48)));
    // Mirrored both ways, the corners change places: the top left shows the last pixel, 2 * 4 + 3
    // = 11, and the bottom right at (13, 12) shows pixel 0. Column 14 is the first one outside,
    // since 10 + 4 = 14.
    EXPECT_EQ(At(10, 10), p.pixels[11]);
    EXPECT_EQ(At(13, 12), p.pixels[0]);
    EXPECT_EQ(At(14, 12), 0u);
    // The enclosure is a fixture member and outlives this local visual, so the visual is taken out
    // before it goes.
    enclosure.RemoveVisual(&visual);
}

TEST_F(VisualTest, PictureVisualWithoutPictureIsEmptyNeverHitAndDrawsNothing)
{
    MM2DPictureVisual visual({3, 3}, 0);
    enclosure.AddVisual(&visual);
    EXPECT_TRUE(visual.GetBounds().IsEmpty());
    EXPECT_FALSE(visual.ContainsPoint(3, 3));
    EXPECT_FALSE(visual.IsOpaque());
    enclosure.Draw(MMRectangleList(UUBoxBase(0, 0, 64, 48)));
    EXPECT_EQ(At(3, 3), 0u);
    enclosure.RemoveVisual(&visual);
}

TEST_F(VisualTest, SettingAPictureInvalidatesOnlyWhenItChanges)
{
    LoaderHolder loader(ThresholdFile());
    MM2DPictureVisual visual({0, 0}, 0);
    enclosure.AddVisual(&visual);
    // Drops whatever adding the visual recorded, so the counts below start from zero.
    services.invalid.clear();
    visual.SetPicture(Picture(1));
    // The visual had no picture and so empty bounds before; only the new 3 x 3 area needs drawing.
    ASSERT_EQ(services.invalid.size(), 1u);
    EXPECT_EQ(services.invalid[0], UUBoxBase(0, 0, 3, 3));
    visual.SetPicture(Picture(1));
    EXPECT_EQ(services.invalid.size(), 1u);
    // Setting the same picture again must not take a second reference, or the count would stay
    // above 0 when the picture is replaced below.
    EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 1);
    visual.SetPicture(Picture(0));
    // Changing from one picture to another adds two boxes to the first, one for the old area and
    // one for the new, so 1 + 2 = 3.
    EXPECT_EQ(services.invalid.size(), 3u);
    EXPECT_EQ(loader->GetReferenceManager()->GetReferenceCount(1), 0);
    enclosure.RemoveVisual(&visual);
}

TEST_F(VisualTest, PictureButtonShowsTheHighlightedPictureForState1)
{
    LoaderHolder loader(ThresholdFile());
    MM2DPictureButtonVisual button(Picture(0), Picture(1), {5, 5}, 0);
    EXPECT_EQ(button.GetPicture().GetIndex(), 0);
    button.SetHighlight(1);
    EXPECT_EQ(button.GetHighlight(), 1);
    EXPECT_EQ(button.GetPicture().GetIndex(), 1);
    // The bounds follow the picture now shown: 5 + 3 = 8 for the highlighted one, not 5 + 4 by 5 +
    // 2 for the normal one.
    EXPECT_EQ(button.GetBounds(), UUBoxBase(5, 5, 8, 8));
    // State 1 alone selects the highlighted picture; 2 falls back to the normal one, just like 0.
    button.SetHighlight(2);
    EXPECT_EQ(button.GetPicture().GetIndex(), 0);
    // Starts from the base class on purpose: code that holds just an MM2DVisual can find the
    // highlight interface by a cast at run time, which gives null for a visual without it.
    MMHighlightable* highlightable = dynamic_cast<MMHighlightable*>(static_cast<MM2DVisual*>(&button));
    ASSERT_NE(highlightable, nullptr);
    highlightable->SetHighlight(0);
    EXPECT_EQ(button.GetPicture().GetIndex(), 0);
}

