/*
 * Turns one block of a signal into the coefficients from which the decoder's synthesis rebuilds
 * it, by running the synthesis steps backwards. Samples from two neighbouring frames are folded
 * through the window slopes into 1024 values, which then go through one long DCT-IV, eight short
 * ones, or wavelet-tree and transform halves, in place in the caller's buffer. The signal pointer
 * and scratch space are members, so an object serves one call at a time.
 */
#include "support/decoder/analysis/Analysis.h"

#include "support/decoder/analysis/SynthesisHarness.h"

namespace {

constexpr float c = kTXCOverlapScale;

// Transpose of one synthesis stage: the child's n inputs from the parent's
// `size` samples.
void StageTranspose(const TXCStageFilter& f, int a, const float* y, float* x, int size)
{
    const int t = f.taps;
    // Interior filter positions, a samples apart. With the c1 and c2 edge rows they must fill size
    // / a outputs: size 512, a = 2 and t = 8 give m = 253, leaving 3 for the edges.
    const int m = (size - t) / a + 1;
    for (int j = 0; j < f.c1; ++j) {
        const float* row = f.rows + j * t;
        double s = 0;
        for (int i = 0; i < t; ++i)
            s += double(row[i]) * y[i];
        x[j] = static_cast<float>(s);
    }
    for (int k = 0; k < m; ++k) {
        // h runs backwards over y[a * k] to y[a * k + t - 1]; a * (m - 1) is at most size - t, so
        // the last position stays inside y.
        const float* base = y + a * k + t - 1;
        double s = 0;
        for (int i = 0; i < t; ++i)
            s += double(f.h[i]) * base[-i];
        x[f.c1 + k] = static_cast<float>(s);
    }
    const float* end = y + size - t;
    for (int k = 0; k < f.c2; ++k) {
        const float* row = f.rows + (f.c1 + k) * t;
        double s = 0;
        for (int i = 0; i < t; ++i)
            s += double(row[i]) * end[i];
        x[f.c1 + m + k] = static_cast<float>(s);
    }
}

// Filters y into each child in turn, then stores a leaf or recurses. coefficients must not overlap
// y, because leaves are written while later siblings still read y. On false, coefficients may be
// partly written.
bool AnalyseNode(const TXCWaveletTables& tables, int index, const float* y, int rootSize, float* coefficients)
{
    const TXCWaveletNode& node = tables.tree.nodes[index];
    const int size = rootSize >> node.sizeShift;
    const TXCStageFilter* filters = TXCWaveletStageFilters(tables, node.children, size);
    if (filters == nullptr)
        return false;
    std::vector<float> child(size / node.children);
    for (int j = 0; j < node.children; ++j) {
        const TXCWaveletNode& sub = tables.tree.nodes[node.childIndex[j]];
        StageTranspose(filters[sub.filter], node.children, y, child.data(), size);
        if (sub.children == 0) {
            // Leaf offsets are stated for a tree of 1024, so offset 256 lands at 128 when rootSize
            // is 512.
            float* out = coefficients + (sub.leafOffset * rootSize) / 1024;
            for (size_t i = 0; i < child.size(); ++i)
                out[i] = child[i];
        } else if (!AnalyseNode(tables, node.childIndex[j], child.data(), rootSize, coefficients)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TXCAnalysis::TXCAnalysis(uint32_t sampleRate, uint16_t channelCount)
    : synthesis_(TXCTestSynthesis(sampleRate, channelCount)), scratch_(1024)
{
}

bool TXCAnalysis::MayFollow(int32_t previous, int32_t next)
{
    // Both slopes lie over the same frame, so they must have the same length for the overlap to
    // cancel.
    return TXCRightSlopeIsLong(previous) == TXCLeftSlopeIsLong(next);
}

float TXCAnalysis::Sample(int position) const
{
    // The timeline is the signal delayed by one frame.
    const int i = position - 1024;
    if (i < 0 || i >= frames_ * 1024)
        return 0.0f;
    return signal_[i];
}

bool TXCAnalysis::TreeAnalysis(const float* samples, float* coefficients, int n)
{
    if (!IsValid() || (n != 512 && n != 1024))
        return false;
    return AnalyseNode(synthesis_->wavelet, 0, samples, n, coefficients);
}

// X of a block with one long transform (types 0, 1, 2, 4 to 7): its left part
// unfolds from frame `block`, its right part from frame `block + 1`.
void TXCAnalysis::LongTransformX(int32_t type, int block, float* x) const
{
    const float* w = synthesis_->longWindow;
    const float* s = synthesis_->shortWindow;
    const int left = 1024 * block, right = 1024 * (block + 1);
    if (TXCLeftSlopeIsLong(type)) {
        for (int i = 0; i < 512; ++i) {
            const float o1 = Sample(left + i), o2 = Sample(left + 1023 - i);
            x[512 + i] = (w[i] * o1 - w[1023 - i] * o2) / c;
        }
    } else {
        // With a short slope, samples 0 to 447 of the left frame are dropped, 448 to 575 fold into
        // x[960..1023], and 576 to 1023 pass without a window into x[959] down to x[512].
        for (int n = 0; n < 448; ++n)
            x[959 - n] = -Sample(left + 576 + n) / c;
        for (int i = 0; i < 64; ++i) {
            const float o1 = Sample(left + 448 + i), o2 = Sample(left + 575 - i);
            x[960 + i] = (s[i] * o1 - s[127 - i] * o2) / c;
        }
    }
    if (TXCRightSlopeIsLong(type)) {
        for (int i = 0; i < 512; ++i) {
            const float o1 = Sample(right + i), o2 = Sample(right + 1023 - i);
            x[511 - i] = (-w[1023 - i] * o1 - w[i] * o2) / c;
        }
    } else {
        // The mirror case: samples 0 to 447 pass without a window, 448 to 575 fold into x[63] down
        // to x[0], and the rest belongs to the next block.
        for (int n = 0; n < 448; ++n)
            x[511 - n] = -Sample(right + n) / c;
        for (int i = 0; i < 64; ++i) {
            const float o1 = Sample(right + 448 + i), o2 = Sample(right + 575 - i);
            x[63 - i] = (-s[127 - i] * o1 - s[i] * o2) / c;
        }
    }
}

// The eight short windows' X: window w's left slope starts at 448 + 128 w of
// frame `block`, its right slope 128 samples later.
void TXCAnalysis::EightShortX(int block, float* x) const
{
    const float* s = synthesis_->shortWindow;
    for (int w = 0; w < 8; ++w) {
        // For w = 7 the right slope covers samples 448 to 575 of frame block + 1, exactly where
        // the next block's short left slope lies.
        const int start = 1024 * block + 448 + 128 * w;
        float* xw = x + 128 * w;
        for (int i = 0; i < 64; ++i) {
            const float o1 = Sample(start + i), o2 = Sample(start + 127 - i);
            xw[64 + i] = (s[i] * o1 - s[127 - i] * o2) / (8.0f * c);
            const float p1 = Sample(start + 128 + i), p2 = Sample(start + 255 - i);
            xw[63 - i] = (-s[127 - i] * p1 - s[i] * p2) / (8.0f * c);
        }
    }
}

void TXCAnalysis::AnalyseBlock(const float* signal, int frames, int block, int32_t type, float* coefficients)
{
    signal_ = signal;
    frames_ = frames;
    float* x = coefficients;
    TXCSynthesis& syn = *synthesis_;
    if (type == 3) {
        EightShortX(block, x);
        for (int w = 0; w < 8; ++w) {
            TXCDctIV(syn.dct, x + 128 * w, 128);
            // An unscaled DCT-IV is its own inverse up to 2 / N, here with N = 128.
            for (int i = 0; i < 128; ++i)
                x[128 * w + i] *= 2.0f / 128.0f;
        }
        return;
    }
    LongTransformX(type, block, x);
    if (type < 4 || type == 7) {
        TXCDctIV(syn.dct, x, 1024);
        for (int i = 0; i < 1024; ++i)
            x[i] *= 2.0f / 1024.0f;
        return;
    }
    // Wavelet and hybrid blocks: undo the reversal, the cross-fade, then
    // each half.
    for (int j = 0; j < 512; ++j) {
        const float a = x[j];
        x[j] = x[1023 - j];
        x[1023 - j] = a;
    }
    const float* s = syn.shortWindow;
    if (type != 4)
        for (int i = 0; i < 64; ++i) {
            // Rotates pairs mirrored about the middle, from x[448] with x[575] to x[511] with
            // x[512]. This mixes the two halves, so it must come before either is transformed.
            const float u = x[448 + i], v = x[575 - i];
            x[448 + i] = u * s[127 - i] + v * s[i];
            x[575 - i] = v * s[127 - i] - u * s[i];
        }
    float* tree = scratch_.data();
    // Works from a copy because the tree's output overwrites part.
    auto treeHalf = [&](float* part, int n) {
        for (int i = 0; i < n; ++i)
            tree[i] = part[i] / 512.0f;
        TreeAnalysis(tree, part, n);
    };
    auto transformHalf = [&](float* part) {
        // Reversing the half again restores the order its values had before the whole block was
        // reversed.
        for (int i = 0; i < 256; ++i) {
            const float a = part[i], b = part[511 - i];
            part[i] = b / 2.0f;
            part[511 - i] = a / 2.0f;
        }
        TXCDctIV(syn.dct, part, 512);
        for (int i = 0; i < 512; ++i)
            part[i] *= 2.0f / 512.0f;
    };
    if (type == 4) {
        treeHalf(x, 1024);
    } else if (type == 5) {
        treeHalf(x, 512);
        transformHalf(x + 512);
    } else {
        transformHalf(x);
        treeHalf(x + 512, 512);
    }
}
