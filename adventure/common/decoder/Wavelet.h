#pragma once
// Wavelet-packet tree synthesis: a fixed tree of orthonormal two- and
// four-band synthesis stages with boundary rows at both edges.
#include <cstdint>

#include "decoder/Fft.h"

constexpr int kTXCWaveletMaxNodes = 40;
constexpr int kTXCWaveletMaxDepth = 8;

// One filter of a stage: its taps, and its boundary rows (c1 rows B1 for the
// first inputs, c2 rows B2 for the last), each of `taps` values.
struct TXCStageFilter {
    int32_t taps;
    int32_t c1;
    int32_t c2;
    const float* h;     // taps values
    const float* rows;  // (c1 + c2) x taps values: B1 then B2
};

struct TXCWaveletNode {
    int32_t children;     // 0 leaf, 2 or 4
    int32_t firstChild;   // node index of the first child (children follow in pre-order)
    int32_t depth;
    int32_t sizeShift;    // node size = root size >> sizeShift
    int32_t leafOffset;   // leaves: first coefficient, relative to the root size
    int32_t filter;       // filter of the parent's stage this node passes through
    bool mirrored;
    int32_t childIndex[4];
};

struct TXCWaveletTree {
    TXCWaveletNode nodes[kTXCWaveletMaxNodes];
    int32_t nodeCount;
    int32_t leafCount;
};

// Parses a pre-order descriptor ("4", "2", "0" per node). Fails on any
// malformed descriptor or one whose leaves do not fill the block.
bool TXCWaveletParseTree(const char* descriptor, TXCWaveletTree& tree);

// The descriptor of the tree used at this sample rate.
const char* TXCWaveletDescriptor(uint32_t sampleRate);

// The filters of every stage as floats and the rotations of the fast root
// stage, the same for every stream: built once per process.
struct TXCWaveletConstants {
    float lp10[10], hp10[10], lp20[20], hp20[20], lp40[40], hp40[40];
    float four[4][84];
    float rowsLp10[4 * 10], rowsHp10[4 * 10];
    float rowsLp20[9 * 20], rowsHp20[9 * 20];
    float rowsLp40[19 * 40], rowsHp40[19 * 40];
    float rowsFour[4][20 * 84];
    TXCStageFilter pair10[2], pair20[2], pair40[2], fourBand[4];
    // Fast root stage: exp(-2 pi i k / 1024) (the filters' spectra are
    // generated constants, kTXCFourBandSpectra).
    TXCComplex rotation1024[512];
};

const TXCWaveletConstants& TXCSharedWaveletConstants();

struct TXCWaveletTables {
    TXCWaveletTree tree;
    const TXCWaveletConstants* constants;
    // Child results, one buffer per tree depth (a child has at most half of
    // the 1024 samples of the largest root).
    float scratch[kTXCWaveletMaxDepth][512];

    // Fast root stage: the FFT and its scratch.
    const TXCFftTables* fft;
    bool fastRoot;  // false: the root stage runs directly like the others
    TXCComplex sum[513];
    TXCComplex packed[512];
    TXCComplex transformed[512];
    float zeroed[256];
};

// Builds the tables for the tree of this rate; the fast root stage uses fft
// (which must outlive the tables; null runs every stage directly).
bool TXCWaveletInit(TXCWaveletTables& tables, uint32_t sampleRate, const TXCFftTables* fft);

// The stage filters that a node of `size` samples with `children` children
// uses (null for a size the tree never has).
const TXCStageFilter* TXCWaveletStageFilters(const TXCWaveletTables& tables, int children, int size);

// Adds the contribution of one child's n = size / a inputs to the parent's
// buffer y of `size` samples. Returns false when the sizes do not fit.
bool TXCWaveletStage(const TXCStageFilter& filter, int a, const float* x, float* y, int size);

// Synthesises n (512 or 1024) coefficients with the tree into out (n values,
// not scaled). Any other size is refused with the debug text "Fast WT Not
// Implemented" and returns false.
bool TXCWaveletSynthesise(TXCWaveletTables& tables, const float* coefficients, float* out, int n);
