/*
 * Encodes PCM by splitting it into one float signal per coded channel, then analysing, quantising
 * and writing one frame per block. Each block gets a fresh plan, and its type is checked against
 * the previous one under the sequencing rule. A failure at any block returns an empty result and
 * drops the frames already written.
 */
#include "support/decoder/analysis/BlockEncoder.h"

#include "support/decoder/TXCEncoder.h"
#include "support/decoder/analysis/Analysis.h"

namespace txctest {

std::vector<std::vector<uint8_t>> EncodeBlocks(const int16_t* samples, size_t sampleCount, int channelCount,
                                               uint32_t sampleRate, const BlockEncoding& encoding)
{
    constexpr size_t N = 1024;
    if ((channelCount != 1 && channelCount != 2) || encoding.types.empty())
        return {};
    // Rounds up: 1500 samples make 2 frames and 3 blocks, the last completing the overlap of the
    // final frame. No samples still give one silent block.
    const size_t frames = (sampleCount + N - 1) / N;
    const size_t blocks = frames + 1;
    // One float signal per coded channel, padded to whole frames. M/S codes
    // A = (R - L) / 2 and B = (L + R) / 2, which the decoder turns back into
    // L = B - A and R = B + A.
    std::vector<std::vector<float>> coded(size_t(channelCount), std::vector<float>(frames * N, 0.0f));
    for (size_t i = 0; i < sampleCount; ++i) {
        if (channelCount == 1) {
            coded[0][i] = samples[i];
            continue;
        }
        const float left = samples[2 * i], right = samples[2 * i + 1];
        if (encoding.midSide) {
            coded[0][i] = (right - left) / 2.0f;
            coded[1][i] = (left + right) / 2.0f;
        } else {
            coded[0][i] = left;
            coded[1][i] = right;
        }
    }
    TXCAnalysis analysis(sampleRate, uint16_t(channelCount));
    if (!analysis.IsValid())
        return {};
    std::vector<std::vector<uint8_t>> out;
    std::vector<float> coefficients(N);
    int32_t previous = -1;
    for (size_t g = 0; g < blocks; ++g) {
        const int32_t type = encoding.types[g % encoding.types.size()];
        // The range test comes first because type also indexes the layout table below. When the
        // list repeats, its first type must be allowed to follow its last.
        if (type < 0 || type > 7 || (previous >= 0 && !TXCAnalysis::MayFollow(previous, type)))
            return {};
        previous = type;
        FramePlan frame;
        frame.blockType = type;
        frame.channelCount = channelCount;
        // One group per window, so that each short window gets its own scale factors.
        if (type == 3)
            frame.groupEnds = {1, 2, 3, 4, 5, 6, 7, 8};
        if (encoding.midSide && channelCount == 2) {
            frame.msFlag = true;
            const size_t groups = type == 3 ? frame.groupEnds.size() : 1;
            frame.msMask.assign(groups * size_t(LayoutsFor(sampleRate).types[type].bandsPerWindow), 1);
        }
        for (int c = 0; c < channelCount; ++c) {
            analysis.AnalyseBlock(coded[size_t(c)].data(), int(frames), int(g), type, coefficients.data());
            // The coefficients buffer is shared, so each channel is quantised before the next is
            // analysed.
            Quantise(coefficients.data(), type, sampleRate, frame.groupEnds, encoding.maxMagnitude, frame.channels[c]);
        }
        BitWriter writer;
        if (!WriteFrame(writer, frame, sampleRate))
            return {};
        writer.AlignToByte();
        out.push_back(writer.Bytes());
    }
    return out;
}

}  // namespace txctest
