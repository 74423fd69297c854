// Runs a fuzz target over every file of the seed folders it is given, and over
// a fixed set of short and patterned inputs, so that each target runs in every
// build. A named folder that is missing (or not a folder), or a seed that
// cannot be read, fails the run: a seed folder that went away would otherwise
// leave the target running on the fixed inputs alone.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.emplace_back();
    for (size_t n : {1u, 2u, 7u, 64u, 4096u}) {
        inputs.emplace_back(n, uint8_t{0});
        inputs.emplace_back(n, uint8_t{0xFF});
        std::vector<uint8_t> ramp(n);
        for (size_t i = 0; i < n; ++i)
            ramp[i] = static_cast<uint8_t>(i * 37u + 11u);
        inputs.push_back(ramp);
    }
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) {
            std::fprintf(stderr, "%s: no seed folder %s\n", argv[0], argv[i]);
            return 1;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad() || !in.is_open()) {
                std::fprintf(stderr, "%s: cannot read the seed %s\n", argv[0], entry.path().c_str());
                return 1;
            }
            inputs.push_back(std::move(seed));
            ++files;
        }
    }
    for (const auto& input : inputs)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::printf("%zu inputs (%d from files) ran cleanly\n", inputs.size(), files);
    return 0;
}
