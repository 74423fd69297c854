#include <gtest/gtest.h>

#include <cstring>

#include "foundation/uu/UUString.h"
#include "platform/OSCodePage.h"

namespace {

TEST(UUString, AssignGrowsAndEmptiesWithoutTouchingTheSharedText)
{
    UUString empty;
    const char* shared = empty.Get();
    empty.Assign("x", 0);
    empty.Assign(nullptr, 5);
    empty.Assign("abc", -1);
    EXPECT_EQ(empty.Get(), shared);
    EXPECT_STREQ(empty.Get(), "");
    EXPECT_EQ(empty.GetCapacity(), 0);

    UUString s;
    s.Assign("hello world", 5);
    EXPECT_STREQ(s.Get(), "hello");
    EXPECT_EQ(s.GetCapacity(), 5);
    s.Assign("hi", 2);
    EXPECT_STREQ(s.Get(), "hi");
    EXPECT_EQ(s.GetCapacity(), 5); // storage is kept
    s.Assign("", 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetCapacity(), 5);
    // Assigning a part of itself.
    s.Assign("abcdef");
    s.Assign(s.Get() + 2, 3);
    EXPECT_STREQ(s.Get(), "cde");

    UUString copy(s);
    EXPECT_EQ(copy, s);
    EXPECT_NE(copy.Get(), s.Get());
}

TEST(UUFixedSizeString, CopiesOnCharacterBoundaries)
{
    UUFixedSizeString<6> name;
    name.Assign("abcdefgh");
    EXPECT_STREQ(name.Get(), "abcde");

    // With a double-byte code page a pair that would not fit is left out.
    static uint8_t leadBytes[256] = {};
    leadBytes[0x81] = 1;
    OSSetLeadByteTable(leadBytes);
    name.Assign("abcd\x81\x40z");
    EXPECT_STREQ(name.Get(), "abcd");
    name.Assign("abc\x81\x40z");
    EXPECT_STREQ(name.Get(), "abc\x81\x40");
    // A lead byte at the very end of the text (no trail) is not copied.
    char out[8];
    EXPECT_EQ(UUCopyBounded(out, 8, "ab\x81"), 2);
    EXPECT_STREQ(out, "ab");
    OSSetLeadByteTable(nullptr);
    EXPECT_EQ(UUCopyBounded(out, 8, "ab\x81"), 3);
    EXPECT_EQ(UUCopyBounded(out, 0, "ab"), 0);
    UUFixedSizeString<256> big(nullptr);
    EXPECT_TRUE(big.IsEmpty());
}

} // namespace
