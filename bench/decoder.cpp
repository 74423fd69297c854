// Decoding speed of the transform-coded sound decoder, as times real time on
// one core, and the memory a decoder holds (it allocates nothing while
// decoding, so this is also its peak; the tables every decoder shares are
// counted once, as shared_table_bytes).
//
// The streams are 60 s of a sweep with noise (DecoderStreams.h): long blocks
// only or cycling through every block type, each at two bit rates (largest
// quantised magnitude 15 and 1).
#include <benchmark/benchmark.h>

#include "DecoderStreams.h"
#include "decoder/DecoderContext.h"

namespace {

using bench_decoder::Stream;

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
    std::vector<int16_t> pcm;
    for (auto _ : state)
        bench_decoder::DecodeAll(decoder, stream, pcm);
    state.counters["x_realtime"] = benchmark::Counter(bench_decoder::kSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["decoder_bytes"] = double(decoder->allocatedBytes + sizeof(TXCDecoder));
    state.counters["shared_table_bytes"] = double(TXCSharedTableBytes());
    state.counters["stream_kbit_s"] = stream.KilobitsPerSecond();
    TXCDecoderFree(decoder);
}

// The bench stream: 44.1 kHz stereo, long blocks.
void Stereo44100Long(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(44100, 2, kLong, 15);
    DecodeStream(state, stream);
}

void Stereo44100LongLowRate(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(44100, 2, kLong, 1);
    DecodeStream(state, stream);
}

void Mono22050Long(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(22050, 1, kLong, 15);
    DecodeStream(state, stream);
}

void Stereo44100EveryType(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(44100, 2, kEveryType, 15);
    DecodeStream(state, stream);
}

void Stereo44100EveryTypeLowRate(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(44100, 2, kEveryType, 1);
    DecodeStream(state, stream);
}

void Mono22050EveryType(benchmark::State& state)
{
    static const Stream stream = bench_decoder::MakeStream(22050, 1, kEveryType, 15);
    DecodeStream(state, stream);
}

}  // namespace

BENCHMARK(Stereo44100Long)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100LongLowRate)->Unit(benchmark::kMillisecond);
BENCHMARK(Mono22050Long)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100EveryType)->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100EveryTypeLowRate)->Unit(benchmark::kMillisecond);
BENCHMARK(Mono22050EveryType)->Unit(benchmark::kMillisecond);
