/*
 * Checks that SDL key codes map to the virtual keys the window messages carry, with letters folded
 * to their capitals.
 */
#include <gtest/gtest.h>

#include "platform/OSWindowMessages.h"
#include "platform/sdl/OSSdlKeys.h"

namespace {

TEST(SdlKeys, KeysOfTheKeyTableBecomeTheirVirtualKeys)
{
    // SDL's codes of printable keys and of a few control keys are their
    // characters.
    EXPECT_EQ(OSSdlKeyToVirtualKey('a'), static_cast<uint32_t>('A'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('z'), static_cast<uint32_t>('Z'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('7'), static_cast<uint32_t>('7'));
    EXPECT_EQ(OSSdlKeyToVirtualKey('\r'), OS_VK_RETURN);
    EXPECT_EQ(OSSdlKeyToVirtualKey('\t'), OS_VK_TAB);
    EXPECT_EQ(OSSdlKeyToVirtualKey('\b'), OS_VK_BACK);
    EXPECT_EQ(OSSdlKeyToVirtualKey(27), OS_VK_ESCAPE);
    EXPECT_EQ(OSSdlKeyToVirtualKey(' '), OS_VK_SPACE);
    EXPECT_EQ(OSSdlKeyToVirtualKey(127), OS_VK_DELETE);
    // A printable code is not passed through by itself: '[' has no virtual key here and gives 0,
    // which callers can take as no key.
    EXPECT_EQ(OSSdlKeyToVirtualKey('['), 0u);
}

} // namespace
