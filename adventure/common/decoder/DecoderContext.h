#pragma once
// The decoder context: everything one stream's decoder keeps. Internal to the
// decoder library (and its tests).
#include <cstddef>
#include <cstdint>

#include "decoder/BitReader.h"
#include "decoder/Codebook.h"
#include "decoder/Decoder.h"
#include "decoder/Dequant.h"
#include "decoder/FrameSyntax.h"
#include "decoder/Synthesis.h"

struct TXCChannelBuffers {
    float* spectrum = nullptr;     // 1024 dequantised coefficients
    float* output = nullptr;       // 1024 time samples
    float* history = nullptr;      // 512 overlap values, zero at creation
    int32_t* quantised = nullptr;  // 1024 quantised values of the last parsed frame
};

struct TXCDecoder {
    TXCBitReader reader;

    // Format.
    uint32_t sampleRate = 0;
    uint16_t channelCount = 0;
    TXCChannelMode channelMode = TXCChannelMode::Mono;
    uint32_t bytesPerFrame = 0;
    uint32_t creationFlags = 0;
    uint32_t frameCounter = 0;

    // Block layouts and the frame being parsed.
    TXCBlockLayouts layouts;
    TXCFrameState frame;
    TXCChannelSyntax syntax[2];

    TXCChannelBuffers channels[2];

    // Tables. The codebooks' and the dequantiser's tables are built once per
    // process and shared by every decoder; the synthesis is the decoder's own.
    TXCCodebook codebooks[kTXCCodeTreeCount];
    const TXCDequantTables* dequant = nullptr;
    const float* gains = nullptr;   // kTXCGainCount entries
    const float* powers = nullptr;  // |q|^1.5 for q below kTXCPowerTableSize
    TXCSynthesis* synthesis = nullptr;

    // Allocation accounting.
    int32_t liveBlocks = 0;
    uint64_t allocatedBytes = 0;
    bool allocationFailed = false;
};

// Counted, zero-filled allocation charged to the decoder, for the buffers and
// tables of all its parts. On failure it sets the decoder's failure flag and
// returns null. Blocks are returned with TXCDecoderRelease (null is ignored).
void* TXCDecoderAllocate(TXCDecoder* decoder, size_t bytes);
void TXCDecoderRelease(TXCDecoder* decoder, void* block);

// Test hook: the allocation count allocations from now fails (0 = the next
// one); a negative count turns failures off. Per thread.
void TXCDecoderFailAllocationAfter(int32_t count);

// Test hook: blocks the decoders of this process hold (contexts included).
int32_t TXCDecoderLiveBlockCount();

// Bytes of the tables built once per process and shared by every decoder.
uint32_t TXCSharedTableBytes();

// Writes a diagnostic line to the debug sink.
void TXCDebugPrint(const char* text);
