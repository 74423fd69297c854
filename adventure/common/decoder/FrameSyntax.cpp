/*
 * Turns the bits of one frame into dequantised coefficients and builds the band layouts that steer
 * the parsing. TXCSetBlockLayouts must have run for the stream's sample rate before TXCParseFrame,
 * which reads the header, picks a layout by block type and then handles the channels one after
 * another. For each channel the sections name a codebook per band, grouping merges coded bands
 * across windows, scale factors follow, and the spectrum comes last, since it needs both. All
 * stages draw on the decoder's single bit reader, so each must consume exactly its own bits for
 * the next to start correctly.
 */
#include "decoder/FrameSyntax.h"

#include "decoder/DecoderContext.h"
#include "decoder/Dequant.h"

#include <initializer_list>

// Each entry is one past a band's last coefficient, and the band starts at the entry before it, or
// at 0. All widths are multiples of 4, so codewords of four or two values fill a band exactly.
const uint16_t kTXCLongBandEnds[kTXCLongBands] = {
    4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,  96,
    108, 120, 132, 144, 156, 172, 188, 204, 224, 244, 264, 288, 312, 340, 368, 400, 432,
    464, 496, 528, 560, 592, 624, 656, 688, 720, 752, 784, 816, 848, 880, 1024,
};

const uint16_t kTXCShortBandEnds[kTXCShortBands] = {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 68, 80, 108, 128};

namespace {

// Appends the ends first + step, first + 2 step, ..., last.
int32_t AppendSteps(uint16_t* ends, int32_t count, int32_t first, int32_t last, int32_t step)
{
    // A last that the steps do not hit is left out, so last - first must be a multiple of step; 0,
    // 28, 4 appends seven ends, 4 to 28.
    for (int32_t end = first + step; end <= last; end += step)
        ends[count++] = uint16_t(end);
    return count;
}

int32_t AppendList(uint16_t* ends, int32_t count, std::initializer_list<int32_t> list)
{
    for (int32_t end : list)
        ends[count++] = uint16_t(end);
    return count;
}

// The wavelet layout of type 4 (1024 coefficients).
int32_t MakeWaveletBands(uint16_t* ends, bool highRate)
{
    int32_t n = 0;
    if (highRate) {
        n = AppendSteps(ends, n, 0, 512, 8);
        n = AppendList(ends, n, {528, 544, 560, 576, 592, 608, 624, 640, 672, 704, 736, 768, 832, 896, 960, 1024});
    } else {
        n = AppendSteps(ends, n, 0, 128, 8);
        n = AppendSteps(ends, n, 128, 256, 16);
        n = AppendSteps(ends, n, 256, 384, 8);
        n = AppendSteps(ends, n, 384, 512, 16);
        n = AppendSteps(ends, n, 512, 768, 8);
        n = AppendSteps(ends, n, 768, 1024, 32);
    }
    return n;
}

// The wavelet half of types 5 and 6 (512 coefficients), shifted by base.
int32_t AppendHybridWaveletBands(uint16_t* ends, int32_t n, bool highRate, int32_t base)
{
    const int32_t start = n;
    if (highRate) {
        n = AppendSteps(ends, n, 0, 256, 8);
        n = AppendList(ends, n, {272, 288, 304, 320, 352, 384, 448, 512});
    } else {
        n = AppendSteps(ends, n, 0, 64, 8);
        n = AppendList(ends, n, {80, 96, 112, 128});
        n = AppendSteps(ends, n, 128, 192, 8);
        n = AppendList(ends, n, {208, 224, 240, 256});
        n = AppendSteps(ends, n, 256, 384, 8);
        n = AppendList(ends, n, {416, 448, 480, 512});
    }
    // Only the entries added by this call are shifted, so a half already in the list keeps its
    // ends; with base 512 the first end 8 becomes 520.
    for (int32_t i = start; i < n; ++i)
        ends[i] = uint16_t(ends[i] + base);
    return n;
}

// The transform half of types 5 and 6 (512 coefficients), shifted by base.
int32_t AppendHybridTransformBands(uint16_t* ends, int32_t n, int32_t base)
{
    const int32_t start = n;
    n = AppendSteps(ends, n, 0, 28, 4);
    n = AppendList(ends, n, {36, 44, 56, 68, 80, 96, 112, 128});
    n = AppendSteps(ends, n, 128, 432, 16);
    n = AppendList(ends, n, {512});
    for (int32_t i = start; i < n; ++i)
        ends[i] = uint16_t(ends[i] + base);
    return n;
}

TXCBlockLayout LongLayout(const uint16_t* ends, int32_t count)
{
    // One window covers the frame, so the window's band ends and the coded ones are the same
    // array. Only the pointer is kept, so ends must outlive the layout.
    TXCBlockLayout layout;
    layout.windowCount = 1;
    layout.windowLength = 1024;
    layout.bandsPerWindow = count;
    layout.codedBands = count;
    layout.lengthBits = 5;
    layout.windowBandEnds = ends;
    layout.codedBandEnds = ends;
    return layout;
}

}  // namespace

void TXCSetBlockLayouts(TXCBlockLayouts& layouts, uint32_t sampleRate)
{
    // 44100 and 48000 Hz take the high-rate tables, 32000 Hz the others; the rate affects only the
    // wavelet bands.
    const bool highRate = sampleRate > 40000;
    // Short blocks are coded window after window, so the ends repeat with the window's start
    // added: band 0 of window 1 ends at kTXCShortWindowLength + 4.
    for (int32_t w = 0; w < kTXCMaxWindows; ++w)
        for (int32_t k = 0; k < kTXCShortBands; ++k)
            layouts.shortCoded[w * kTXCShortBands + k] = uint16_t(w * kTXCShortWindowLength + kTXCShortBandEnds[k]);
    const int32_t waveletCount = MakeWaveletBands(layouts.wavelet, highRate);
    // Type 5 has its wavelet half in the lower 512 coefficients and its transform half above; type
    // 6 has them the other way round.
    int32_t lowCount = AppendHybridWaveletBands(layouts.hybridLow, 0, highRate, 0);
    lowCount = AppendHybridTransformBands(layouts.hybridLow, lowCount, 512);
    int32_t highCount = AppendHybridTransformBands(layouts.hybridHigh, 0, 0);
    highCount = AppendHybridWaveletBands(layouts.hybridHigh, highCount, highRate, 512);

    for (int32_t type : {0, 1, 2, 7})
        layouts.types[type] = LongLayout(kTXCLongBandEnds, kTXCLongBands);
    TXCBlockLayout& shortLayout = layouts.types[kTXCShortBlockType];
    shortLayout.windowCount = kTXCMaxWindows;
    shortLayout.windowLength = kTXCShortWindowLength;
    shortLayout.bandsPerWindow = kTXCShortBands;
    shortLayout.codedBands = kTXCMaxCodedBands;
    shortLayout.lengthBits = 3;
    shortLayout.windowBandEnds = kTXCShortBandEnds;
    shortLayout.codedBandEnds = layouts.shortCoded;
    layouts.types[4] = LongLayout(layouts.wavelet, waveletCount);
    layouts.types[5] = LongLayout(layouts.hybridLow, lowCount);
    layouts.types[6] = LongLayout(layouts.hybridHigh, highCount);
}

namespace {

TXCFrameError ReadSections(TXCBitReader& reader, const TXCBlockLayout& layout, TXCChannelSyntax& syntax)
{
    const int32_t coded = layout.codedBands;
    // An all-ones field means that the length goes on in the next field: with 5 bits, 31 then 4
    // gives 35, and a length of exactly 31 needs a 0 after it.
    const uint32_t allOnes = (1u << layout.lengthBits) - 1u;
    int32_t covered = 0;
    syntax.sectionCount = 0;
    while (covered < coded) {
        // Zero-length sections do not advance covered, so this limit is what ends a run of them
        // and keeps the section lists bounded.
        if (syntax.sectionCount >= coded)
            return kTXCFrameTooManySections;
        const uint32_t codebook = reader.Read(4);
        int32_t length = 0;
        for (;;) {
            // Taken before the field is added: once the bands were already covered, even an
            // all-ones field ends the length, so the loop is finite.
            const int32_t before = covered + length;
            const uint32_t field = reader.Read(layout.lengthBits);
            length += int32_t(field);
            if (field != allOnes || before >= coded)
                break;
        }
        covered += length;
        if (covered > coded)
            return kTXCFrameSectionsOverrun;
        syntax.sectionCodebook[syntax.sectionCount] = uint8_t(codebook);
        syntax.sectionEnd[syntax.sectionCount] = uint16_t(covered);
        ++syntax.sectionCount;
    }
    int32_t band = 0;
    for (int32_t s = 0; s < syntax.sectionCount; ++s)
        for (; band < syntax.sectionEnd[s]; ++band)
            syntax.bandCodebook[band] = syntax.sectionCodebook[s];
    return kTXCFrameOk;
}

// Within each group, a band of the group's first window counts as coded when
// that band is coded in any window of the group.
void ApplyGrouping(const TXCFrameState& frame, const TXCBlockLayout& layout, TXCChannelSyntax& syntax)
{
    // The merged number only tells zero from non-zero: 2 | 4 gives 6, a codebook neither band
    // uses. ReadSpectrum therefore takes codebooks from the sections. A group of one window is
    // left unchanged.
    int32_t first = 0;
    for (int32_t g = 0; g < frame.groupCount; ++g) {
        const int32_t end = frame.groupEnds[g];
        for (int32_t w = first + 1; w < end; ++w)
            for (int32_t k = 0; k < layout.bandsPerWindow; ++k)
                syntax.bandCodebook[first * layout.bandsPerWindow + k] |=
                    syntax.bandCodebook[w * layout.bandsPerWindow + k];
        first = end;
    }
}

TXCFrameError ReadScaleFactors(TXCBitReader& reader, const TXCCodebook& codebook, const TXCFrameState& frame,
                               const TXCBlockLayout& layout, TXCChannelSyntax& syntax)
{
    // The first coded band has a 7-bit absolute value; later ones are a difference from the last
    // coded band, also across groups. After 50, a decoded 63 gives 50 + 63 - 60 = 53. Uncoded
    // bands take 0, read nothing and leave previous alone.
    bool firstRead = false;
    int32_t previous = 0;
    int32_t first = 0;
    const int32_t bands = layout.bandsPerWindow;
    for (int32_t g = 0; g < frame.groupCount; ++g) {
        const int32_t end = frame.groupEnds[g];
        for (int32_t k = 0; k < bands; ++k) {
            int32_t value = 0;
            if (syntax.bandCodebook[first * bands + k] != 0) {
                if (!firstRead) {
                    value = int32_t(reader.Read(7));
                    firstRead = true;
                } else {
                    value = previous + int32_t(TXCDecodeValue(reader, codebook)) - 60;
                }
                // Seven bits reach 127 and differences can go negative, while the gain tables end
                // at 96, so the check guards their later indexing.
                if (value < 0 || value > kTXCMaxScaleFactor)
                    return kTXCFrameScaleFactorRange;
                previous = value;
            }
            for (int32_t w = first; w < end; ++w)
                syntax.scaleFactor[w * bands + k] = uint8_t(value);
        }
        first = end;
    }
    return kTXCFrameOk;
}

// Reads an escaped magnitude: a run of ones ended by a zero gives N = 4 + run,
// then N bits m; the magnitude is 2^N + m.
bool ReadEscape(TXCBitReader& reader, int32_t& magnitude)
{
    // The bits 1 1 0 give N = 6; if the next six hold 5, the magnitude is 64 + 5 = 69. With no
    // ones the smallest result is 16, so a plain 16 is coded as an escape too.
    int32_t run = 0;
    while (reader.Read(1) != 0) {
        if (++run > kTXCMaxEscapeRun)
            return false;
    }
    const int32_t n = 4 + run;
    uint32_t m;
    if (n > 16) {
        const uint32_t high = reader.Read(n - 16);
        m = (high << 16) | reader.Read(16);
    } else {
        m = reader.Read(n);
    }
    magnitude = int32_t((1u << n) + m);
    return true;
}

// The four signed 4-bit numbers of a leaf of codebooks 1 to 8, and the two
// signed 7-bit numbers of codebooks 9 to 15.
inline int32_t Nibble(uint32_t leaf, int32_t shift)
{
    // The left shift brings the field's sign bit to bit 31 and drops what lies above, and the
    // arithmetic right shift spreads it: a field of 15 gives -1. The range is -8 to 7.
    return int32_t(leaf << (28 - shift)) >> 28;
}
inline int32_t Septet(uint32_t leaf, int32_t shift)
{
    // The fields start at bits 8 and 0, so bit 7 of the leaf is skipped. A field of 112 gives -16.
    return int32_t(leaf << (25 - shift)) >> 25;
}

// Values of codebooks 1 to 8 over [start, end), four per codeword.
void ReadQuads(TXCBitReader& reader, const TXCCodebook& codebook, const float* row, int32_t start, int32_t end,
               int32_t* quantised, float* spectrum)
{
    for (int32_t i = start; i + 4 <= end; i += 4) {
        const uint32_t leaf = TXCDecodeValue(reader, codebook);
        const int32_t q0 = Nibble(leaf, 12), q1 = Nibble(leaf, 8), q2 = Nibble(leaf, 4), q3 = Nibble(leaf, 0);
        quantised[i] = q0;
        quantised[i + 1] = q1;
        quantised[i + 2] = q2;
        quantised[i + 3] = q3;
        // row points at its middle entry, so a negative q is a valid index; -8 to 7 lies within
        // its reach of 16 on either side.
        spectrum[i] = row[q0];
        spectrum[i + 1] = row[q1];
        spectrum[i + 2] = row[q2];
        spectrum[i + 3] = row[q3];
    }
}

// Values of codebooks 9 to 14 over [start, end), two per codeword.
void ReadPairs(TXCBitReader& reader, const TXCCodebook& codebook, const float* row, int32_t start, int32_t end,
               int32_t* quantised, float* spectrum)
{
    for (int32_t i = start; i + 2 <= end; i += 2) {
        const uint32_t leaf = TXCDecodeValue(reader, codebook);
        const int32_t q0 = Septet(leaf, 8), q1 = Septet(leaf, 0);
        quantised[i] = q0;
        quantised[i + 1] = q1;
        spectrum[i] = row[q0];
        spectrum[i + 1] = row[q1];
    }
}

inline bool IsEscape(int32_t q)
{
    return q == 16 || q == -16;
}

// Values of codebook 15 over [start, end): pairs whose 16 and -16 are escapes.
bool ReadEscapedPairs(TXCBitReader& reader, const TXCDecoder* decoder, const TXCCodebook& codebook,
                      int32_t scaleFactor, int32_t start, int32_t end, int32_t* quantised, float* spectrum)
{
    const float* row = TXCDequantRow(*decoder->dequant, scaleFactor);
    for (int32_t i = start; i + 2 <= end; i += 2) {
        const uint32_t leaf = TXCDecodeValue(reader, codebook);
        int32_t q0 = Septet(leaf, 8), q1 = Septet(leaf, 0);
        if (!IsEscape(q0) && !IsEscape(q1)) {
            quantised[i] = q0;
            quantised[i + 1] = q1;
            spectrum[i] = row[q0];
            spectrum[i + 1] = row[q1];
            continue;
        }
        // Escape bits follow the codeword, those of q0 before those of q1, so the order of this
        // loop is part of the format.
        for (int32_t* q : {&q0, &q1}) {
            float value = 0.0f;
            if (IsEscape(*q)) {
                int32_t magnitude = 0;
                if (!ReadEscape(reader, magnitude))
                    return false;
                *q = *q < 0 ? -magnitude : magnitude;
                // An escaped value can lie outside the row, so it is computed. The sign came from
                // the leaf: -16 with magnitude 69 gives -69.
                value = TXCDequantise(decoder->gains, decoder->powers, scaleFactor, *q);
            } else {
                value = row[*q];
            }
            const int32_t at = q == &q0 ? i : i + 1;
            quantised[at] = *q;
            spectrum[at] = value;
        }
    }
    return true;
}

// The values are read with a copy of the decoder's bit reader and a copy of
// each section's codebook, which the compiler keeps in registers: nothing
// the loops store can change them.
TXCFrameError ReadSpectrum(TXCDecoder* decoder, const TXCBlockLayout& layout, const TXCChannelSyntax& syntax,
                           TXCChannelBuffers& channel)
{
    TXCBitReader reader = decoder->reader;
    const TXCDequantTables& dequant = *decoder->dequant;
    int32_t* const quantised = channel.quantised;
    float* const spectrum = channel.spectrum;
    TXCFrameError result = kTXCFrameOk;
    int32_t band = 0;
    for (int32_t s = 0; s < syntax.sectionCount && result == kTXCFrameOk; ++s) {
        const int32_t codebookNumber = syntax.sectionCodebook[s];
        const int32_t sectionEnd = syntax.sectionEnd[s];
        // Codebook 0 has no bits in the spectrum; its coefficients keep the zeros ReadChannel
        // wrote, and band must still move on for the next section.
        if (codebookNumber == 0) {
            band = sectionEnd;
            continue;
        }
        const TXCCodebook codebook = decoder->codebooks[codebookNumber];
        for (; band < sectionEnd; ++band) {
            const int32_t start = band == 0 ? 0 : layout.codedBandEnds[band - 1];
            const int32_t end = layout.codedBandEnds[band];
            const int32_t scaleFactor = syntax.scaleFactor[band];
            if (codebookNumber <= 8) {
                ReadQuads(reader, codebook, TXCDequantRow(dequant, scaleFactor), start, end, quantised, spectrum);
            } else if (codebookNumber != kTXCEscapeCodebook) {
                ReadPairs(reader, codebook, TXCDequantRow(dequant, scaleFactor), start, end, quantised, spectrum);
            } else if (!ReadEscapedPairs(reader, decoder, codebook, scaleFactor, start, end, quantised, spectrum)) {
                result = kTXCFrameEscapeTooLong;
                break;
            }
        }
    }
    // Written back after an error too; without it the next channel would start reading at this
    // spectrum's first bit.
    decoder->reader = reader;
    return result;
}

TXCFrameError ReadChannel(TXCDecoder* decoder, const TXCBlockLayout& layout, TXCChannelSyntax& syntax,
                          TXCChannelBuffers& channel)
{
    // Clears the previous frame's values, since ReadSpectrum writes nothing for bands of codebook
    // 0.
    for (int32_t i = 0; i < kTXCSamplesPerFrame; ++i) {
        channel.spectrum[i] = 0.0f;
        channel.quantised[i] = 0;
    }
    syntax = TXCChannelSyntax{};
    TXCFrameError error = ReadSections(decoder->reader, layout, syntax);
    if (error != kTXCFrameOk)
        return error;
    // Must come between the two reads: ReadScaleFactors looks only at a group's first window to
    // learn whether a value is present.
    ApplyGrouping(decoder->frame, layout, syntax);
    error = ReadScaleFactors(decoder->reader, decoder->codebooks[kTXCScaleFactorCodebook], decoder->frame, layout,
                             syntax);
    if (error != kTXCFrameOk)
        return error;
    return ReadSpectrum(decoder, layout, syntax, channel);
}

}  // namespace

TXCFrameError TXCParseFrame(TXCDecoder* decoder)
{
    TXCBitReader& reader = decoder->reader;
    TXCFrameState& frame = decoder->frame;
    frame = TXCFrameState{};
    reader.Read(1);  // reserved
    frame.blockType = int32_t(reader.Read(3));
    const TXCBlockLayout& layout = decoder->layouts.types[frame.blockType];
    frame.groupCount = 0;
    if (frame.blockType == kTXCShortBlockType) {
        // A 0 bit closes the group before window w, a 1 bit adds w to it. Bits 1, 0 and then only
        // ones give groups ending at 2 and at the window count.
        for (int32_t w = 1; w < kTXCMaxWindows; ++w)
            if (reader.Read(1) == 0)
                frame.groupEnds[frame.groupCount++] = uint8_t(w);
    }
    frame.groupEnds[frame.groupCount++] = uint8_t(layout.windowCount);
    frame.msFlag = reader.Read(1) != 0;
    if (frame.msFlag)
        for (int32_t g = 0; g < frame.groupCount; ++g)
            for (int32_t k = 0; k < layout.bandsPerWindow; ++k)
                frame.msMask[g * layout.bandsPerWindow + k] = uint8_t(reader.Read(1));
    // Channels share the block type, grouping and mask but carry their own sections and scale
    // factors. An error stops here, so later channels keep what their buffers held before.
    for (int32_t c = 0; c < decoder->channelCount; ++c) {
        const TXCFrameError error = ReadChannel(decoder, layout, decoder->syntax[c], decoder->channels[c]);
        if (error != kTXCFrameOk)
            return error;
    }
    return kTXCFrameOk;
}
