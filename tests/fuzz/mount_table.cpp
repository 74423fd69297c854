// The mount table parser of the volume walk, over any text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/OSVolume.h"

// Writes the input to a file, names that file as the mount table, and lists the volumes found in
// it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running side by side from overwriting each other's table.
    static const std::string path = "/tmp/fuzz_mount_table_" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Neither of the other two paths is meant to exist, leaving the table as the input.
    const OSVolumeSource source = {path.c_str(), "/nonexistent-labels", "/nonexistent-blocks"};
    OSSetVolumeSource(&source);
    int count = 0;
    OSListVolumes(
        [](void* context, const OSVolumeInfo& volume) {
            ++*static_cast<int*>(context);
            return volume.root[0] == '/';
        },
        &count);
    OSSetVolumeSource(nullptr);
    std::remove(path.c_str());
    return 0;
}
