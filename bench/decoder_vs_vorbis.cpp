// The decoder side by side with libvorbis, on the same 60 s of the same
// signal (DecoderStreams.h) at comparable bit rates, in the same run: each
// iteration decodes the whole stream with both, one after the other.
// Counters: each decoder's times real time and bit rate, and
// vorbis_time_over_ours (above 1: ours is faster).
//
// libvorbis serves only as a yardstick here; it is linked into this
// benchmark alone, which is not built when the library is missing. The Ogg
// Vorbis stream is made in memory with libvorbisenc from the same PCM.
#include <benchmark/benchmark.h>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "DecoderStreams.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench_decoder::kSeconds;

struct VorbisStream {
    std::vector<uint8_t> bytes;
    double KilobitsPerSecond() const { return double(bytes.size()) * 8.0 / kSeconds / 1000.0; }
};

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes interleaved PCM at a quality of -0.1 to 1 (0.4 is oggenc -q 4).
VorbisStream EncodeVorbis(const std::vector<int16_t>& pcm, uint32_t rate, int channels, float quality)
{
    VorbisStream stream;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return stream;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state ogg;
    ogg_stream_init(&ogg, 1);
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&ogg, &header);
    ogg_stream_packetin(&ogg, &commentPacket);
    ogg_stream_packetin(&ogg, &codePacket);
    ogg_page page;
    while (ogg_stream_flush(&ogg, &page) != 0)
        AppendPage(stream.bytes, page);

    const size_t frames = pcm.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t n = frames - done < 1024 ? frames - done : 1024;
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(pcm[(done + i) * size_t(channels) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&ogg, &packet);
                while (ogg_stream_pageout(&ogg, &page) != 0) {
                    AppendPage(stream.bytes, page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0)
            ended = true;
    }
    while (ogg_stream_flush(&ogg, &page) != 0)
        AppendPage(stream.bytes, page);
    ogg_stream_clear(&ogg);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return stream;
}

// Reading the Ogg stream from memory (not seekable, so opening reads only the
// headers).
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<MemorySource*>(source);
    size_t bytes = size * count;
    if (bytes > memory->size - memory->at)
        bytes = memory->size - memory->at;
    std::memcpy(out, memory->data + memory->at, bytes);
    memory->at += bytes;
    return size == 0 ? 0 : bytes / size;
}

// Decodes the whole stream to 16-bit PCM; returns the samples per channel.
size_t DecodeVorbis(const VorbisStream& stream)
{
    MemorySource source{stream.bytes.data(), stream.bytes.size(), 0};
    const ov_callbacks callbacks{&ReadMemory, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        return 0;
    const int channels = ov_info(&file, -1)->channels;
    static char pcm[16384];
    size_t bytes = 0;
    int section = 0;
    long got;
    while ((got = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section)) > 0) {
        benchmark::DoNotOptimize(pcm);
        bytes += size_t(got);
    }
    ov_clear(&file);
    return bytes / 2 / size_t(channels);
}

void SideBySide(benchmark::State& state, const bench_decoder::Stream& ours, const VorbisStream& theirs)
{
    if (ours.blocks.empty() || theirs.bytes.empty()) {
        state.SkipWithError("cannot encode the streams");
        return;
    }
    std::vector<int16_t> pcm;
    double oursSeconds = 0, theirsSeconds = 0;
    size_t theirSamples = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TXCFormat format{uint16_t(ours.channels), ours.rate, 0, 0};
        TXCDecoder* decoder = nullptr;
        TXCDecoderCreate(&decoder, &format);
        bench_decoder::DecodeAll(decoder, ours, pcm);
        TXCDecoderFree(decoder);
        const auto t1 = Clock::now();
        theirSamples = DecodeVorbis(theirs);
        const auto t2 = Clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += seconds;
        theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    if (theirSamples + 4096 < size_t(kSeconds * ours.rate)) {
        state.SkipWithError("libvorbis decoded less than the whole stream");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["ours_x_realtime"] = kSeconds * iterations / oursSeconds;
    state.counters["vorbis_x_realtime"] = kSeconds * iterations / theirsSeconds;
    state.counters["vorbis_time_over_ours"] = theirsSeconds / oursSeconds;
    state.counters["ours_kbit_s"] = ours.KilobitsPerSecond();
    state.counters["vorbis_kbit_s"] = theirs.KilobitsPerSecond();
}

const std::vector<int32_t> kLong = {0};

// Ours at its low rate (largest magnitude 1) against oggenc -q 4.
void Stereo44100LowRateVsVorbisQ4(benchmark::State& state)
{
    static const bench_decoder::Stream ours = bench_decoder::MakeStream(44100, 2, kLong, 1);
    static const VorbisStream theirs = EncodeVorbis(bench_decoder::MakeSignal(44100, 2), 44100, 2, 0.4f);
    SideBySide(state, ours, theirs);
}

// Ours at its low rate against libvorbis at a like bit rate (-q 6).
void Stereo44100LowRateVsVorbisQ6(benchmark::State& state)
{
    static const bench_decoder::Stream ours = bench_decoder::MakeStream(44100, 2, kLong, 1);
    static const VorbisStream theirs = EncodeVorbis(bench_decoder::MakeSignal(44100, 2), 44100, 2, 0.6f);
    SideBySide(state, ours, theirs);
}

// Ours at its high rate (largest magnitude 15) against libvorbis at its top
// quality (-q 10).
void Stereo44100HighRateVsVorbisQ10(benchmark::State& state)
{
    static const bench_decoder::Stream ours = bench_decoder::MakeStream(44100, 2, kLong, 15);
    static const VorbisStream theirs = EncodeVorbis(bench_decoder::MakeSignal(44100, 2), 44100, 2, 1.0f);
    SideBySide(state, ours, theirs);
}

}  // namespace

BENCHMARK(Stereo44100LowRateVsVorbisQ4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100LowRateVsVorbisQ6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Stereo44100HighRateVsVorbisQ10)->UseManualTime()->Unit(benchmark::kMillisecond);
