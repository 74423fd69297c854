// The picture operations of a resource reference.
#include <gtest/gtest.h>

#include "support/mmfw/PictureTestSupport.h"

using namespace picture_test;

TEST(PictureReference, OperationsReachThePictureOfTheReference)
{
    SinglePicture single(MakePicture(5, 4, false, 1));
    const MMResourceReference& r = single.reference;
    EXPECT_EQ(r.GetSize(), UUDeltaBase(5, 4));
    EXPECT_EQ(r.GetTransparencyMode(), 1);
    // Pixel (1, 0) is the second pixel: transparency 0x40.
    EXPECT_EQ(r.GetPixelAlpha({1, 0}), 0x40);
    // A position outside the picture reads as 255, fully clear.
    EXPECT_EQ(r.GetPixelAlpha({-1, 0}), 255);

    UUBitmap bitmap;
    const uint32_t* palette = nullptr;
    ASSERT_TRUE(r.LockBitmap(bitmap, &palette));
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 4);
    // Pairs with the lock that succeeded above. The encoded lock below fails and so needs no
    // unlock.
    r.UnlockPicture();
    MMEncodedImage image;
    EXPECT_FALSE(r.LockEncodedImage(image, &palette)); // a plain picture

    // A reference to no picture has size 0 x 0 and refuses the lock, and unlocking it must do no
    // harm.
    const MMResourceReference empty;
    EXPECT_EQ(empty.GetSize(), UUDeltaBase(0, 0));
    EXPECT_FALSE(empty.LockBitmap(bitmap, &palette));
    empty.UnlockPicture();
}
