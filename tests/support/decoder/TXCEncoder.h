#pragma once
// A test encoder for the transform-coded sound stream: bit writer, codeword
// tables taken from the decoder's code trees, quantiser, section and codebook
// choice, frame writer, and a PCM front end (long blocks with a sine-window
// forward transform) that turns samples into frames.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/FrameSyntax.h"

namespace txctest {

// Writes bits most significant first.
class BitWriter {
public:
    // Appends the low count bits of value (count 0 to 32).
    void Write(uint32_t value, int count);
    // Appends a string of '0' and '1' characters; other characters are skipped.
    void WriteBits(const char* bits);
    // Pads with zero bits to a whole byte.
    void AlignToByte();
    size_t BitCount() const { return bitCount_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

struct CodeWord {
    uint32_t bits = 0;
    int length = 0;   // 0: the value has no codeword
};

// The codeword of a leaf value in codebook 1 to 16 (from the decoder's trees).
CodeWord FindCodeWord(int codebook, uint32_t leaf);
// All leaf values of a codebook with their codewords, in tree order.
std::vector<std::pair<uint32_t, CodeWord>> AllCodeWords(int codebook);

// Leaf value of codebooks 1 to 8 (four values), 9 to 15 (two) or 16 (a
// scale-factor difference).
uint32_t PackLeaf(int codebook, const int32_t* values);

// Whether a codebook can code this run of values (4 or 2 at a time); for
// codebook 15 magnitudes of 16 and more are escapes.
bool CodebookFits(int codebook, const int32_t* values, int count);
// Bits it takes to code the values with the codebook (fits must hold).
size_t CodebookCost(int codebook, const int32_t* values, int count);

// Writes an escape magnitude (at least 16, below 2^31) of codebook 15.
void WriteEscape(BitWriter& writer, uint32_t magnitude);

struct Section {
    int codebook = 0;
    int length = 0;   // bands
};

// One coded channel of a frame, by coded band.
struct ChannelFrame {
    std::array<int32_t, 1024> quantised{};
    // Scale factor of each coded band; for short blocks only the values of a
    // group's first window are written (the other windows share them).
    std::array<uint8_t, kTXCMaxCodedBands> scaleFactors{};
    // Empty: chosen by cost from the quantised values. Otherwise written as is.
    std::vector<Section> sections;
};

struct FramePlan {
    int blockType = 0;
    // Type 3: end window of each group, the last being 8. Others: ignored.
    std::vector<int> groupEnds{8};
    bool msFlag = false;
    std::vector<uint8_t> msMask;   // groupCount * bands per window, 0 or 1
    int channelCount = 1;
    ChannelFrame channels[2];
};

// The layouts the decoder uses for a rate.
const TXCBlockLayouts& LayoutsFor(uint32_t sampleRate);

// Codebook per coded band chosen from the quantised values (0 for silent
// bands), and the sections they make.
std::vector<Section> ChooseSections(const ChannelFrame& channel, int blockType, uint32_t sampleRate);

// Writes one frame (not aligned). False when the plan cannot be coded: a
// scale-factor step beyond 60, values outside a given section's codebook, a
// bad group list.
bool WriteFrame(BitWriter& writer, const FramePlan& plan, uint32_t sampleRate);

// Quantises a spectrum (1024 coefficients) for a block type: per coded band
// (per group band for short blocks) the smallest scale factor whose largest
// quantised magnitude is at most maxMagnitude, then steps limited to 60.
void Quantise(const float* spectrum, int blockType, uint32_t sampleRate, const std::vector<int>& groupEnds,
              int32_t maxMagnitude, ChannelFrame& out);

// The value the decoder's dequantisation gives for q at a scale factor.
float Dequantised(int32_t scaleFactor, int32_t q);

// The sine window's rising half, w[n] = sin(pi (n + 0.5) / 2048), n < 1024.
std::vector<double> SineWindow();

// The forward transform that matches the decoder's long-block synthesis:
// 2048 samples (the previous 1024 and the current 1024) to 1024 coefficients,
// X[k] = sqrt(2) * sum over n of v[n] x[n] cos(pi / 1024 (n + 1/2 + 512)(k + 1/2)),
// where v rises with window[n] over the first half and falls with
// window[1023 - n'] over the second. The decoder's block of frame t then
// gives back samples 1024 (t - 1) to 1024 t.
void ForwardLongTransform(const double* samples2048, const std::vector<double>& window, float* coefficients1024);

// Encodes interleaved 16-bit PCM (channelCount 1 or 2, sampleCount samples per
// channel) into long blocks (type 0): forward transform, quantisation, frame
// writing. Returns one block of bytes per frame, ceil(sampleCount / 1024) + 1
// frames, since the decoder's output lags one frame behind. The window is the
// rising half the decoder uses for this rate (SineWindow() when empty).
std::vector<std::vector<uint8_t>> EncodePcm(const int16_t* samples, size_t sampleCount, int channelCount,
                                            uint32_t sampleRate, int32_t maxMagnitude,
                                            const std::vector<double>& window = {});

}  // namespace txctest
