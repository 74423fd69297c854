// Writes the seeds of the save_file fuzz target: make_save_seeds FOLDER.
// Valid save files of a few shapes, in both byte orders.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/game/SaveFileWriter.h"
#include "support/game/SaveGameTables.h"

// Builds three save models in memory and writes each twice, little-endian as _ii and big-endian as
// _mm, so a full run leaves six files. The third model starts as a copy of the sample and has
// several lists replaced. A file that fails is counted and the rest are still tried; the exit code
// is then 1, or 2 for a wrong argument count.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, SaveFileModel>> shapes;
    shapes.emplace_back("new_player", SaveGameTables::NewPlayerModel());
    shapes.emplace_back("sample", SaveGameTables::SampleModel());
    // Long lists and every sequence started.
    SaveFileModel busy = SaveGameTables::SampleModel();
    busy.mission.flags.assign(300, 9);
    busy.mission.visits.clear();
    for (int32_t l = 0; l <= 61; ++l)
        busy.mission.visits.emplace_back(l, static_cast<uint32_t>(l + 1));
    // The order counts down from s to 0, so sequence 2 gets 2, 1, 0 and lastValue 2, the first
    // entry of its order.
    for (int s = 0; s < 5; ++s) {
        busy.mission.sequences[s] = {0, s + 1, 0, 0, true, {}};
        for (int32_t r = s; r >= 0; --r)
            busy.mission.sequences[s].order.push_back(r);
        busy.mission.sequences[s].lastValue = s;
    }
    busy.concentration.started = true;
    busy.concentration.matched.assign(6, false);
    busy.concentration.pairKeys = {1, 2, 3, 4, 5, 6};
    busy.concentration.faceUp.assign(12, false);
    busy.concentration.positions.assign(12, SaveFilePoint{-1, 1});
    shapes.emplace_back("busy", busy);
    int failed = 0;
    for (const auto& [name, model] : shapes) {
        for (bool big : {false, true}) {
            const std::string path = std::string(argv[1]) + "/" + name + (big ? "_mm" : "_ii") + ".dat";
            const std::vector<uint8_t> bytes = BuildSaveFile(model, big);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A failed open leaves the stream in a failed state and write then does nothing, so
            // this one test counts both. The folder must exist, since ofstream does not create it.
            failed += out ? 0 : 1;
        }
    }
    return failed == 0 ? 0 : 1;
}
