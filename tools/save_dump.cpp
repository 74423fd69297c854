// Prints the packages of a save file: save_dump FILE...
// The exit code is 0 when every file reads whole with its checksum, 1
// otherwise.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game/SaveFileWriter.h"

// Reads each file whole, parses it and prints a summary line, then the dump if parsing succeeded
// and the error text if there is any. A bad file sets the result to 1 and the loop goes on, so the
// files after it are still reported.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be opened\n", argv[i]);
            result = 1;
            continue;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SaveFileModel model;
        std::string error;
        bool checksumMatches = false;
        const bool read = ParseSaveFile(bytes, model, error, &checksumMatches);
        // The size test comes first so that byte 257 is not read past the end; a file too short
        // for it is reported as little-endian.
        std::printf("%s: %zu bytes, %s byte order, checksum %s\n", argv[i], bytes.size(),
                    bytes.size() > 258 && bytes[257] == 'M' ? "big-endian" : "little-endian",
                    checksumMatches ? "good" : "BAD");
        if (read)
            std::fputs(DumpSaveFile(model).c_str(), stdout);
        if (!error.empty())
            std::printf("%s: %s\n", argv[i], error.c_str());
        if (!read || !checksumMatches)
            result = 1;
    }
    return result;
}
