#pragma once
// A synthesis stage on its own, for tests and the encoder's model of the
// decoder: built with plain new, no decoder context needed.
#include <memory>

#include "decoder/SynthesisTables.h"

inline std::unique_ptr<TXCSynthesis> TXCTestSynthesis(uint32_t sampleRate, uint16_t channelCount)
{
    auto synthesis = std::make_unique<TXCSynthesis>();
    if (!TXCSynthesisInit(*synthesis, sampleRate, channelCount))
        return nullptr;
    return synthesis;
}
