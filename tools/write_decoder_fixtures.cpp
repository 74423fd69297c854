// Writes the decoder tests' committed frame files (every block type at three
// formats, made by the test encoder) into a folder:
//
//   write_decoder_fixtures <folder>
//
// Run it only for a deliberate change of the test encoder, into
// tests/common/decoder/fixtures; the decoder test SynthesisFixtures then shows
// the new hashes to commit with the files.
#include <cstdio>
#include <string>

#include "support/decoder/FixtureStreams.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_decoder_fixtures <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const txctest::FixtureStream& stream : txctest::kFixtureStreams) {
        const auto blocks = txctest::EncodeFixtureStream(stream);
        const std::string path = folder + "/" + stream.file;
        if (blocks.size() != txctest::kFixtureBlockTypes.size()) {
            std::fprintf(stderr, "write_decoder_fixtures: the encoder refused %s\n", stream.file);
            return 1;
        }
        if (!txctest::WriteBlocks(path, blocks)) {
            std::fprintf(stderr, "write_decoder_fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu frames\n", path.c_str(), blocks.size());
    }
    return 0;
}
