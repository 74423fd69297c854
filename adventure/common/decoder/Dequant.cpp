#include "decoder/Dequant.h"

#include <cmath>

#include "decoder/DecoderContext.h"

double TXCGain(int32_t scaleFactor)
{
    const double power = std::pow(10.0, double(scaleFactor) / 10.0);
    if (scaleFactor < 20)
        return std::round(16.0 * power) / 32.0;
    return std::round(power / 2.0);
}

float TXCPowerOneAndHalf(uint32_t magnitude)
{
    const double q = double(magnitude);
    return float(q * std::sqrt(q));
}

float TXCPower(const float* powers, uint32_t magnitude)
{
    return magnitude < uint32_t(kTXCPowerTableSize) ? powers[magnitude] : TXCPowerOneAndHalf(magnitude);
}

bool TXCBuildDequantTables(TXCDecoder* decoder)
{
    decoder->gains = static_cast<float*>(TXCDecoderAllocate(decoder, kTXCGainCount * sizeof(float)));
    decoder->powers = static_cast<float*>(TXCDecoderAllocate(decoder, kTXCPowerTableSize * sizeof(float)));
    if (decoder->gains == nullptr || decoder->powers == nullptr)
        return false;
    for (int32_t i = 0; i < kTXCGainCount; ++i)
        decoder->gains[i] = float(TXCGain(i));
    for (uint32_t q = 0; q < uint32_t(kTXCPowerTableSize); ++q)
        decoder->powers[q] = TXCPowerOneAndHalf(q);
    return true;
}

void TXCFreeDequantTables(TXCDecoder* decoder)
{
    TXCDecoderRelease(decoder, decoder->gains);
    TXCDecoderRelease(decoder, decoder->powers);
    decoder->gains = nullptr;
    decoder->powers = nullptr;
}
