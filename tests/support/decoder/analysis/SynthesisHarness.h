#pragma once
// A synthesis stage on its own, for tests and the encoder's model of the
// decoder: built with plain new, no decoder context needed.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "decoder/Synthesis.h"

inline std::unique_ptr<TXCSynthesis> TXCTestSynthesis(uint32_t sampleRate, uint16_t channelCount)
{
    auto synthesis = std::make_unique<TXCSynthesis>();
    if (!TXCSynthesisInit(*synthesis, sampleRate, channelCount))
        return nullptr;
    return synthesis;
}

// One mono channel at 22050 Hz with its own history and output, run frame by
// frame through the whole synthesis.
struct TXCTestChannel {
    std::unique_ptr<TXCSynthesis> synthesis = TXCTestSynthesis(22050, 1);
    std::vector<float> history = std::vector<float>(512, 0.0f);
    std::vector<float> output = std::vector<float>(1024, 0.0f);
    void Run(int type, std::vector<float> spectrum)
    {
        TXCSynthesiseChannel(synthesis.get(), type, spectrum.data(), history.data(), output.data());
    }
};

// n values drawn evenly from [-scale, scale], the same for the same seed.
inline std::vector<float> TXCTestNoise(int n, uint32_t seed, float scale = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-scale, scale);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}
