#pragma once
// The encoder's forward transforms: windows and fold, DCT-IV, the wavelet
// tree's analysis, the hybrid halves and the cross-fade, for every block
// type. Each is the exact inverse of the decoder's synthesis (an orthogonal
// transform), so unquantised coefficients decode back to the signal.
//
// Timing: block g is decoded into output frame g together with the history
// of block g - 1. The analysis of a signal therefore puts one frame of
// silence in front of it: blocks 0 to F of a signal of F frames decode to
// one frame of silence followed by the signal.
#include <cstdint>
#include <memory>
#include <vector>

#include "decoder/Synthesis.h"

class TXCAnalysis {
public:
    TXCAnalysis(uint32_t sampleRate, uint16_t channelCount);

    bool IsValid() const { return synthesis_ != nullptr; }
    const TXCSynthesis& Synthesis() const { return *synthesis_; }

    // Coefficients (1024) of block g of the timeline: the signal delayed by
    // one frame, zero outside it. `signal` holds `frames` frames of 1024.
    // `type` is the block's type; the types around it must follow the
    // sequencing rule for the result to decode back exactly.
    void AnalyseBlock(const float* signal, int frames, int block, int32_t type, float* coefficients);

    // The analysis of the wavelet tree at n = 512 or 1024 (transpose of the
    // synthesis): time samples in, tree coefficients out.
    bool TreeAnalysis(const float* samples, float* coefficients, int n);

    // True when a block of type `next` may follow one of type `previous`.
    static bool MayFollow(int32_t previous, int32_t next);

private:
    float Sample(int position) const;
    void LongTransformX(int32_t type, int block, float* x) const;
    void EightShortX(int block, float* x) const;

    std::unique_ptr<TXCSynthesis> synthesis_;
    const float* signal_ = nullptr;
    int frames_ = 0;
    std::vector<float> scratch_;
};
