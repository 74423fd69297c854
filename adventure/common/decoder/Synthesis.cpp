#include "decoder/SynthesisTables.h"

TXCSynthesis* TXCSynthesisCreate(TXCDecoder* decoder, uint32_t sampleRate, uint16_t channelCount)
{
    auto* synthesis = static_cast<TXCSynthesis*>(TXCDecoderAllocate(decoder, sizeof(TXCSynthesis)));
    if (synthesis == nullptr)
        return nullptr;
    if (!TXCSynthesisInit(*synthesis, sampleRate, channelCount)) {
        TXCDecoderRelease(decoder, synthesis);
        return nullptr;
    }
    return synthesis;
}

void TXCSynthesisFree(TXCDecoder* decoder, TXCSynthesis* synthesis)
{
    TXCDecoderRelease(decoder, synthesis);
}
