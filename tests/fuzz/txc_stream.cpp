// Fuzz target: a transform-coded sound stream over fuzzed compressed data and
// a fuzzed block table, read whole, sought and read again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoder/Decoder.h"
#include "foundation/uu/UUTXC.h"
#include "support/foundation/ScriptedBufferedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXCSetDebugOutput(nullptr);
    if (size < 8)
        return 0;
    // Header: stereo flag, rate code, block count, decoded length (in
    // hundreds of bytes), run length of the input, seek target.
    const bool stereo = (data[0] & 1) != 0;
    const int32_t rate = data[1] % 3;
    const int32_t blockCount = data[2] % 16;
    const int32_t total = (data[3] % 64) * 100 + data[4];
    const int32_t run = data[5];
    const int32_t seekTo = data[6] * 97;
    size_t at = 8;
    std::vector<uint16_t> table;
    for (int32_t i = 0; i < blockCount && at + 2 <= size; ++i, at += 2)
        table.push_back(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
    std::vector<uint8_t> compressed(data + at, data + size);

    UUTXC::DecompressFromBufferedInput stream(
        support::MakeScriptedInput(compressed, {run, 0, 7}), rate, stereo, total, table.data(),
        static_cast<int32_t>(table.size()), data[7] == 0 ? -1 : static_cast<int32_t>(compressed.size()));
    std::vector<uint8_t> out(9000);
    int guard = 0;
    while (!stream.AtEnd() && guard++ < 64)
        if (stream.Read(out.data(), 3001, true) == 0)
            break;
    stream.Seek(seekTo);
    stream.Read(out.data(), 9000, true);
    return 0;
}
