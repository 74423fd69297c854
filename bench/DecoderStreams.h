#pragma once
// The streams of the decoder benchmarks: 60 s of a sweep with noise, encoded
// beforehand by the test encoder, and the loop that decodes a whole stream.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "decoder/Decoder.h"
#include "support/decoder/analysis/BlockEncoder.h"

namespace bench_decoder {

constexpr double kSeconds = 60.0;

// Interleaved 16-bit PCM: a sweep from 60 Hz over eight octaves every 4 s,
// a phase apart between the channels, with noise.
inline std::vector<int16_t> MakeSignal(uint32_t rate, int channels)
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
    return pcm;
}

struct Stream {
    uint32_t rate;
    int channels;
    std::vector<std::vector<uint8_t>> blocks;

    double KilobitsPerSecond() const
    {
        size_t bytes = 0;
        for (const auto& block : blocks)
            bytes += block.size();
        return double(bytes) * 8.0 / kSeconds / 1000.0;
    }
};

// The signal coded with the block types given (repeated) and at most
// maxMagnitude per quantised value: 15 gives a high bit rate, 1 a low one.
inline Stream MakeStream(uint32_t rate, int channels, const std::vector<int32_t>& types, int32_t maxMagnitude)
{
    const std::vector<int16_t> pcm = MakeSignal(rate, channels);
    txctest::BlockEncoding encoding;
    encoding.types = types;
    encoding.maxMagnitude = maxMagnitude;
    return {rate, channels, txctest::EncodeBlocks(pcm.data(), pcm.size() / size_t(channels), channels, rate, encoding)};
}

// Decodes every block of the stream, one frame per call as the programs do.
inline void DecodeAll(TXCDecoder* decoder, const Stream& stream, std::vector<int16_t>& pcm)
{
    pcm.resize(1024 * size_t(stream.channels));
    const TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
    for (const auto& block : stream.blocks) {
        uint32_t bytes = uint32_t(pcm.size() * sizeof(int16_t));
        TXCDecoderDecode(decoder, 1, block.data(), uint32_t(block.size()), pcm.data(), &bytes, &params, nullptr);
        benchmark::DoNotOptimize(pcm.data());
    }
}

}  // namespace bench_decoder
