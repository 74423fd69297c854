/*
 * Turns wavelet-packet coefficients into samples by working through a tree from its leaves to its
 * root. Setup parses the descriptor for the sample rate into a flat node array and attaches the
 * shared filters. Synthesis then recurses from node 0: a node clears its output, obtains each
 * child's samples and adds them through that child's filter. At the root an FFT can take over the
 * interior inputs, while the boundary inputs still go through their rows. The working buffers live
 * in the tables, so one set of tables can serve only one synthesis at a time.
 */
#include "decoder/Wavelet.h"

#include <cmath>

#include "decoder/DecoderContext.h"
#include "decoder/generated/DecoderConstants.h"

namespace {

struct ParseState {
    const char* text;
    TXCWaveletTree* tree;
};

// Parses the node at the current position; size is relative (shift from the root).
bool ParseNode(ParseState& state, int depth, int sizeShift, int filter, bool mirrored, int32_t& index)
{
    TXCWaveletTree& tree = *state.tree;
    const char c = *state.text;
    // The terminator is not a node character, so a descriptor that ends too early fails here and
    // nothing is read past it. The depth limit also keeps the depth valid as an index into the
    // scratch buffers.
    if ((c != '0' && c != '2' && c != '4') || tree.nodeCount >= kTXCWaveletMaxNodes || depth >= kTXCWaveletMaxDepth ||
        sizeShift > 10)
        return false;
    ++state.text;
    index = tree.nodeCount++;
    TXCWaveletNode& node = tree.nodes[index];
    node = TXCWaveletNode{};
    node.children = c - '0';
    node.depth = depth;
    node.sizeShift = sizeShift;
    node.filter = filter;
    node.mirrored = mirrored;
    node.firstChild = -1;
    if (node.children == 0) {
        node.leafOffset = -1;  // filled in by LayOutLeaves
        ++tree.leafCount;
        return true;
    }
    const int shift = node.children == 4 ? 2 : 1;
    for (int j = 0; j < node.children; ++j) {
        // A mirrored node takes its filters backwards, and each odd filter on the way down flips
        // the flag, because such a band comes out with its frequency order reversed. Child 1 of
        // the root is mirrored, so its four children take filters 3, 2, 1, 0.
        const int childFilter = mirrored ? node.children - 1 - j : j;
        const bool childMirrored = mirrored != (childFilter % 2 == 1);
        int32_t child = 0;
        if (!ParseNode(state, depth + 1, sizeShift + shift, childFilter, childMirrored, child))
            return false;
        tree.nodes[index].childIndex[j] = child;
    }
    tree.nodes[index].firstChild = tree.nodes[index].childIndex[0];
    return true;
}

}  // namespace

bool TXCWaveletParseTree(const char* descriptor, TXCWaveletTree& tree)
{
    tree.nodeCount = 0;
    tree.leafCount = 0;
    if (descriptor == nullptr)
        return false;
    ParseState state{descriptor, &tree};
    int32_t root = 0;
    if (!ParseNode(state, 0, 0, 0, false, root) || *state.text != '\0')
        return false;
    // Leaves in pre-order take consecutive runs; sizes in units of root >> 10.
    int offset = 0;
    // In the tree for rates above 40000 the first eight leaves have shift 6 and take 16
    // coefficients each, from 0, 16 and so on; the last has shift 2 and takes 256 from 768.
    for (int i = 0; i < tree.nodeCount; ++i) {
        TXCWaveletNode& node = tree.nodes[i];
        if (node.children != 0)
            continue;
        node.leafOffset = offset;
        offset += 1024 >> node.sizeShift;
    }
    return offset == 1024;
}

const char* TXCWaveletDescriptor(uint32_t sampleRate)
{
    // Both trees split the first quarter alike. The second one splits the next two quarters
    // further, into 6 and 4 leaves instead of 4 and 2.
    return sampleRate > 40000 ? "4422002002200200200200400002000" : "4422002002200200200200420020000400000";
}

namespace {

void Copy(float* out, const double* in, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

// The source table's shape decides how much is written, so out must have room for R x T floats.
template <int R, int T>
void CopyRows(float* out, const double (&in)[R][T])
{
    for (int r = 0; r < R; ++r)
        Copy(out + r * T, in[r], T);
}

// The stage filters set up here point into this same object, so a copy would still refer to the
// original's arrays.
struct BuiltWaveletConstants : TXCWaveletConstants {
    BuiltWaveletConstants()
    {
        TXCWaveletConstants& t = *this;
        Copy(t.lp10, kTXCLowpass10, 10);
        Copy(t.hp10, kTXCHighpass10, 10);
        Copy(t.lp20, kTXCLowpass20, 20);
        Copy(t.hp20, kTXCHighpass20, 20);
        Copy(t.lp40, kTXCLowpass40, 40);
        Copy(t.hp40, kTXCHighpass40, 40);
        for (int b = 0; b < 4; ++b)
            Copy(t.four[b], kTXCFourBand[b], 84);
        CopyRows(t.rowsLp10, kTXCBoundaryLowpass10);
        CopyRows(t.rowsHp10, kTXCBoundaryHighpass10);
        CopyRows(t.rowsLp20, kTXCBoundaryLowpass20);
        CopyRows(t.rowsHp20, kTXCBoundaryHighpass20);
        CopyRows(t.rowsLp40, kTXCBoundaryLowpass40);
        CopyRows(t.rowsHp40, kTXCBoundaryHighpass40);
        CopyRows(t.rowsFour[0], kTXCBoundaryFourBand0);
        CopyRows(t.rowsFour[1], kTXCBoundaryFourBand1);
        CopyRows(t.rowsFour[2], kTXCBoundaryFourBand2);
        CopyRows(t.rowsFour[3], kTXCBoundaryFourBand3);
        // The values are taps, c1, c2, taps array and rows. c1 + c2 must be taps / factor - 1, or
        // the inputs would not add up to size / factor: 10 / 2 - 1 = 4 here, 84 / 4 - 1 = 20 for
        // the four-band filters.
        t.pair10[0] = {10, 1, 3, t.lp10, t.rowsLp10};
        t.pair10[1] = {10, 3, 1, t.hp10, t.rowsHp10};
        t.pair20[0] = {20, 5, 4, t.lp20, t.rowsLp20};
        t.pair20[1] = {20, 4, 5, t.hp20, t.rowsHp20};
        t.pair40[0] = {40, 11, 8, t.lp40, t.rowsLp40};
        t.pair40[1] = {40, 8, 11, t.hp40, t.rowsHp40};
        const int32_t c1[4] = {16, 16, 13, 15};
        for (int b = 0; b < 4; ++b)
            t.fourBand[b] = {84, c1[b], 20 - c1[b], t.four[b], t.rowsFour[b]};
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < 512; ++k) {
            const double a = -2.0 * pi * k / 1024.0;
            t.rotation1024[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        }
    }
};

}  // namespace

const TXCWaveletConstants& TXCSharedWaveletConstants()
{
    // Built on the first call; the language guarantees a single construction even when threads
    // race for it.
    static const BuiltWaveletConstants constants;
    return constants;
}

bool TXCWaveletInit(TXCWaveletTables& t, uint32_t sampleRate, const TXCFftTables* fft)
{
    if (!TXCWaveletParseTree(TXCWaveletDescriptor(sampleRate), t.tree))
        return false;
    t.constants = &TXCSharedWaveletConstants();
    t.fft = fft;
    t.fastRoot = fft != nullptr;
    return true;
}

// Small nodes get shorter filters because a filter cannot be longer than its node. Sizes follow
// the root: a node with shift 5 has 32 samples and 20 taps under a root of 1024, but 16 samples
// and 10 taps under a root of 512.
const TXCStageFilter* TXCWaveletStageFilters(const TXCWaveletTables& tables, int children, int size)
{
    const TXCWaveletConstants& c = *tables.constants;
    if (children == 4)
        return size >= 128 ? c.fourBand : nullptr;
    if (children != 2)
        return nullptr;
    if (size == 16)
        return c.pair10;
    if (size == 32)
        return c.pair20;
    if (size >= 64)
        return c.pair40;
    return nullptr;
}

namespace {

// One stage with the filter length and factor fixed at compile time, so that
// the inner loops unroll; T = 0 takes them from the filter.
template <int T, int A>
void StageFixed(const TXCStageFilter& f, int a, const float* x, float* y, int size)
{
    const int t = T != 0 ? T : f.taps;
    const int step = A != 0 ? A : a;
    // Number of interior inputs: 40 taps moved in steps of 2 through 64 samples give (64 - 40) / 2
    // + 1 = 13.
    const int m = (size - t) / step + 1;
    const float* h = f.h;
    // First c1 inputs through the rows B1.
    for (int j = 0; j < f.c1; ++j) {
        const float v = x[j];
        const float* row = f.rows + j * t;
        for (int i = 0; i < t; ++i)
            y[i] += v * row[i];
    }
    // Interior inputs: y[T - 1 + a k - t] += x[c1 + k] h[t].
    for (int k = 0; k < m; ++k) {
        const float v = x[f.c1 + k];
        // The taps run downwards from base. For the last k, base is y[size - 1], so interior
        // inputs stay inside y.
        float* base = y + step * k + t - 1;
        for (int i = 0; i < t; ++i)
            base[-i] += v * h[i];
    }
    // Last c2 inputs through the rows B2.
    float* end = y + size - t;
    for (int k = 0; k < f.c2; ++k) {
        const float v = x[f.c1 + m + k];
        const float* row = f.rows + (f.c1 + k) * t;
        for (int i = 0; i < t; ++i)
            end[i] += v * row[i];
    }
}

}  // namespace

bool TXCWaveletStage(const TXCStageFilter& f, int a, const float* x, float* y, int size)
{
    const int t = f.taps;
    // The filter must end exactly on the last sample, and boundary plus interior inputs must make
    // up size / a: for 64 samples and 40 taps, 19 + 13 = 32.
    if (a < 1 || size < t || (size - t) % a != 0 || f.c1 + (size - t) / a + 1 + f.c2 != size / a)
        return false;
    if (a == 2 && t == 10)
        StageFixed<10, 2>(f, a, x, y, size);
    else if (a == 2 && t == 20)
        StageFixed<20, 2>(f, a, x, y, size);
    else if (a == 2 && t == 40)
        StageFixed<40, 2>(f, a, x, y, size);
    else if (a == 4 && t == 84)
        StageFixed<84, 4>(f, a, x, y, size);
    else
        StageFixed<0, 0>(f, a, x, y, size);
    return true;
}

namespace {

inline TXCComplex Mul(TXCComplex a, TXCComplex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline TXCComplex Conj(TXCComplex a)
{
    return {a.re, -a.im};
}

// exp(-2 pi i k / n) for n = 1024 >> shift.
inline TXCComplex Rotation(const TXCWaveletTables& t, int k, int shift)
{
    // The table holds half a turn; the other half is its negative. With k = 200 and shift 2 the
    // index is 800, so entry 288 is negated.
    const int index = (k << shift) & 1023;
    if (index < 512)
        return t.constants->rotation1024[index];
    const TXCComplex r = t.constants->rotation1024[index - 512];
    return {-r.re, -r.im};
}

// Adds the interior inputs of one child of the root (its boundary inputs set
// to zero) to the root spectrum: a real FFT of m = size / 4 points, repeated
// over the size / 2 + 1 bins and weighted by the filter's spectrum.
void AddRootChildSpectrum(TXCWaveletTables& t, const TXCStageFilter& f, int filter, const float* x, int size)
{
    const int m = size / 4, half = m / 2;
    const int shift = size == 1024 ? 2 : 3;  // 1024 / m = 1 << shift
    float* z = t.zeroed;
    // The boundary inputs reach the output through their rows, so leaving them in here would count
    // them twice.
    for (int i = 0; i < m; ++i)
        z[i] = (i < f.c1 || i >= m - f.c2) ? 0.0f : x[i];
    for (int k = 0; k < half; ++k)
        t.packed[k] = {z[2 * k], z[2 * k + 1]};
    TXCFft(*t.fft, t.packed, t.transformed, half);
    const int spectrumStep = size == 1024 ? 1 : 2;
    for (int k = 0; k <= size / 2; ++k) {
        // X[k mod m] of the real sequence, from the packed transform.
        int q = k % m;
        // Spacing the inputs four samples apart repeats their spectrum every m bins, and a real
        // sequence has conjugate upper bins. For size 1024, k = 200 lies above half = 128, so bin
        // 56 is read and conjugated.
        bool conjugate = false;
        if (q > half) {
            q = m - q;
            conjugate = true;
        }
        const TXCComplex a = t.transformed[q % half];
        const TXCComplex b = Conj(t.transformed[(half - q) % half]);
        const TXCComplex even = {(a.re + b.re) * 0.5f, (a.im + b.im) * 0.5f};
        const TXCComplex oddTimesI = {(a.re - b.re) * 0.5f, (a.im - b.im) * 0.5f};  // = i * odd
        // odd = -i * oddTimesI
        const TXCComplex odd = {oddTimesI.im, -oddTimesI.re};
        const TXCComplex ro = Mul(Rotation(t, q, shift), odd);
        TXCComplex value = {even.re + ro.re, even.im + ro.im};
        if (conjugate)
            value = Conj(value);
        // The table has the bin spacing of a 1024-point root; a 512-point root uses every second
        // bin.
        const float* g = kTXCFourBandSpectra[filter] + 2 * k * spectrumStep;
        const TXCComplex p = Mul(value, {g[0], g[1]});
        t.sum[k].re += p.re;
        t.sum[k].im += p.im;
    }
}

// out += inverse real FFT of the root spectrum (size points).
void AddInverseRootSpectrum(TXCWaveletTables& t, float* out, int size)
{
    const int half = size / 2;
    const int shift = size == 1024 ? 0 : 1;
    for (int k = 0; k < half; ++k) {
        const TXCComplex a = t.sum[k];
        const TXCComplex b = Conj(t.sum[half - k]);
        // The usual factor 0.5 is left out here and is made up for by scaling with 1 / size rather
        // than 1 / half.
        const TXCComplex even = {a.re + b.re, a.im + b.im};
        const TXCComplex difference = {a.re - b.re, a.im - b.im};
        // odd = difference * exp(+2 pi i k / size); Z = even + i odd; the
        // inverse transform is conj(FFT(conj(Z))).
        const TXCComplex odd = Mul(difference, Conj(Rotation(t, k, shift)));
        const TXCComplex zk = {even.re - odd.im, even.im + odd.re};
        t.packed[k] = Conj(zk);
    }
    TXCFft(*t.fft, t.packed, t.transformed, half);
    const float scale = 1.0f / static_cast<float>(size);
    for (int n = 0; n < half; ++n) {
        out[2 * n] += t.transformed[n].re * scale;
        out[2 * n + 1] += -t.transformed[n].im * scale;
    }
}

// Boundary inputs of one child through its rows (steps 1 and 3 of a stage).
void AddBoundaryInputs(const TXCStageFilter& f, const float* x, float* y, int size)
{
    const int t = f.taps, n = size / 4;
    for (int j = 0; j < f.c1; ++j) {
        const float v = x[j];
        const float* row = f.rows + j * t;
        for (int i = 0; i < t; ++i)
            y[i] += v * row[i];
    }
    float* end = y + size - t;
    for (int k = 0; k < f.c2; ++k) {
        const float v = x[n - f.c2 + k];
        const float* row = f.rows + (f.c1 + k) * t;
        for (int i = 0; i < t; ++i)
            end[i] += v * row[i];
    }
}

bool SynthesiseNode(TXCWaveletTables& tables, int index, const float* coefficients, int rootSize, float* out)
{
    const TXCWaveletNode& node = tables.tree.nodes[index];
    const int size = rootSize >> node.sizeShift;
    const TXCStageFilter* filters = TXCWaveletStageFilters(tables, node.children, size);
    if (filters == nullptr)
        return false;
    // The children only add to out, so it has to start at zero.
    for (int i = 0; i < size; ++i)
        out[i] = 0.0f;
    const bool fast = index == 0 && node.children == 4 && tables.fastRoot && tables.fft != nullptr;
    if (fast)
        for (int k = 0; k <= size / 2; ++k)
            tables.sum[k] = {0.0f, 0.0f};
    for (int j = 0; j < node.children; ++j) {
        const TXCWaveletNode& child = tables.tree.nodes[node.childIndex[j]];
        const float* input;
        if (child.children == 0) {
            // Leaf offsets are stored for a root of 1024, so offset 768 becomes 384 for a root of
            // 512.
            input = coefficients + (child.leafOffset * rootSize) / 1024;
        } else {
            // One buffer per depth is enough: a child's result is added to the parent before its
            // next sibling overwrites it, and deeper nodes use other buffers.
            float* buffer = tables.scratch[child.depth];
            if (!SynthesiseNode(tables, node.childIndex[j], coefficients, rootSize, buffer))
                return false;
            input = buffer;
        }
        if (fast) {
            AddBoundaryInputs(filters[child.filter], input, out, size);
            AddRootChildSpectrum(tables, filters[child.filter], child.filter, input, size);
        } else if (!TXCWaveletStage(filters[child.filter], node.children, input, out, size)) {
            return false;
        }
    }
    // The children's spectra are summed first, so one inverse transform serves all four.
    if (fast)
        AddInverseRootSpectrum(tables, out, size);
    return true;
}

}  // namespace

// out must not overlap coefficients, because the root clears out before the leaves are read.
bool TXCWaveletSynthesise(TXCWaveletTables& tables, const float* coefficients, float* out, int n)
{
    if (n != 512 && n != 1024) {
        TXCDebugPrint("Fast WT Not Implemented\n");
        return false;
    }
    if (tables.tree.nodeCount == 0)
        return false;
    return SynthesiseNode(tables, 0, coefficients, n, out);
}
