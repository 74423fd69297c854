/*
 * Builds a command line from an argument array and checks that blanks or an empty argument bring
 * quotes.
 */
#include <gtest/gtest.h>

#include "foundation/af/AFApplication.h"

namespace {

TEST(CommandLine, ArgumentsWithBlanksAreQuoted)
{
    const char* argv[] = {"/usr/games/tamsel", "my file", "", "plain"};
    AFSetCommandLineFromArguments(4, argv);
    EXPECT_STREQ(AFGetCommandLine(), "/usr/games/tamsel \"my file\" \"\" plain");
    AFSetCommandLine("");
}

} // namespace
