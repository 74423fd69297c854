// Decoding speed of the transform-coded sound decoder, as times real time on
// one core, and the memory a decoder holds (it allocates nothing while
// decoding, so this is also its peak).
//
// The streams are 60 s of a sweep with noise, encoded beforehand by the test
// encoder: once with long blocks only, once cycling through every block type.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/DecoderContext.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace {

constexpr double kSeconds = 60.0;

struct Stream {
    uint32_t rate;
    int channels;
    std::vector<std::vector<uint8_t>> blocks;
};

Stream MakeStream(uint32_t rate, int channels, const std::vector<int32_t>& types)
{
    const size_t samples = size_t(kSeconds * rate);
    std::vector<int16_t> pcm(samples * size_t(channels));
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 600.0);
    double phase = 0;
    for (size_t i = 0; i < samples; ++i) {
        const double f = 60.0 * std::pow(2.0, 8.0 * double(i % (rate * 4)) / (rate * 4.0));
        phase += 2 * 3.14159265358979323846 * f / rate;
        for (int c = 0; c < channels; ++c)
            pcm[i * size_t(channels) + size_t(c)] = int16_t(std::lround(7000.0 * std::sin(phase + c) + noise(random)));
    }
    txctest::BlockEncoding encoding;
    encoding.types = types;
    encoding.maxMagnitude = 15;
    return {rate, channels, txctest::EncodeBlocks(pcm.data(), samples, channels, rate, encoding)};
}

const std::vector<int32_t> kLong = {0};
const std::vector<int32_t> kEveryType = {0, 1, 3, 4, 5, 6, 7, 2};

void DecodeStream(benchmark::State& state, const Stream& stream)
{
    TXCFormat format{uint16_t(stream.channels), stream.rate, 0, 0};
    TXCDecoder* decoder = nullptr;
    if (TXCDecoderCreate(&decoder, &format) != kTXCResultOk || stream.blocks.empty()) {
        state.SkipWithError("cannot create the decoder or encode the stream");
        return;
    }
    std::vector<int16_t> pcm(1024 * size_t(stream.channels));
    const TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
    for (auto _ : state) {
        for (const auto& block : stream.blocks) {
            uint32_t bytes = uint32_t(pcm.size() * sizeof(int16_t));
            TXCDecoderDecode(decoder, 1, block.data(), uint32_t(block.size()), pcm.data(), &bytes, &params, nullptr);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
    size_t compressed = 0;
    for (const auto& block : stream.blocks)
        compressed += block.size();
    state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["decoder_bytes"] = double(decoder->allocatedBytes + sizeof(TXCDecoder));
    state.counters["stream_kbit_s"] = double(compressed) * 8.0 / kSeconds / 1000.0;
    TXCDecoderFree(decoder);
}

void Stereo44100Long(benchmark::State& state)
{
    static const Stream stream = MakeStream(44100, 2, kLong);
    DecodeStream(state, stream);
}

void Mono22050Long(benchmark::State& state)
{
    static const Stream stream = MakeStream(22050, 1, kLong);
    DecodeStream(state, stream);
}

void Stereo44100EveryType(benchmark::State& state)
{
    static const Stream stream = MakeStream(44100, 2, kEveryType);
    DecodeStream(state, stream);
}

void Mono22050EveryType(benchmark::State& state)
{
    static const Stream stream = MakeStream(22050, 1, kEveryType);
    DecodeStream(state, stream);
}

}  // namespace

BENCHMARK(Stereo44100Long)->Unit(benchmark::kMillisecond);
BENCHMARK(Mono22050Long)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100EveryType)->Unit(benchmark::kMillisecond);
BENCHMARK(Mono22050EveryType)->Unit(benchmark::kMillisecond);
