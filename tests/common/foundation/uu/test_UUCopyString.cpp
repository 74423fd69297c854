#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/uu/UUCopyString.h"
#include "platform/OSCodePage.h"

namespace {
// A double-byte code page for one test: 0x81 to 0x9F start two-byte
// characters.
class DoubleByteScope {
public:
    DoubleByteScope()
    {
        for (int c = 0x81; c <= 0x9F; ++c)
            table_[c] = 1;
        OSSetLeadByteTable(table_);
    }
    ~DoubleByteScope() { OSSetLeadByteTable(nullptr); }

private:
    uint8_t table_[256] = {};
};
} // namespace

TEST(CopyString, CopiesWholeCharactersThatFit)
{
    char out[4];
    EXPECT_FALSE(UUCopyString("abcdef", out, 4));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(UUCopyString("abc", out, 4));
    EXPECT_STREQ(out, "abc");
    std::strcpy(out, "zz");
    EXPECT_TRUE(UUCopyString(nullptr, out, 4));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(UUCopyString("", out, 4));

    DoubleByteScope scope;
    // "ab" then a two-byte character that would end on the last byte.
    EXPECT_FALSE(UUCopyString("ab\x81\x40", out, 4));
    EXPECT_STREQ(out, "ab");
    EXPECT_TRUE(UUCopyString("a\x81\x40", out, 4));
    EXPECT_STREQ(out, "a\x81\x40");
}

TEST(CopyString, AppendsAndFormats)
{
    char out[8] = "ab";
    EXPECT_TRUE(UUAppendString("cd", out, sizeof out));
    EXPECT_STREQ(out, "abcd");
    EXPECT_FALSE(UUAppendString("efghij", out, sizeof out));
    EXPECT_STREQ(out, "abcdefg");

    char path[kUUMaxPath];
    ASSERT_TRUE(UUFormatPath(path, "%s%s", "/data/", "Tbpic.mmp"));
    EXPECT_STREQ(path, "/data/Tbpic.mmp");
    // Outside text is an argument, so its "%" stays as it is.
    ASSERT_TRUE(UUFormatPath(path, "%s", "100%s%n"));
    EXPECT_STREQ(path, "100%s%n");
    const std::string longName(400, 'q');
    EXPECT_FALSE(UUFormatPath(path, "/%s", longName.c_str()));
    EXPECT_EQ(std::strlen(path), 259u);

    char a[4] = "abc";
    UUCopyIfDistinct("xyz", a, 3);
    EXPECT_EQ(std::string(a, 3), "xyz");
    UUCopyIfDistinct(a, a, 3);
    EXPECT_EQ(std::string(a, 3), "xyz");
}

TEST(CopyString, CharactersAndCase)
{
    EXPECT_EQ(UUCountChars("abc"), 3);
    char text[] = "Ab\xC9\xD7Z\x8A";
    UUStringToLower(text);
    EXPECT_STREQ(text, "ab\xE9\xD7z\x9A");
    EXPECT_TRUE(UUIsSingleByteChar(0x81));

    DoubleByteScope scope;
    EXPECT_EQ(UUCountChars("a\x81\x41" "b"), 3);
    EXPECT_FALSE(UUIsSingleByteChar(0x81));
    // The trail byte 0x41 ("A") of a double-byte character is left alone.
    char mixed[] = "A\x81\x41" "B";
    UUStringToLower(mixed);
    EXPECT_STREQ(mixed, "a\x81\x41" "b");
    EXPECT_EQ(UUPreviousCharOffset("a\x81\x41" "b", 3), 1);
    EXPECT_EQ(UUPreviousCharOffset("a\x81\x41" "b", 1), 0);
    EXPECT_EQ(UUPreviousCharOffset("a\x81\x41" "b", 0), 0);
    // A "." as trail byte is not an extension point.
    EXPECT_EQ(UUCountChars("\x81."), 1);
}

TEST(CopyString, ComparesAsTheUserSorts)
{
    EXPECT_EQ(UUCompareStrings("abc", "abc"), 0);
    EXPECT_LT(UUCompareStrings("abc", "abd"), 0);
    EXPECT_GT(UUCompareStrings("b", "A"), 0);
    EXPECT_LT(UUCompareStrings("apple", "Banana"), 0);
    // Case comes last: lower before upper.
    EXPECT_LT(UUCompareStrings("abc", "Abc"), 0);
    // Accented letters sort with their base letter.
    EXPECT_LT(UUCompareStrings("\xE9t\xE9", "f"), 0);
    EXPECT_LT(UUCompareStrings("ete", "\xE9t\xE9"), 0);
    EXPECT_LT(UUCompareStrings("ab", "abc"), 0);
    EXPECT_EQ(UUCompareStrings("abX", 2, "abY", 2), 0);
}
