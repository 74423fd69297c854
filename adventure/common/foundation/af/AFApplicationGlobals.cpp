// The application's globals: the one application object and the command
// line it reads.
#include <cstring>
#include <string>

#include "foundation/af/AFApplication.h"

std::atomic<AFApplication*> AFTheApplication{nullptr};

namespace {

std::string& CommandLine()
{
    // Built at the first call and not destroyed, so static constructors and destructors can use
    // the text in any order.
    static auto* text = new std::string;
    return *text;
}

} // namespace

void AFSetCommandLine(const char* commandLine) { CommandLine() = commandLine != nullptr ? commandLine : ""; }

// The pointer holds until the command line is set again.
const char* AFGetCommandLine() { return CommandLine().c_str(); }

void AFSetCommandLineFromArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i] != nullptr ? argv[i] : "";
        if (i > 0)
            line += ' ';
        // Without quotes an empty argument would vanish among the blanks: game, my file and an
        // empty one give game "my file" "".
        const bool quote = argument[0] == '\0' || std::strpbrk(argument, " \t") != nullptr;
        if (quote)
            line += '"';
        line += argument;
        if (quote)
            line += '"';
    }
    CommandLine() = line;
}
