#pragma once
// The synthesis stage: the seam between the frame loop and the transforms.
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
// The synthesis side keeps, in a TXCSynthesis that it builds at creation,
// its scratch space, the wavelet tree of the stream's rate and pointers to
// the tables that do not depend on the stream (windows, FFT schedules and
// twiddles, rotations, wavelet filters), which are built once per process and
// shared by every decoder. Everything per channel (spectrum, output, history) belongs to
// the decoder context and is handed in by pointer, so the synthesis code
// never reads the context's fields.
//
// Rules for the synthesis side:
// - every allocation goes through TXCDecoderAllocate, so a failure anywhere is
//   reported once at the end of creation; nothing is allocated per frame;
// - it never ends the process: sizes it cannot handle are refused by
//   returning null from TXCSynthesisCreate;
// - floating point stays deterministic (the library builds with
//   -ffp-contract=off and without fast-math), and a vector path (Simd.h)
//   performs each value's operations in the order of the plain one, so
//   every processor gets the same output bit for bit.
//
// Synthesis.cpp builds the tables and runs one channel; SynthesisStereo.cpp
// undoes stereo coding; SynthesisOverlap.cpp chooses the long window and
// overlap-adds each block type with the history. The wavelet and hybrid
// blocks have their own file (WaveletBlock.h).
#include <cstddef>
#include <cstdint>

#include "decoder/Dct.h"
#include "decoder/Decoder.h"
#include "decoder/Wavelet.h"

struct TXCDecoder;

// Length of the overlap history of each channel (the frame length is
// kTXCSamplesPerFrame).
constexpr int32_t kTXCHistoryLength = 512;

// What the decoder does with the coded channels of a frame.
enum class TXCChannelMode : int32_t {
    Separate = 0,  // stereo: two channels
    Mix = 1,       // stereo: the sum channel to both outputs
    Mono = 2,
};

// The synthesis side of one decoder: its scratch space and its tables.
struct TXCSynthesis {
    uint32_t sampleRate;
    uint16_t channelCount;
    // Long window of this stream (second long window or sine window), 1024
    // values; short window, 128 values. Both are shared constant tables.
    const float* longWindow;
    const float* shortWindow;
    TXCDctTables dct;
    TXCWaveletTables wavelet;
    float blockScratch[1024];
    // The block being transformed: a copy of the channel's spectrum, so that
    // the spectrum itself stays as parsed.
    float block[1024];
};

// --- Tables and channels (Synthesis.cpp) ---

// Builds the synthesis tables for a stream of this rate and channel count
// (the rate picks the long window and the wavelet tree). Returns null when an
// allocation failed (the decoder's failure flag is then set too); whatever it
// did allocate it frees itself before returning null.
TXCSynthesis* TXCSynthesisCreate(TXCDecoder* decoder, uint32_t sampleRate, uint16_t channelCount);
// Frees what TXCSynthesisCreate built; null is ignored.
void TXCSynthesisFree(TXCDecoder* decoder, TXCSynthesis* synthesis);

// Fills the tables of a synthesis for this stream (the storage comes from
// the caller). False when the wavelet tree could not be built.
bool TXCSynthesisInit(TXCSynthesis& synthesis, uint32_t sampleRate, uint16_t channelCount);

// Synthesises one channel: spectrum (1024 coefficients, may be overwritten as
// scratch) becomes output (1024 time samples, not yet clamped or rounded),
// overlap-added with history (512 values), which is updated for the next
// frame. blockType is 0 to 7.
void TXCSynthesiseChannel(TXCSynthesis* synthesis, int32_t blockType, float* spectrum, float* history, float* output);

// --- Stereo (SynthesisStereo.cpp) ---

// What stereo processing needs to know about the frame being decoded.
struct TXCStereoFrame {
    int32_t blockType;           // 0 to 7
    TXCChannelMode channelMode;  // separate or mix (never mono here)
    bool msFlag;                 // the frame's M/S flag
    // One mask byte (0 or 1) per band of a window, group after group:
    // msMask[g * bandsPerWindow + b]; only read when msFlag is set.
    const uint8_t* msMask;
    // End window (exclusive) of each group; the last is windowCount.
    const uint8_t* groupEnds;
    int32_t groupCount;
    int32_t windowCount;   // 8 for type 3, else 1
    int32_t windowLength;  // coefficients per window: 128 for type 3, else 1024
    // End (exclusive) of each band of one window, relative to the window's
    // first coefficient: the per-window band table of the block type.
    const uint16_t* bandEnds;
    int32_t bandsPerWindow;
};

// Undoes stereo coding in place on the two coded channels' spectra
// a (first coded channel) and b (second), 1024 coefficients each.
void TXCStereoProcess(const TXCStereoFrame& frame, float* a, float* b);

// --- Windows and overlap-add (SynthesisOverlap.cpp) ---

// c = sqrt(2) / 1024
constexpr float kTXCOverlapScale = 0.00138106798f;

// Block types whose left (earlier) and right (later) slopes are long: 0 and
// 1 on the left, 0 and 2 on the right; the others have short slopes.
inline bool TXCLeftSlopeIsLong(int32_t type)
{
    return type == 0 || type == 1;
}
inline bool TXCRightSlopeIsLong(int32_t type)
{
    return type == 0 || type == 2;
}

// Fills `window` with the long window a stream of this rate and channel
// count uses: the second long window below 24001 Hz or for mono up to
// 32000 Hz, otherwise the sine window.
void TXCChooseLongWindow(float* window, uint32_t sampleRate, uint16_t channelCount);
// The same window as a table shared by every decoder (built once per process).
const float* TXCLongWindow(uint32_t sampleRate, uint16_t channelCount);
bool TXCUsesSecondLongWindow(uint32_t sampleRate, uint16_t channelCount);

// Overlap-add of one block's X with the history: writes the 1024 outputs and
// updates the history. blockType 0 to 7; type 3 expects X to hold the eight
// short DCT-IV outputs one after another.
void TXCOverlapAdd(const TXCSynthesis& synthesis, int32_t blockType, const float* x, float* history, float* output);
