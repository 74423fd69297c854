/*
 * Encodes PCM, or values already quantised, into frames for the decoder. EncodePcm transforms
 * overlapping blocks, Quantise picks scale factors and integers, and WriteFrame writes the header
 * and then, through WriteChannel, each channel's sections, scale factors and values. Code words,
 * band layouts and gains come from the decoder's own tables, so the two sides agree on them. The
 * functions that write return false part way through when a plan cannot be coded, and the bits
 * written by then stay in the writer.
 */
#include "TXCEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "decoder/CodeTables.h"
#include "decoder/Dequant.h"

namespace txctest {

// Writes the low count bits of value, highest first, and opens a zero byte whenever the last one
// is full. Write(5, 3) on an empty writer leaves the byte 0xA0.
void BitWriter::Write(uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit) {
        if (bitCount_ % 8 == 0)
            bytes_.push_back(0);
        if (((value >> bit) & 1u) != 0)
            bytes_.back() = uint8_t(bytes_.back() | (0x80u >> (bitCount_ % 8)));
        ++bitCount_;
    }
}

// Characters other than 0 and 1 are skipped, so a bit pattern can be spaced into fields.
void BitWriter::WriteBits(const char* bits)
{
    for (; *bits != '\0'; ++bits)
        if (*bits == '0' || *bits == '1')
            Write(*bits == '1' ? 1u : 0u, 1);
}

void BitWriter::AlignToByte()
{
    while (bitCount_ % 8 != 0)
        Write(0, 1);
}

namespace {

using CodeMap = std::map<uint32_t, CodeWord>;

// Walks the tree depth first and records the path to each leaf. The branch for a 1 bit is the very
// next node; the branch for a 0 bit lies as many nodes ahead as the low 16 bits of the node say.
void Collect(const TXCCodeTree& tree, uint32_t position, uint32_t bits, int length,
             std::vector<std::pair<uint32_t, CodeWord>>& out)
{
    const uint32_t node = tree.nodes[position];
    if (!TXCIsInternalNode(node)) {
        out.push_back({node, CodeWord{bits, length}});
        return;
    }
    Collect(tree, position + 1, (bits << 1) | 1u, length + 1, out);
    Collect(tree, position + (node & 0xFFFFu), bits << 1, length + 1, out);
}

// The maps are built once, on the first call, and shared after that. Entry 0 stays empty, and the
// number is not checked here: FindCodeWord does that first.
const CodeMap& CodeMapFor(int codebook)
{
    static const std::vector<CodeMap> maps = [] {
        std::vector<CodeMap> all(kTXCCodeTreeCount);
        for (int number = 1; number < kTXCCodeTreeCount; ++number)
            for (const auto& entry : AllCodeWords(number))
                all[size_t(number)].insert(entry);
        return all;
    }();
    return maps[size_t(codebook)];
}

// Largest magnitude by codebook number: 1 to 8 code four values at a time, 9 and up code pairs.
// CodebookFits does not use the pair table for the escape codebook.
const int kTupleRange[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
const int kPairRange[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 7, 10, 12, 13, 15};

int Dimensions(int codebook) { return codebook <= 8 ? 4 : 2; }

// Negating as unsigned keeps the lowest int32_t defined: it gives 0x80000000.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// Must count what WriteEscape writes: n - 4 ones, a zero and n bits, where n is the position of
// the highest set bit. Magnitude 16 takes 5 bits and 100 takes 2 + 1 + 6 = 9.
int EscapeBits(uint32_t magnitude)
{
    int n = 0;
    while ((magnitude >> (n + 1)) != 0)
        ++n;
    return (n - 4) + 1 + n;
}

}  // namespace

std::vector<std::pair<uint32_t, CodeWord>> AllCodeWords(int codebook)
{
    std::vector<std::pair<uint32_t, CodeWord>> out;
    if (codebook < 1 || codebook >= kTXCCodeTreeCount)
        return out;
    Collect(kTXCCodeTrees[codebook], 0, 0, 0, out);
    return out;
}

// A value without a code gives an empty CodeWord; WriteChannel tells it by its length of 0.
CodeWord FindCodeWord(int codebook, uint32_t leaf)
{
    if (codebook < 1 || codebook >= kTXCCodeTreeCount)
        return {};
    const CodeMap& map = CodeMapFor(codebook);
    const auto it = map.find(leaf);
    return it == map.end() ? CodeWord{} : it->second;
}

// Builds the leaf value under which the tree stores these numbers. Scale factor steps of -60 to 60
// become 0 to 120. Four values take 4 bits each in two's complement, so {1, -1, 0, 2} is 0x1F02;
// pairs take 7 bits each, so {3, -2} is 0x037E.
uint32_t PackLeaf(int codebook, const int32_t* values)
{
    if (codebook == kTXCScaleFactorCodebook)
        return uint32_t(values[0] + 60);
    if (codebook <= 8)
        return (uint32_t(values[0] & 15) << 12) | (uint32_t(values[1] & 15) << 8) | (uint32_t(values[2] & 15) << 4) |
               uint32_t(values[3] & 15);
    // In the escape codebook 16 and -16 mark a value whose magnitude follows separately; the leaf
    // still carries the sign. -100 becomes -16.
    auto clip = [codebook](int32_t v) {
        if (codebook == kTXCEscapeCodebook && Magnitude(v) >= 16)
            return v < 0 ? -16 : 16;
        return v;
    };
    return (uint32_t(clip(values[0]) & 127) << 8) | uint32_t(clip(values[1]) & 127);
}

bool CodebookFits(int codebook, const int32_t* values, int count)
{
    if (codebook < 1 || codebook > 15)
        return false;
    const int dimensions = Dimensions(codebook);
    if (count % dimensions != 0)
        return false;
    for (int i = 0; i < count; i += dimensions) {
        if (codebook <= 8) {
            int sum = 0;
            for (int j = 0; j < 4; ++j) {
                if (std::abs(values[i + j]) > kTupleRange[codebook])
                    return false;
                sum += values[i + j];
            }
            // Groups of four must have an even sum: {1, 1, 0, 0} passes, {1, 0, 0, 0} does not.
            if ((sum & 1) != 0)
                return false;
        } else {
            for (int j = 0; j < 2; ++j) {
                const uint32_t magnitude = Magnitude(values[i + j]);
                // In the escape codebook this turns away just the lowest int32_t, whose magnitude
                // would need 32 bits.
                if (codebook == kTXCEscapeCodebook ? magnitude > 0x7FFFFFFFu : magnitude > uint32_t(kPairRange[codebook]))
                    return false;
            }
        }
    }
    return true;
}

// Counts bits the same way WriteChannel writes them, escapes included. The values must have passed
// CodebookFits.
size_t CodebookCost(int codebook, const int32_t* values, int count)
{
    const int dimensions = Dimensions(codebook);
    size_t bits = 0;
    for (int i = 0; i < count; i += dimensions) {
        bits += size_t(FindCodeWord(codebook, PackLeaf(codebook, values + i)).length);
        if (codebook == kTXCEscapeCodebook)
            for (int j = 0; j < 2; ++j)
                if (Magnitude(values[i + j]) >= 16)
                    bits += size_t(EscapeBits(Magnitude(values[i + j])));
    }
    return bits;
}

// Takes magnitudes from 16 to 0x7FFFFFFF. For 100 the highest set bit is bit 6, so it writes 11,
// then 0, then 100 - 64 = 36 in six bits.
void WriteEscape(BitWriter& writer, uint32_t magnitude)
{
    int n = 0;
    while ((magnitude >> (n + 1)) != 0)
        ++n;
    for (int i = 0; i < n - 4; ++i)
        writer.Write(1, 1);
    writer.Write(0, 1);
    writer.Write(magnitude - (1u << n), n);
}

namespace {

struct BothLayouts {
    TXCBlockLayouts high;
    TXCBlockLayouts low;
    BothLayouts()
    {
        TXCSetBlockLayouts(high, 44100);
        TXCSetBlockLayouts(low, 22050);
    }
};

}  // namespace

const TXCBlockLayouts& LayoutsFor(uint32_t sampleRate)
{
    // Both layout sets are built once, on first use. Rates above 40000 share the one for 44100,
    // the rest the one for 22050, so 48000 is high while 32000 and 11025 are low.
    static const BothLayouts layouts;
    return sampleRate > 40000 ? layouts.high : layouts.low;
}

namespace {

const TXCBlockLayout& LayoutOf(uint32_t sampleRate, int blockType)
{
    return LayoutsFor(sampleRate).types[blockType];
}

// codedBandEnds holds exclusive ends, so a band starts where the one before it stops.
int BandStart(const TXCBlockLayout& layout, int band) { return band == 0 ? 0 : layout.codedBandEnds[band - 1]; }

// Codebook 0 stands for an all-zero band, which costs no value bits. Otherwise the cheapest
// fitting codebook wins, and a tie keeps the lower number.
int ChooseCodebook(const int32_t* values, int count)
{
    bool silent = true;
    for (int i = 0; i < count; ++i)
        silent = silent && values[i] == 0;
    if (silent)
        return 0;
    int best = 0;
    size_t bestCost = 0;
    for (int codebook = 1; codebook <= 15; ++codebook) {
        if (!CodebookFits(codebook, values, count))
            continue;
        const size_t cost = CodebookCost(codebook, values, count);
        if (best == 0 || cost < bestCost) {
            best = codebook;
            bestCost = cost;
        }
    }
    return best;
}

std::vector<int> GroupEndsOf(const FramePlan& plan)
{
    if (plan.blockType == kTXCShortBlockType)
        return plan.groupEnds;
    return {1};
}

// Group ends are exclusive, strictly rising, and finish at the window count. With 8 windows {3, 8}
// is valid; {3, 3, 8} and {3, 7} are not.
bool ValidGroups(const std::vector<int>& ends, int windows)
{
    if (ends.empty() || ends.back() != windows)
        return false;
    int previous = 0;
    for (int end : ends) {
        if (end <= previous || end > windows)
            return false;
        previous = end;
    }
    return true;
}

// A field of all ones means that more follows, so an exact multiple still needs a closing field.
// With 3 bits, 10 is written as 7, 3 and 7 as 7, 0.
void WriteSectionLength(BitWriter& writer, int length, int lengthBits)
{
    const int allOnes = (1 << lengthBits) - 1;
    int remaining = length;
    for (;;) {
        if (remaining >= allOnes) {
            writer.Write(uint32_t(allOnes), lengthBits);
            remaining -= allOnes;
            continue;
        }
        writer.Write(uint32_t(remaining), lengthBits);
        return;
    }
}

bool WriteChannel(BitWriter& writer, const ChannelFrame& channel, const FramePlan& plan, uint32_t sampleRate,
                  const std::vector<int>& groupEnds)
{
    const TXCBlockLayout& layout = LayoutOf(sampleRate, plan.blockType);
    // Sections given by the caller are used as they are, which lets a test force a codebook; they
    // get the same checks as chosen ones.
    const std::vector<Section> sections =
        channel.sections.empty() ? ChooseSections(channel, plan.blockType, sampleRate) : channel.sections;
    int covered = 0;
    std::vector<int> bandCodebook(size_t(layout.codedBands), 0);
    for (const Section& section : sections) {
        if (section.codebook < 0 || section.codebook > 15 || section.length < 0)
            return false;
        writer.Write(uint32_t(section.codebook), 4);
        WriteSectionLength(writer, section.length, layout.lengthBits);
        // The second bound keeps sections that run too long inside bandCodebook; the total is
        // checked after the loop.
        for (int b = covered; b < covered + section.length && b < layout.codedBands; ++b)
            bandCodebook[size_t(b)] = section.codebook;
        covered += section.length;
    }
    if (covered != layout.codedBands)
        return false;

    // Scale factors of the bands coded in any window of a group.
    const int bands = layout.bandsPerWindow;
    bool firstWritten = false;
    int previous = 0;
    int first = 0;
    for (int end : groupEnds) {
        for (int k = 0; k < bands; ++k) {
            // The windows of a group share one scale factor per band, needed as soon as one of
            // them has values there. It is taken from the group's first window.
            int any = 0;
            for (int w = first; w < end; ++w)
                any |= bandCodebook[size_t(w * bands + k)];
            if (any == 0)
                continue;
            const int scaleFactor = channel.scaleFactors[size_t(first * bands + k)];
            if (scaleFactor > kTXCMaxScaleFactor)
                return false;
            // The first scale factor is written whole in 7 bits, the rest as steps: 50, 53, 49
            // becomes 50, +3, -4. The chain runs on across groups and passes over bands without
            // values.
            if (!firstWritten) {
                writer.Write(uint32_t(scaleFactor), 7);
                firstWritten = true;
            } else {
                const int32_t difference = scaleFactor - previous;
                if (difference < -60 || difference > 60)
                    return false;
                const CodeWord code = FindCodeWord(kTXCScaleFactorCodebook, PackLeaf(kTXCScaleFactorCodebook, &difference));
                writer.Write(code.bits, code.length);
            }
            previous = scaleFactor;
        }
        first = end;
    }

    int band = 0;
    for (const Section& section : sections) {
        const int sectionEnd = band + section.length;
        // Bands with codebook 0 have no values in the stream.
        if (section.codebook == 0) {
            band = sectionEnd;
            continue;
        }
        const int dimensions = Dimensions(section.codebook);
        for (; band < sectionEnd; ++band) {
            const int start = BandStart(layout, band);
            const int end = layout.codedBandEnds[band];
            if (!CodebookFits(section.codebook, channel.quantised.data() + start, end - start))
                return false;
            for (int i = start; i < end; i += dimensions) {
                const int32_t* values = channel.quantised.data() + i;
                const CodeWord code = FindCodeWord(section.codebook, PackLeaf(section.codebook, values));
                if (code.length == 0)
                    return false;
                writer.Write(code.bits, code.length);
                // Escapes follow their code word in the order of the pair, before the next code
                // word.
                if (section.codebook == kTXCEscapeCodebook)
                    for (int j = 0; j < 2; ++j)
                        if (Magnitude(values[j]) >= 16)
                            WriteEscape(writer, Magnitude(values[j]));
            }
        }
    }
    return true;
}

// Undoes |q|^1.5 * gain, rounding to the nearest step: with gain 1, 8 becomes 4 and -8 becomes -4.
// The cap comes before the cast because converting a double beyond int32_t is undefined.
int32_t QuantiseValue(double value, double gain)
{
    const double q = std::floor(std::pow(std::fabs(value) / gain, 2.0 / 3.0) + 0.5);
    const double capped = std::min(q, 2147483647.0);
    return value < 0 ? -int32_t(capped) : int32_t(capped);
}

}  // namespace

// Joins neighbouring bands that choose the same codebook. Each band is counted once, so the
// lengths add up to codedBands as WriteChannel demands.
std::vector<Section> ChooseSections(const ChannelFrame& channel, int blockType, uint32_t sampleRate)
{
    const TXCBlockLayout& layout = LayoutOf(sampleRate, blockType);
    std::vector<Section> sections;
    for (int band = 0; band < layout.codedBands; ++band) {
        const int start = BandStart(layout, band);
        const int codebook = ChooseCodebook(channel.quantised.data() + start, layout.codedBandEnds[band] - start);
        if (!sections.empty() && sections.back().codebook == codebook)
            ++sections.back().length;
        else
            sections.push_back({codebook, 1});
    }
    return sections;
}

bool WriteFrame(BitWriter& writer, const FramePlan& plan, uint32_t sampleRate)
{
    if (plan.blockType < 0 || plan.blockType >= kTXCBlockTypeCount || plan.channelCount < 1 || plan.channelCount > 2)
        return false;
    const TXCBlockLayout& layout = LayoutOf(sampleRate, plan.blockType);
    const std::vector<int> groupEnds = GroupEndsOf(plan);
    if (!ValidGroups(groupEnds, layout.windowCount))
        return false;
    writer.Write(0, 1);
    writer.Write(uint32_t(plan.blockType), 3);
    if (plan.blockType == kTXCShortBlockType)
        for (int w = 1; w < kTXCMaxWindows; ++w)
            writer.Write(std::find(groupEnds.begin(), groupEnds.end(), w) == groupEnds.end() ? 1u : 0u, 1);
    writer.Write(plan.msFlag ? 1u : 0u, 1);
    // One bit for each band of each group; entries missing from a short mask are written as 0.
    if (plan.msFlag)
        for (size_t i = 0; i < groupEnds.size() * size_t(layout.bandsPerWindow); ++i)
            writer.Write(i < plan.msMask.size() && plan.msMask[i] != 0 ? 1u : 0u, 1);
    for (int c = 0; c < plan.channelCount; ++c)
        if (!WriteChannel(writer, plan.channels[c], plan, sampleRate, groupEnds))
            return false;
    return true;
}

float Dequantised(int32_t scaleFactor, int32_t q)
{
    const float value = float(TXCGain(scaleFactor)) * TXCPowerOneAndHalf(Magnitude(q));
    return q < 0 ? -value : value;
}

// Picks the scale factors first, then settles them so that WriteChannel can code the steps, and
// quantises into out last, with the final ones.
void Quantise(const float* spectrum, int blockType, uint32_t sampleRate, const std::vector<int>& requestedGroups,
              int32_t maxMagnitude, ChannelFrame& out)
{
    const TXCBlockLayout& layout = LayoutOf(sampleRate, blockType);
    const std::vector<int> groupEnds = blockType == kTXCShortBlockType ? requestedGroups : std::vector<int>{1};
    const int bands = layout.bandsPerWindow;
    out = ChannelFrame{};
    // Largest magnitude per group band, and the scale factor it needs.
    std::vector<int> scale(groupEnds.size() * size_t(bands), -1);  // -1: silent
    int first = 0;
    for (size_t g = 0; g < groupEnds.size(); ++g) {
        for (int k = 0; k < bands; ++k) {
            double largest = 0;
            for (int w = first; w < groupEnds[g]; ++w) {
                const int band = w * bands + k;
                for (int i = BandStart(layout, band); i < layout.codedBandEnds[band]; ++i)
                    largest = std::max(largest, std::fabs(double(spectrum[i])));
            }
            if (largest == 0)
                continue;
            int sf = 0;
            // Finds the smallest scale factor that brings the peak down to maxMagnitude. At
            // kTXCMaxScaleFactor the search stops, even if the peak is still larger.
            while (sf < kTXCMaxScaleFactor && std::abs(QuantiseValue(largest, TXCGain(sf))) > maxMagnitude)
                ++sf;
            scale[g * size_t(bands) + size_t(k)] = sf;
        }
        first = groupEnds[g];
    }
    // Keep steps between coded group bands within 60 by raising the lower side;
    // a raised band may fall silent, so repeat until nothing changes.
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        // Requantise and drop group bands that became silent.
        first = 0;
        for (size_t g = 0; g < groupEnds.size(); ++g) {
            for (int k = 0; k < bands; ++k) {
                int& sf = scale[g * size_t(bands) + size_t(k)];
                if (sf < 0)
                    continue;
                bool any = false;
                for (int w = first; w < groupEnds[g]; ++w) {
                    const int band = w * bands + k;
                    for (int i = BandStart(layout, band); i < layout.codedBandEnds[band]; ++i)
                        any = any || QuantiseValue(spectrum[i], TXCGain(sf)) != 0;
                }
                // A band that rounds to zero gets codebook 0 and no scale factor in the stream, so
                // it must leave the chain of steps as well.
                if (!any) {
                    sf = -1;
                    changed = true;
                }
            }
            first = groupEnds[g];
        }
        int previousIndex = -1;
        for (size_t i = 0; i < scale.size(); ++i) {
            if (scale[i] < 0)
                continue;
            if (previousIndex >= 0) {
                int& before = scale[size_t(previousIndex)];
                // After 100, a 20 is raised to 40; with 10 before 90, the 10 is raised to 30. The
                // second case can open a gap to a still earlier band, which the next pass closes.
                if (scale[i] < before - 60) {
                    scale[i] = before - 60;
                    changed = true;
                } else if (scale[i] > before + 60) {
                    before = scale[i] - 60;
                    changed = true;
                }
            }
            previousIndex = int(i);
        }
        if (!changed)
            break;
    }
    first = 0;
    for (size_t g = 0; g < groupEnds.size(); ++g) {
        for (int k = 0; k < bands; ++k) {
            const int sf = scale[g * size_t(bands) + size_t(k)];
            for (int w = first; w < groupEnds[g]; ++w) {
                const int band = w * bands + k;
                // Each window of the group gets the same scale factor, so it does not matter that
                // WriteChannel reads just the first.
                out.scaleFactors[size_t(band)] = uint8_t(sf < 0 ? 0 : sf);
                if (sf < 0)
                    continue;
                for (int i = BandStart(layout, band); i < layout.codedBandEnds[band]; ++i)
                    out.quantised[size_t(i)] = QuantiseValue(spectrum[i], TXCGain(sf));
            }
        }
        first = groupEnds[g];
    }
}

// Holds the rising half only; ForwardLongTransform mirrors it for the falling half. The squares of
// entries n and 1023 - n add up to 1, which lets overlapping frames sum back to the signal.
std::vector<double> SineWindow()
{
    std::vector<double> window(1024);
    for (int n = 0; n < 1024; ++n)
        window[size_t(n)] = std::sin(3.14159265358979323846 * (n + 0.5) / 2048.0);
    return window;
}

// A direct MDCT of 2048 samples to 1024 coefficients, about two million cosines a call: plain
// rather than fast. Sample 1024 uses window[1023] and sample 2047 uses window[0].
void ForwardLongTransform(const double* samples, const std::vector<double>& window, float* coefficients)
{
    constexpr int N = 1024;
    const double pi = 3.14159265358979323846;
    std::vector<double> windowed(2 * N);
    for (int n = 0; n < 2 * N; ++n)
        windowed[size_t(n)] = samples[n] * (n < N ? window[size_t(n)] : window[size_t(2 * N - 1 - n)]);
    for (int k = 0; k < N; ++k) {
        double sum = 0;
        for (int n = 0; n < 2 * N; ++n)
            sum += windowed[size_t(n)] * std::cos(pi / N * (n + 0.5 + N / 2.0) * (k + 0.5));
        coefficients[k] = float(std::sqrt(2.0) * sum);
    }
}

std::vector<std::vector<uint8_t>> EncodePcm(const int16_t* samples, size_t sampleCount, int channelCount,
                                            uint32_t sampleRate, int32_t maxMagnitude,
                                            const std::vector<double>& requestedWindow)
{
    constexpr size_t N = 1024;
    // A window of any length other than 1024 is replaced by the sine window.
    const std::vector<double> window = requestedWindow.size() == N ? requestedWindow : SineWindow();
    // Rounds up to whole blocks and adds one, so that the last samples also fall in two frames:
    // 1500 samples give 3 frames, and no samples give 1.
    const size_t frames = (sampleCount + N - 1) / N + 1;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<double> block(2 * N);
    std::vector<float> coefficients(N);
    for (size_t t = 0; t < frames; ++t) {
        FramePlan plan;
        plan.blockType = 0;
        plan.channelCount = channelCount;
        for (int c = 0; c < channelCount; ++c) {
            for (size_t n = 0; n < 2 * N; ++n) {
                // Frame t starts one block before sample t * 1024, so the first half of frame 0 is
                // silence, as is what lies past the end.
                const size_t index = t * N + n;  // sample index + N
                block[n] = index >= N && index - N < sampleCount
                               ? double(samples[(index - N) * size_t(channelCount) + size_t(c)])
                               : 0.0;
            }
            ForwardLongTransform(block.data(), window, coefficients.data());
            Quantise(coefficients.data(), 0, sampleRate, {1}, maxMagnitude, plan.channels[c]);
        }
        BitWriter writer;
        // One refused frame drops the whole result, including the frames already encoded.
        if (!WriteFrame(writer, plan, sampleRate))
            return {};
        writer.AlignToByte();
        blocks.push_back(writer.Bytes());
    }
    return blocks;
}

}  // namespace txctest
