/*
 * Checks the conversions between the single-byte code page, UTF-8 and Mac text, and the case
 * folding built on that code page. The small helpers wrap the C-style converters, which fill a
 * caller's buffer and return a length or a negative number. The lead-byte table is global state
 * that affects comparisons, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OSCodePage.h"

namespace {
// The returned length excludes the terminator. Output that does not fit the 256 bytes becomes a
// marker text, which then fails the comparison visibly.
std::string ToUTF8(const std::string& text)
{
    char out[256];
    const int32_t n = OSCodePageToUTF8(text.c_str(), out, sizeof out);
    return n < 0 ? std::string("<too long>") : std::string(out, static_cast<size_t>(n));
}

std::string FromUTF8(const std::string& text, bool* exact = nullptr)
{
    char out[256];
    const int32_t n = OSUTF8ToCodePage(text.c_str(), out, sizeof out, exact);
    return n < 0 ? std::string("<too long>") : std::string(out, static_cast<size_t>(n));
}
} // namespace

TEST(CodePage, ConvertsToAndFromUTF8)
{
    struct Case {
        std::string codePage;
        std::string utf8;
    } const cases[] = {
        {"plain", "plain"},
        {"r\xE9ins\xE9rer", "r\xC3\xA9ins\xC3\xA9rer"},
        {"\x80", "\xE2\x82\xAC"},     // euro sign
        {"\x92", "\xE2\x80\x99"},     // right single quotation mark
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},
        {"\x81", "\xC2\x81"},         // undefined in the code page: its control point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUTF8(c.codePage), c.utf8);
        bool exact = false;
        EXPECT_EQ(FromUTF8(c.utf8, &exact), c.codePage);
        EXPECT_TRUE(exact);
    }
}

// A well-formed character the code page lacks becomes one '?', whatever its length. In the
// overlong and surrogate cases each byte gives its own, so C0 AF turns into two. The exact flag
// starts as true to show that the call clears it.
TEST(CodePage, UnshowableAndMalformedInputBecomesTheDefaultChar)
{
    struct Case {
        std::string utf8;
        std::string codePage;
    } const cases[] = {
        {"\xE6\x97\xA5", "?"},        // a character the code page lacks
        {"\xF0\x9F\x98\x80x", "?x"},  // four-byte sequence
        {"a\xC3", "a?"},              // cut sequence
        {"\xC0\xAF", "??"},           // overlong form
        {"\xED\xA0\x80", "???"},      // surrogate
        {"\xFF", "?"},
    };
    for (const Case& c : cases) {
        bool exact = true;
        EXPECT_EQ(FromUTF8(c.utf8, &exact), c.codePage) << c.utf8;
        EXPECT_FALSE(exact);
    }
}

TEST(CodePage, ConversionsThatDoNotFitFail)
{
    char out[4];
    // Two accented letters need 4 bytes and a terminator, one more than there is. The failed call
    // leaves an empty string rather than half a result.
    EXPECT_EQ(OSCodePageToUTF8("\xE9\xE9", out, 4), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(OSCodePageToUTF8("\xE9", out, 4), 2);
    EXPECT_EQ(OSUTF8ToCodePage("abcd", out, 4), -1);
    EXPECT_EQ(OSUTF8ToCodePage("abc", out, 4), 3);
}

TEST(CodePage, MacRomanTable)
{
    const uint8_t* table = OSMacCodePageTable(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(OSMacCodePageTable(1), nullptr);
    // Pairs of a Mac byte and its code page byte. Characters without a counterpart become '?',
    // except 0xF5, the dotless i, which becomes a plain 'i'.
    struct Case {
        uint8_t mac;
        uint8_t ansi;
    } const cases[] = {
        {'A', 'A'},   {0x80, 0xC4}, {0x87, 0xE1}, {0x88, 0xE0}, {0x8E, 0xE9}, {0x8F, 0xE8}, {0x9F, 0xFC},
        {0xA5, 0x95}, {0xA7, 0xDF}, {0xC9, 0x85}, {0xCA, 0xA0}, {0xCE, 0x8C}, {0xD2, 0x93}, {0xD5, 0x92},
        {0xD9, 0x9F}, {0xDB, 0x80}, {0xE9, 0xC8}, {0xF5, 'i'},  {0xB0, '?'},  {0xF0, '?'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table[c.mac], c.ansi) << static_cast<int>(c.mac);
    char text[] = "Caf\x8E \xD2ok\xD3";
    // The text is converted in place, which works because each byte maps to exactly one byte.
    ASSERT_TRUE(OSConvertMacText(0, text, static_cast<int32_t>(std::strlen(text))));
    EXPECT_STREQ(text, "Caf\xE9 \x93ok\x94");
    EXPECT_FALSE(OSConvertMacText(3, text, 1));
}

TEST(CodePage, CaseAndComparisons)
{
    EXPECT_EQ(OSCharToLower('A'), 'a');
    EXPECT_EQ(OSCharToLower(0xC9), 0xE9);
    EXPECT_EQ(OSCharToLower(0xD7), 0xD7); // multiplication sign
    EXPECT_EQ(OSCharToLower(0x8C), 0x9C);
    EXPECT_EQ(OSCharToLower(0x9F), 0xFF);
    EXPECT_EQ(OSCharToUpper(0xFF), 0x9F);
    EXPECT_EQ(OSCharToUpper(0xF7), 0xF7); // division sign
    EXPECT_EQ(OSCharToUpper(0xDF), 0xDF); // sharp s has no single capital
    EXPECT_EQ(OSCompareIgnoringCase("TAMSEL.MMS", "tamsel.mms"), 0);
    EXPECT_EQ(OSCompareIgnoringCase("\xC9T\xC9", "\xE9t\xE9"), 0);
    // Compared by raw bytes 'a' (0x61) would come after 'B' (0x42); folding the case puts it
    // first.
    EXPECT_LT(OSCompareIgnoringCase("a", "B"), 0);
    EXPECT_NE(OSCompareIgnoringCase("abc", "abcd"), 0);

    uint8_t leads[256] = {};
    leads[0x81] = 1;
    OSSetLeadByteTable(leads);
    EXPECT_TRUE(OSIsLeadByte(0x81));
    // The trail byte of a double-byte character is compared as it is.
    EXPECT_NE(OSCompareIgnoringCase("\x81" "A", "\x81" "a"), 0);
    // The literals are split because A is a hex digit and would otherwise be read as part of the
    // \x81 escape.
    EXPECT_EQ(OSCompareIgnoringCase("X\x81" "A", "x\x81" "A"), 0);
    // The table is a local array, so it is unset before it goes out of scope.
    OSSetLeadByteTable(nullptr);
    EXPECT_FALSE(OSIsLeadByte(0x81));
}
