#pragma once
// Frame syntax: block types, band layouts, sections, scale factors and
// spectral values.
#include <cstdint>

struct TXCDecoder;

constexpr int32_t kTXCBlockTypeCount = 8;
constexpr int32_t kTXCShortBlockType = 3;
constexpr int32_t kTXCMaxWindows = 8;
constexpr int32_t kTXCShortWindowLength = 128;
constexpr int32_t kTXCMaxCodedBands = 112;      // type 3: 8 windows of 14 bands
constexpr int32_t kTXCMaxBandsPerWindow = 88;   // type 4 up to 40000 Hz
constexpr int32_t kTXCLongBands = 49;
constexpr int32_t kTXCShortBands = 14;

// How one block type is coded.
struct TXCBlockLayout {
    int32_t windowCount = 1;
    int32_t windowLength = 1024;
    int32_t bandsPerWindow = 0;
    int32_t codedBands = 0;
    int32_t lengthBits = 5;                   // section length field
    const uint16_t* windowBandEnds = nullptr; // per window, relative to its start
    const uint16_t* codedBandEnds = nullptr;  // all coded bands, absolute
};

// Band tables of the eight block types; the rate picks the wavelet layouts.
// The layouts point into the object's own arrays, so it is filled in place
// and never copied.
struct TXCBlockLayouts {
    TXCBlockLayouts() = default;
    TXCBlockLayouts(const TXCBlockLayouts&) = delete;
    TXCBlockLayouts& operator=(const TXCBlockLayouts&) = delete;
    TXCBlockLayout types[kTXCBlockTypeCount];
    uint16_t shortCoded[kTXCMaxCodedBands];
    uint16_t wavelet[kTXCMaxBandsPerWindow];
    uint16_t hybridLow[kTXCMaxBandsPerWindow];   // type 5: wavelet half, then transform half
    uint16_t hybridHigh[kTXCMaxBandsPerWindow];  // type 6: transform half, then wavelet half
};

void TXCSetBlockLayouts(TXCBlockLayouts& layouts, uint32_t sampleRate);

// The band tables themselves, ends (exclusive) in coefficients.
extern const uint16_t kTXCLongBandEnds[kTXCLongBands];
extern const uint16_t kTXCShortBandEnds[kTXCShortBands];

// What the frame header says.
struct TXCFrameState {
    int32_t blockType = 0;
    int32_t groupCount = 1;
    uint8_t groupEnds[kTXCMaxWindows] = {1};
    bool msFlag = false;
    uint8_t msMask[kTXCMaxWindows * kTXCMaxBandsPerWindow] = {};  // [group][band of a window]
};

// What one channel's data says, by coded band.
struct TXCChannelSyntax {
    int32_t sectionCount = 0;
    uint8_t sectionCodebook[kTXCMaxCodedBands] = {};
    uint16_t sectionEnd[kTXCMaxCodedBands] = {};   // coded band where the section ends (exclusive)
    uint8_t bandCodebook[kTXCMaxCodedBands] = {};  // after the grouping rule
    uint8_t scaleFactor[kTXCMaxCodedBands] = {};
};

// Why a frame failed to parse.
enum TXCFrameError : int32_t {
    kTXCFrameOk = 0,
    kTXCFrameSectionsOverrun,     // sections run past the last band
    kTXCFrameTooManySections,     // more sections than bands
    kTXCFrameScaleFactorRange,    // a scale factor outside [0, 96]
    kTXCFrameEscapeTooLong,       // an escape's run of ones is longer than 26
};

// Longest run of ones of an escape: N = 4 + run stays at most 30, so the
// magnitude 2^N + m fits in 31 bits.
constexpr int32_t kTXCMaxEscapeRun = 26;

// Parses one frame from the decoder's bit reader into its frame state,
// channel syntax, quantised values and dequantised spectra.
TXCFrameError TXCParseFrame(TXCDecoder* decoder);
