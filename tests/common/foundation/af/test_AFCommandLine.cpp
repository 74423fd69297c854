/*
 * Splits command lines by calling AFGetCommandLineToken repeatedly, passing in the position the
 * previous call returned, until null marks the end. A table covers blanks, quotes and over-long
 * tokens with a buffer size per case; two more tests check termination and unusable buffers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/af/AFCommandLine.h"

namespace {

std::vector<std::string> Tokens(const char* line, int32_t size)
{
    std::vector<std::string> out;
    // Holds at least one byte even for size 0, and starts as 'x' so that a missing terminator
    // would show in the token.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), 'x');
    const char* position = line;
    // The bound stops a tokenizer that does not advance; the longest case needs four tokens.
    for (int guard = 0; guard < 100; ++guard) {
        position = AFGetCommandLineToken(position, buffer.data(), size);
        if (position == nullptr)
            break;
        out.emplace_back(buffer.data());
    }
    return out;
}

struct TokenCase {
    const char* line;
    int32_t size;
    std::vector<std::string> tokens;
};

class CommandLineTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(CommandLineTokens, SplitsAsTheLineSays)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(Tokens(c.line, c.size), c.tokens) << "line: [" << c.line << "]";
}

// In the last case size 3 leaves two characters per call. The opening quote is dropped and "ab"
// returned; the next call starts at c without knowing of the quote, so the blank ends "c" and the
// closing quote stays in the last token.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTokens,
    testing::Values(TokenCase{"", 260, {}}, TokenCase{" \t  ", 260, {}},
                    TokenCase{"tamsel", 260, {"tamsel"}},
                    TokenCase{"\"C:\\Program Files\\tamsel.exe\"", 260, {"C:\\Program Files\\tamsel.exe"}},
                    TokenCase{"a  \t b\t\tc", 260, {"a", "b", "c"}},
                    TokenCase{"prog \"two words\" last", 260, {"prog", "two words", "last"}},
                    // A missing closing quote takes the rest of the line.
                    TokenCase{"prog \"open ended  text", 260, {"prog", "open ended  text"}},
                    // Quotes in the middle of a token are part of it.
                    TokenCase{"ab\"cd ef", 260, {"ab\"cd", "ef"}},
                    TokenCase{"\"\" x", 260, {"", "x"}},
                    // An over-long token goes on as the next token.
                    TokenCase{"abcdefgh ij", 4, {"abc", "def", "gh", "ij"}},
                    TokenCase{"\"abc def\"", 3, {"ab", "c", "de", "f\""}}));

TEST(CommandLineToken, BufferIsAlwaysTerminated)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    const char* next = AFGetCommandLineToken("abcdef", buffer, 4);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_STREQ(next, "def");
    buffer[0] = 'x';
    // Blanks alone give null, yet the buffer is still emptied.
    EXPECT_EQ(AFGetCommandLineToken("   ", buffer, 4), nullptr);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(CommandLineToken, TinyBufferGetsNoTokenAndNeverLoops)
{
    // One byte has room for the terminator alone. Null ends a caller's loop, where an empty token
    // at the same position would repeat forever.
    char buffer[1] = {'x'};
    EXPECT_EQ(AFGetCommandLineToken("abc", buffer, 1), nullptr);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(AFGetCommandLineToken("abc", nullptr, 10), nullptr);
    EXPECT_EQ(AFGetCommandLineToken(nullptr, buffer, 1), nullptr);
}

} // namespace
