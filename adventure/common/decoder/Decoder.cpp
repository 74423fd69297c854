// Entry points, context and frame loop of the decoder.
#include "decoder/Decoder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "decoder/DecoderContext.h"
#include "decoder/Dequant.h"
#include "decoder/Pcm.h"

namespace {

// Allocations on this thread that still succeed before one fails; negative means off. With 2, the
// next two succeed, the third returns null and the counter drops to -1, so later ones succeed
// again.
thread_local int32_t gFailAllocationAfter = -1;
// Counts blocks of all decoders in the process, hence atomic. The shared codebook tables are
// allocated elsewhere with plain malloc and are not included.
std::atomic<int32_t> gLiveBlocks{0};

void WriteToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

std::atomic<void (*)(const char*)> gDebugSink{&WriteToStandardError};

// Allocation shared by the context itself and its buffers.
void* CountedAllocate(size_t bytes)
{
    if (gFailAllocationAfter >= 0 && gFailAllocationAfter-- == 0)
        return nullptr;
    // Zeroed memory means that the channel buffers, the overlap history among them, start out as
    // silence.
    void* block = std::calloc(1, bytes);
    if (block != nullptr)
        ++gLiveBlocks;
    return block;
}

void CountedFree(void* block)
{
    // Null must return before the decrement, or releasing a buffer whose allocation failed would
    // upset the count.
    if (block == nullptr)
        return;
    --gLiveBlocks;
    std::free(block);
}

bool IsSupportedRate(uint32_t rate)
{
    switch (rate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 32000:
    case 44100:
        return true;
    default:
        return false;
    }
}

// Does not stop at the first failure: the decoder's allocationFailed flag stays set, so one test
// at the end covers all the buffers. The loop ignores channelCount, so a mono decoder gets the
// full set too.
bool AllocateChannels(TXCDecoder* decoder)
{
    for (TXCChannelBuffers& channel : decoder->channels) {
        channel.spectrum = static_cast<float*>(TXCDecoderAllocate(decoder, kTXCSamplesPerFrame * sizeof(float)));
        channel.output = static_cast<float*>(TXCDecoderAllocate(decoder, kTXCSamplesPerFrame * sizeof(float)));
        channel.history = static_cast<float*>(TXCDecoderAllocate(decoder, kTXCHistoryLength * sizeof(float)));
        channel.quantised = static_cast<int32_t*>(TXCDecoderAllocate(decoder, kTXCSamplesPerFrame * sizeof(int32_t)));
    }
    return !decoder->allocationFailed;
}

bool UseSharedCodebooks(TXCDecoder* decoder)
{
    const TXCCodebook* shared = TXCSharedCodebooks();
    if (shared == nullptr)
        return false;
    // Copies only the descriptors; their lookup pointers still lead into the process-wide tables.
    // They must never go to TXCFreeCodebook, which would release memory this decoder does not own.
    for (int32_t number = 0; number < kTXCCodeTreeCount; ++number)
        decoder->codebooks[number] = shared[number];
    return true;
}

void WriteSilence(int16_t* out, uint32_t bytes)
{
    for (uint32_t i = 0; i < bytes / 2; ++i)
        out[i] = 0;
}

// Synthesises the parsed frame and writes its PCM.
void SynthesiseFrame(TXCDecoder* decoder, int16_t* out)
{
    TXCChannelBuffers* channels = decoder->channels;
    const int32_t blockType = decoder->frame.blockType;
    // Mono leaves before the stereo step, which needs two spectra.
    if (decoder->channelMode == TXCChannelMode::Mono) {
        TXCSynthesiseChannel(decoder->synthesis, blockType, channels[0].spectrum, channels[0].history,
                             channels[0].output);
        TXCWritePcm(channels[0].output, kTXCSamplesPerFrame, out, 1);
        return;
    }
    const TXCBlockLayout& layout = decoder->layouts.types[blockType];
    TXCStereoFrame stereo;
    stereo.blockType = blockType;
    stereo.channelMode = decoder->channelMode;
    stereo.msFlag = decoder->frame.msFlag;
    stereo.msMask = decoder->frame.msMask;
    stereo.groupEnds = decoder->frame.groupEnds;
    stereo.groupCount = decoder->frame.groupCount;
    stereo.windowCount = layout.windowCount;
    stereo.windowLength = layout.windowLength;
    stereo.bandEnds = layout.windowBandEnds;
    stereo.bandsPerWindow = layout.bandsPerWindow;
    // Has to come before synthesis, because it works on the two spectra that synthesis then turns
    // into samples.
    TXCStereoProcess(stereo, channels[0].spectrum, channels[1].spectrum);
    // Mix synthesises channel 1 alone and passes its output as both left and right, so the PCM is
    // still interleaved pairs of the same size as in Separate mode.
    if (decoder->channelMode == TXCChannelMode::Mix) {
        TXCSynthesiseChannel(decoder->synthesis, blockType, channels[1].spectrum, channels[1].history,
                             channels[1].output);
        TXCWritePcmPairs(channels[1].output, channels[1].output, kTXCSamplesPerFrame, out);
        return;
    }
    for (int32_t c = 0; c < 2; ++c)
        TXCSynthesiseChannel(decoder->synthesis, blockType, channels[c].spectrum, channels[c].history,
                             channels[c].output);
    TXCWritePcmPairs(channels[0].output, channels[1].output, kTXCSamplesPerFrame, out);
}

}  // namespace

uint32_t TXCSharedTableBytes()
{
    // The codebook share is 0 until the shared codebooks have been built; the sizeof terms are
    // counted regardless.
    return TXCSharedCodebookBytes() + uint32_t(sizeof(TXCDequantTables) + sizeof(TXCDctRotations) +
                                               sizeof(TXCWaveletConstants) + 1024 * sizeof(float)) +  // sine window
           TXCFftPlanBytes();
}

void TXCDecoderFailAllocationAfter(int32_t count)
{
    gFailAllocationAfter = count;
}

int32_t TXCDecoderLiveBlockCount()
{
    return gLiveBlocks.load();
}

void TXCSetDebugOutput(void (*sink)(const char* text))
{
    gDebugSink.store(sink);
}

void TXCDebugPrint(const char* text)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes the sink in between.
    void (*sink)(const char*) = gDebugSink.load();
    if (sink != nullptr)
        sink(text);
}

void* TXCDecoderAllocate(TXCDecoder* decoder, size_t bytes)
{
    void* block = CountedAllocate(bytes);
    if (block == nullptr) {
        decoder->allocationFailed = true;
        return nullptr;
    }
    ++decoder->liveBlocks;
    // A running total of bytes requested: TXCDecoderRelease is not told the size and lowers only
    // liveBlocks.
    decoder->allocatedBytes += bytes;
    return block;
}

// The block must come from TXCDecoderAllocate on the same decoder, since both the decoder's count
// and the process-wide one go down.
void TXCDecoderRelease(TXCDecoder* decoder, void* block)
{
    if (block == nullptr)
        return;
    --decoder->liveBlocks;
    CountedFree(block);
}

TXCResult TXCDecoderCreate(TXCDecoder** result, TXCFormat* format)
{
    if (result == nullptr)
        return kTXCResultBadFormat;
    *result = nullptr;
    if (format == nullptr)
        return kTXCResultBadFormat;
    format->samplesPerFrame = kTXCSamplesPerFrame;
    // Tested before the flags, so an unsupported rate combined with nonzero flags reports
    // kTXCResultBadFormat.
    if (!IsSupportedRate(format->sampleRate) || (format->channelCount != 1 && format->channelCount != 2))
        return kTXCResultBadFormat;
    if (format->creationFlags != 0)
        return kTXCResultUnsupported;

    void* memory = CountedAllocate(sizeof(TXCDecoder));
    if (memory == nullptr)
        return kTXCResultNoMemory;
    // Constructed in place on a counted block, so that the decoder itself takes part in the live
    // count and in forced failures. TXCDecoderFree must therefore call the destructor by hand.
    auto* decoder = new (memory) TXCDecoder();
    decoder->sampleRate = format->sampleRate;
    decoder->channelCount = format->channelCount;
    decoder->creationFlags = format->creationFlags;
    decoder->channelMode = decoder->channelCount == 1 ? TXCChannelMode::Mono : TXCChannelMode::Separate;
    // 1024 samples of 2 bytes per channel: 2048 bytes for mono, 4096 for stereo.
    decoder->bytesPerFrame = decoder->channelCount == 1 ? 2048u : 4096u;
    TXCSetBlockLayouts(decoder->layouts, decoder->sampleRate);
    decoder->reader.Start(nullptr, 0);

    bool ok = AllocateChannels(decoder);
    // The call stands before "&& ok" so that it runs even after an earlier step failed; the
    // outcome is judged once below.
    ok = UseSharedCodebooks(decoder) && ok;
    ok = TXCBuildDequantTables(decoder) && ok;
    if (ok) {
        decoder->synthesis = TXCSynthesisCreate(decoder, decoder->sampleRate, decoder->channelCount);
        ok = decoder->synthesis != nullptr;
    }
    if (!ok || decoder->allocationFailed) {
        // Also serves a half-built decoder: buffers that were not obtained are null, and
        // TXCDecoderRelease skips them.
        TXCDecoderFree(decoder);
        return kTXCResultNoMemory;
    }
    *result = decoder;
    return kTXCResultOk;
}

void TXCDecoderFree(TXCDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    // Everything charged to the decoder goes first, because each release updates its liveBlocks.
    // The codebooks are left alone, being shared.
    TXCSynthesisFree(decoder, decoder->synthesis);
    decoder->synthesis = nullptr;
    for (TXCChannelBuffers& channel : decoder->channels) {
        TXCDecoderRelease(decoder, channel.spectrum);
        TXCDecoderRelease(decoder, channel.output);
        TXCDecoderRelease(decoder, channel.history);
        TXCDecoderRelease(decoder, channel.quantised);
        channel = TXCChannelBuffers{};
    }
    TXCFreeDequantTables(decoder);
    decoder->~TXCDecoder();
    // The decoder's own block was never charged to itself, so it goes straight to CountedFree.
    CountedFree(decoder);
}

TXCResult TXCDecoderDecode(TXCDecoder* decoder, uint32_t frames, const uint8_t* input, uint32_t inputLength,
                           int16_t* output, uint32_t* outputBytes, const TXCDecodeParams* params,
                           TXCDecodeStats* /*stats: stream mode only*/)
{
    if (decoder == nullptr || outputBytes == nullptr || params == nullptr)
        return kTXCResultBadFormat;
    // A null output counts as zero capacity, so asking for a frame gives kTXCResultOutputTooSmall
    // instead of a write.
    const uint32_t capacity = output == nullptr ? 0u : *outputBytes;
    *outputBytes = 0;
    const uint32_t flags = params->decodeFlags;
    if ((flags & kTXCDecodeNoConcealment) == 0)
        return kTXCResultUnsupported;
    // Chosen anew on every call from the flags; a mono decoder ignores the mix flag.
    if (decoder->channelCount == 2)
        decoder->channelMode = (flags & kTXCDecodeMix) != 0 ? TXCChannelMode::Mix : TXCChannelMode::Separate;

    decoder->reader.Start(input, inputLength);
    TXCResult result = kTXCResultOk;
    uint32_t written = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // The subtraction cannot wrap, as written grows only after this test has passed. For
        // stereo and a capacity of 10000, two frames fill 8192 bytes; the 1808 left are under
        // 4096, so a third frame ends the call with 8192 reported.
        if (capacity - written < decoder->bytesPerFrame) {
            result = kTXCResultOutputTooSmall;
            break;
        }
        int16_t* out = output + written / 2;
        // Applies to every requested frame: three mono frames give 6144 bytes of zeros. Neither
        // the parser nor the overlap history is touched.
        if (input == nullptr) {
            WriteSilence(out, decoder->bytesPerFrame);
            written += decoder->bytesPerFrame;
            ++decoder->frameCounter;
            continue;
        }
        // The silent frame counts as output but not in frameCounter, and earlier frames of the
        // call are kept. If the second of three stereo frames is bad, 8192 bytes are reported and
        // the counter has gone up by one.
        if (TXCParseFrame(decoder) != kTXCFrameOk) {
            TXCDebugPrint("Bottomed Out");
            WriteSilence(out, decoder->bytesPerFrame);
            written += decoder->bytesPerFrame;
            result = kTXCResultBadFrame;
            break;
        }
        SynthesiseFrame(decoder, out);
        written += decoder->bytesPerFrame;
        ++decoder->frameCounter;
        // The next frame starts on a byte boundary. With 13 bits buffered, 5 are dropped and 8
        // kept.
        decoder->reader.KeepWholeBytes();
    }
    // Drops the pointers into the caller's block, which the decoder must not hold after returning.
    decoder->reader.Start(nullptr, 0);
    *outputBytes = written;
    return result;
}
