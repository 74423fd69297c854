// Fuzz target: one compressed block through the decoder. The first byte picks
// the format and the call: bit 0 stereo, bits 1-3 the rate, bit 4 mix, bits
// 5-6 how many frames the call asks for (1 to 4); the rest is the block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decoder/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        TXCSetDebugOutput(nullptr);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    static const uint32_t kRates[8] = {8000, 11025, 16000, 22050, 32000, 44100, 44100, 22050};
    const uint8_t control = data[0];
    TXCFormat format{uint16_t((control & 1) != 0 ? 2 : 1), kRates[(control >> 1) & 7], 0, 0};
    TXCDecoder* decoder = nullptr;
    if (TXCDecoderCreate(&decoder, &format) != kTXCResultOk)
        std::abort();
    const uint32_t frames = 1u + ((control >> 5) & 3u);
    const uint32_t perFrame = format.channelCount == 2 ? 4096u : 2048u;
    std::vector<int16_t> out(frames * perFrame / 2);
    uint32_t bytes = uint32_t(out.size() * 2);
    const TXCDecodeParams params{kTXCDecodeNoConcealment | ((control & 16) != 0 ? uint32_t(kTXCDecodeMix) : 0u), 0,
                                 0, 0};
    const TXCResult result =
        TXCDecoderDecode(decoder, frames, data + 1, uint32_t(size - 1), out.data(), &bytes, &params, nullptr);
    if ((result != kTXCResultOk && result != kTXCResultBadFrame) || bytes % perFrame != 0 ||
        bytes > out.size() * 2)
        std::abort();
    TXCDecoderFree(decoder);
    return 0;
}
