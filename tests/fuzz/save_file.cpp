// Save files as the adventure loads them: the bytes as given, and again with
// their checksum made to hold, so that damage reaches every package. A file
// that loads must save, load again and save the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/uu/UUDirectory.h"
#include "game/TBGamePackageSaver.h"
#include "support/game/SaveFileWriter.h"
#include "support/game/SaveGameTables.h"

namespace {
// Folder and tables shared by every input of the process, so they are set up only once.
struct Scratch {
    std::filesystem::path path;
    UUDirectory folder;
    SaveGameTables tables;
    Scratch()
    {
        // The process ID keeps fuzzers running side by side out of each other's save files.
        path = std::filesystem::temp_directory_path() / ("save_file_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        folder.Set(path.string().c_str());
    }
    ~Scratch() { std::filesystem::remove_all(path); }
};

Scratch& TheScratch()
{
    // Built on the first call and destroyed at normal exit, which removes the folder. An abort
    // skips that, so the file of a failing input stays on disk.
    static Scratch scratch;
    return scratch;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes as a save file and takes it through load, save, load, save. The two saves are
// compared with each other, not with the input, so a load may bring the data into another form as
// long as that form is stable.
void LoadOnce(const std::vector<uint8_t>& bytes)
{
    Scratch& s = TheScratch();
    const std::filesystem::path file = s.path / "Fuzz.dat";
    // Removes what an earlier input may have left, so each load starts from the same folder.
    std::filesystem::remove(s.path / "Fuzz.dat.damaged");
    {
        // The block closes the stream, so all bytes are in the file before Load opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> first;
    {
        TBGamePackageSaver saver(nullptr, s.tables.GameTable(), s.folder, "Fuzz.dat");
        // Refusing the input is a normal outcome; only a failure after a successful load aborts.
        if (!saver.Load())
            return;
        if (!saver.Save())
            std::abort();
        first = ReadAll(file);
    }
    // A new saver, so nothing held by the first can stand in for data missing from the file.
    TBGamePackageSaver again(nullptr, s.tables.GameTable(), s.folder, "Fuzz.dat");
    if (!again.Load() || !again.Save() || ReadAll(file) != first)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    LoadOnce(bytes);
    // Shorter inputs get only the first pass and never reach FixSaveFileChecksum.
    if (bytes.size() >= 263) {
        FixSaveFileChecksum(bytes);
        LoadOnce(bytes);
    }
    return 0;
}
