// Frame parsing speed: entropy decoding and dequantisation of one stereo
// long block at 44100 Hz, and the whole decode call around it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/DecoderContext.h"
#include "support/decoder/TXCEncoder.h"

namespace {

// Encodes 4096 stereo sample pairs and keeps the third coded block, so the encoder must return at
// least three.
std::vector<uint8_t> MusicLikeFrame()
{
    std::vector<int16_t> pcm(2 * 4096);
    for (size_t i = 0; i < 4096; ++i) {
        const double t = double(i);
        // The left peaks add up to at most 6000 + 2000 + 500 = 8500 and the right to 6500, so the
        // casts to 16 bits cannot overflow.
        pcm[2 * i] = int16_t(6000 * std::sin(0.031 * t) + 2000 * std::sin(0.37 * t) + 500 * std::sin(1.9 * t));
        pcm[2 * i + 1] = int16_t(5000 * std::sin(0.047 * t) + 1500 * std::sin(0.83 * t));
    }
    const auto frames = txctest::EncodePcm(pcm.data(), 4096, 2, 44100, 15);
    return frames[2];
}

void BM_ParseStereoLongFrame(benchmark::State& state)
{
    TXCFormat format{2, 44100, 0, 0};
    TXCDecoder* decoder = nullptr;
    if (TXCDecoderCreate(&decoder, &format) != kTXCResultOk) {
        state.SkipWithError("create failed");
        return;
    }
    const std::vector<uint8_t> frame = MusicLikeFrame();
    for (auto _ : state) {
        // Parsing consumes the reader, so each pass points it back at the start of the same frame.
        decoder->reader.Start(frame.data(), uint32_t(frame.size()));
        benchmark::DoNotOptimize(TXCParseFrame(decoder));
    }
    // Counts coded input bytes, so the reported rate is not one of PCM output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
    TXCDecoderFree(decoder);
}
BENCHMARK(BM_ParseStereoLongFrame);

// Uses the same frame and format as BM_ParseStereoLongFrame, so the gap between the two times is
// roughly the work beyond parsing.
void BM_DecodeStereoLongFrame(benchmark::State& state)
{
    TXCFormat format{2, 44100, 0, 0};
    TXCDecoder* decoder = nullptr;
    if (TXCDecoderCreate(&decoder, &format) != kTXCResultOk) {
        state.SkipWithError("create failed");
        return;
    }
    const std::vector<uint8_t> frame = MusicLikeFrame();
    std::vector<int16_t> out(2048);
    const TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
    for (auto _ : state) {
        // The size of out in bytes, 2048 samples of 2 bytes. The call gets its address, so it is
        // set afresh on each pass.
        uint32_t bytes = 4096;
        benchmark::DoNotOptimize(TXCDecoderDecode(decoder, 1, frame.data(), uint32_t(frame.size()), out.data(),
                                                  &bytes, &params, nullptr));
    }
    TXCDecoderFree(decoder);
}
BENCHMARK(BM_DecodeStereoLongFrame);

// The first creation of the process also builds the tables every decoder
// shares; it is timed once, before anything else of this program runs.
double TimeFirstCreation()
{
    const auto start = std::chrono::steady_clock::now();
    TXCFormat format{2, 44100, 0, 0};
    TXCDecoder* decoder = nullptr;
    TXCDecoderCreate(&decoder, &format);
    // Read before the decoder is freed, to keep the release out of the figure.
    const auto end = std::chrono::steady_clock::now();
    TXCDecoderFree(decoder);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// A namespace-scope initialiser runs before the benchmarks do, so none of them can build the
// shared tables first.
const double gFirstCreationMs = TimeFirstCreation();

// Times creation and release as a pair, with the shared tables already built by gFirstCreationMs;
// that one-off cost appears only in the counter.
void BM_CreateDecoder(benchmark::State& state)
{
    for (auto _ : state) {
        TXCFormat format{2, 44100, 0, 0};
        TXCDecoder* decoder = nullptr;
        benchmark::DoNotOptimize(TXCDecoderCreate(&decoder, &format));
        TXCDecoderFree(decoder);
    }
    state.counters["first_in_process_ms"] = gFirstCreationMs;
}
BENCHMARK(BM_CreateDecoder);

}  // namespace
