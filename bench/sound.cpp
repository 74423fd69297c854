// Sound playback costs, as times real time on one core:
// - the mixer with 16 playing channels (22050 and 11025 Hz sources, mono and
//   stereo, at several volumes and pans) into 44100 Hz stereo, counter
//   x_realtime; and the same with every source at the output rate (no
//   conversion) for comparison;
// - the transform-coded sound stream (through its buffered input, read as a
//   channel reads it), counters x_realtime and cpu_ms_per_sound_s (milliseconds of one core per second of sound).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/uu/UUBufferedInput.h"
#include "foundation/uu/UUTXC.h"
#include "platform/internal/OSSoundMixer.h"
#include "support/mmfw/SoundFileWriter.h"

namespace {

// Two independent costs are measured here, mixing and decoding, each with its input prepared
// before the timed loop so that only the work itself counts. The mixer path fills sixteen playing
// buffers with tones and then pulls output chunks from the mixer, one second per iteration. The
// stream path encodes a tone once, then builds a new stream over that memory in each iteration and
// reads it to its end. Both add up the sound produced and report it as a rate against the time
// spent.
constexpr int32_t kChannels = 16;

void Mixer(benchmark::State& state, bool convert)
{
    auto mixer = std::make_shared<OSSoundMixer>();
    const OSSoundFormat output{44100, 2, 16};
    {
        // The mutex is held for the format change alone and released at the end of this block,
        // before the buffers are created and Mix runs.
        std::lock_guard<std::mutex> hold(mixer->Mutex());
        mixer->SetOutputFormatLocked(output);
    }
    std::vector<std::unique_ptr<OSSoundBuffer>> buffers;
    for (int32_t i = 0; i < kChannels; ++i) {
        // With conversion, even channels run at 22050 Hz and odd ones at 11025 Hz. The stereo
        // sources are channels 3, 7, 11 and 15, so in that case all four of them are 11025 Hz.
        const int32_t rate = convert ? (i % 2 == 0 ? 22050 : 11025) : 44100;
        const int32_t channels = i % 4 == 3 ? 2 : 1;
        const OSSoundFormat format{rate, channels, 16};
        // A ring of 1.5 s, as the channels use.
        const uint32_t bytes = static_cast<uint32_t>(rate * 3 / 2 * format.BytesPerFrame());
        buffers.emplace_back(OSSoundMixerBuffer::Create(mixer, format, bytes));
        OSSoundBuffer& buffer = *buffers.back();
        // The tone uses the same rate * 3 / 2 as the ring, because the copy below reads
        // regionBytes from it: 33075 for 22050 Hz, and 16537 for 11025 Hz, where the half is
        // dropped.
        const std::vector<int16_t> tone = TestTone(rate * 3 / 2, channels, rate, 4000 + 500 * i);
        void* region = nullptr;
        uint32_t regionBytes = 0;
        // A lock of the whole ring from offset 0 cannot wrap round its end, so no second region is
        // asked for.
        buffer.Lock(0, bytes, &region, &regionBytes, nullptr, nullptr);
        std::memcpy(region, tone.data(), regionBytes);
        buffer.Unlock();
        buffer.SetVolume(-150 * i);
        // Pans repeat every five channels as -3000, -1500, 0, 1500, 3000.
        buffer.SetPan((i % 5 - 2) * 1500);
        buffer.Play(true);
    }
    std::vector<int16_t> out(OSSoundMixer::kChunkFrames * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        // One second of output.
        for (int32_t done = 0; done < output.rate; done += OSSoundMixer::kChunkFrames) {
            mixer->Mix(out.data(), OSSoundMixer::kChunkFrames);
            // Counts frames really mixed, since the last chunk runs past 44100 when the chunk size
            // does not divide it.
            frames += OSSoundMixer::kChunkFrames;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / output.rate,
                                                      benchmark::Counter::kIsRate);
    // The buffers go while the local pointer still holds their mixer.
    buffers.clear();
}

void MixSixteenConverted(benchmark::State& state)
{
    Mixer(state, true);
}
void MixSixteenAtTheOutputRate(benchmark::State& state)
{
    Mixer(state, false);
}
BENCHMARK(MixSixteenConverted)->Unit(benchmark::kMillisecond);
BENCHMARK(MixSixteenAtTheOutputRate)->Unit(benchmark::kMillisecond);

struct Encoded {
    std::vector<uint8_t> data;
    // One entry per block, its size in bytes; the blocks lie back to back in data in the same
    // order.
    std::vector<uint16_t> table;
    int32_t totalBytes = 0;
    double seconds = 0;
};

Encoded Encode(int32_t rateCode, bool stereo)
{
    const int32_t rate = rateCode == 0 ? 11025 : rateCode == 1 ? 22050 : 44100;
    const int32_t channels = stereo ? 2 : 1;
    const std::vector<int16_t> pcm = TestTone(rate * 20, channels, rate);
    Encoded e;
    for (const auto& block : SoundFileWriter::EncodeTransform(pcm, channels, rateCode)) {
        // A block must stay below 65536 bytes, as the table entry keeps only 16 bits.
        e.table.push_back(static_cast<uint16_t>(block.size()));
        e.data.insert(e.data.end(), block.begin(), block.end());
    }
    // Each block decodes to 1024 frames of 16-bit samples, so 432 mono blocks make 884736 bytes.
    // The seconds below also come from the block count, not from the 20 s asked for, so padding
    // counts as decoded sound.
    e.totalBytes = static_cast<int32_t>(e.table.size()) * 1024 * 2 * channels;
    e.seconds = static_cast<double>(e.table.size()) * 1024 / rate;
    return e;
}

void TransformStream(benchmark::State& state, int32_t rateCode, bool stereo)
{
    const Encoded e = Encode(rateCode, stereo);
    if (e.table.empty()) {
        state.SkipWithError("the encoder gave nothing");
        return;
    }
    std::vector<uint8_t> out(8192);
    double seconds = 0;
    for (auto _ : state) {
        // A stream is used up by one pass, so its construction is part of the timing. It gets raw
        // pointers into e, which outlives it.
        UUTXC::DecompressFromBufferedInput stream(
            UUOwned<UUBufferedInput>(
                ALMake<UUBufferedInputFromMemory>(e.data.data(), static_cast<int32_t>(e.data.size()))),
            rateCode, stereo, e.totalBytes, e.table.data(), static_cast<int32_t>(e.table.size()),
            static_cast<int32_t>(e.data.size()));
        while (stream.Read(out.data(), static_cast<int32_t>(out.size()), true) > 0) {
        }
        benchmark::DoNotOptimize(out.data());
        seconds += e.seconds;
    }
    // At 50 times real time this shows 50, and the inverted counter below shows 1 / 0.05 = 20 ms.
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    // Milliseconds of one core per second of sound.
    state.counters["cpu_ms_per_sound_s"] =
        benchmark::Counter(seconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TransformStream22050Mono(benchmark::State& state)
{
    TransformStream(state, 1, false);
}
void TransformStream44100Stereo(benchmark::State& state)
{
    TransformStream(state, 2, true);
}
BENCHMARK(TransformStream22050Mono)->Unit(benchmark::kMillisecond);
BENCHMARK(TransformStream44100Stereo)->Unit(benchmark::kMillisecond);

} // namespace
