#pragma once
// The seam between the frame loop and the synthesis stage.
//
// The frame loop (Decoder.cpp) parses a frame into one dequantised spectrum
// per coded channel and then calls, in this order:
//   1. TXCStereoProcess once per frame (stereo streams only), which undoes
//      M/S coding or forms the sum channel of mix mode in place;
//   2. TXCSynthesiseChannel once per channel that is to be heard (mono: the
//      one channel; stereo, separate: A then B; mix: only B), which turns the
//      spectrum into 1024 time samples and carries the overlap history on.
// The PCM writer then clamps and rounds the time samples.
//
// The synthesis side owns its tables and scratch space (windows, FFT tables,
// twiddles, wavelet filters and trees) in a TXCSynthesis that it builds once
// at creation. Everything per channel (spectrum, output, history) belongs to
// the decoder context and is handed in by pointer, so the synthesis code
// never needs the context's layout.
//
// Rules for the synthesis side:
// - every allocation goes through TXCDecoderAllocate, so a failure anywhere is
//   reported once at the end of creation; nothing is allocated per frame;
// - it never ends the process: sizes it cannot handle are refused by
//   returning null from TXCSynthesisCreate;
// - floating point stays deterministic (the library builds with
//   -ffp-contract=off and without fast-math).
#include <cstddef>
#include <cstdint>

struct TXCDecoder;
struct TXCSynthesis;

// Counted, zero-filled allocation charged to the decoder. On failure it sets
// the decoder's failure flag and returns null. Blocks are returned with
// TXCDecoderRelease (null is ignored).
void* TXCDecoderAllocate(TXCDecoder* decoder, size_t bytes);
void TXCDecoderRelease(TXCDecoder* decoder, void* block);

// Number of coefficients (and time samples) per channel and frame, and the
// length of the overlap history.
constexpr int kTXCFrameLength = 1024;
constexpr int kTXCHistoryLength = 512;

// Builds the synthesis tables for a stream of this rate and channel count
// (the rate picks the long window and the wavelet tree). Returns null when an
// allocation failed (the decoder's failure flag is then set too); whatever it
// did allocate it frees itself before returning null.
TXCSynthesis* TXCSynthesisCreate(TXCDecoder* decoder, uint32_t sampleRate, uint16_t channelCount);
// Frees what TXCSynthesisCreate built; null is ignored.
void TXCSynthesisFree(TXCDecoder* decoder, TXCSynthesis* synthesis);

// What stereo processing needs to know about the frame being decoded.
struct TXCStereoFrame {
    int32_t blockType;          // 0 to 7
    int32_t channelMode;        // 0 separate channels, 1 mix (never 2 here)
    bool msFlag;                // the frame's M/S flag
    // One mask byte (0 or 1) per band of a window, group after group:
    // msMask[g * bandsPerWindow + b]; only read when msFlag is set.
    const uint8_t* msMask;
    // End window (exclusive) of each group; the last is windowCount.
    const uint8_t* groupEnds;
    int32_t groupCount;
    int32_t windowCount;        // 8 for type 3, else 1
    int32_t windowLength;       // coefficients per window: 128 for type 3, else 1024
    // End (exclusive) of each band of one window, relative to the window's
    // first coefficient: the per-window band table of the block type.
    const uint16_t* bandEnds;
    int32_t bandsPerWindow;
};

// Undoes stereo coding in place on the two coded channels' spectra
// a (first coded channel) and b (second), 1024 coefficients each.
void TXCStereoProcess(const TXCStereoFrame& frame, float* a, float* b);

// Synthesises one channel: spectrum (1024 coefficients, may be overwritten as
// scratch) becomes output (1024 time samples, not yet clamped or rounded),
// overlap-added with history (512 values), which is updated for the next
// frame. blockType is 0 to 7.
void TXCSynthesiseChannel(TXCSynthesis* synthesis, int32_t blockType,
                          float* spectrum, float* history, float* output);
