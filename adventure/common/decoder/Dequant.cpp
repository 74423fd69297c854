/*
 * Builds the dequantiser's gain, power and product tables on first use and points each decoder at
 * that one shared copy, which no decoder owns.
 */
#include "decoder/Dequant.h"

#include <cmath>

#include "decoder/DecoderContext.h"

double TXCGain(int32_t scaleFactor)
{
    // Scale factor 10 gives round(16 * 10) / 32 = 5, and 20 gives round(100 / 2) = 50.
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
    // Magnitudes from 10000 up lie past the table.
    return magnitude < uint32_t(kTXCPowerTableSize) ? powers[magnitude] : TXCPowerOneAndHalf(magnitude);
}

namespace {

struct BuiltDequantTables : TXCDequantTables {
    BuiltDequantTables()
    {
        for (int32_t i = 0; i < kTXCGainCount; ++i)
            gains[i] = float(TXCGain(i));
        for (uint32_t q = 0; q < uint32_t(kTXCPowerTableSize); ++q)
            powers[q] = TXCPowerOneAndHalf(q);
        // Must follow the two loops above, since TXCDequantise reads gains and powers.
        for (int32_t sf = 0; sf < kTXCGainCount; ++sf)
            for (int32_t q = -kTXCDequantRowReach; q <= kTXCDequantRowReach; ++q)
                rows[sf][kTXCDequantRowReach + q] = TXCDequantise(gains, powers, sf, q);
    }
};

}  // namespace

const TXCDequantTables& TXCSharedDequantTables()
{
    static const BuiltDequantTables tables;
    return tables;
}

bool TXCBuildDequantTables(TXCDecoder* decoder)
{
    const TXCDequantTables& tables = TXCSharedDequantTables();
    decoder->dequant = &tables;
    decoder->gains = tables.gains;
    decoder->powers = tables.powers;
    return true;
}

void TXCFreeDequantTables(TXCDecoder* decoder)
{
    // The tables outlive the decoder, so only its pointers are cleared.
    decoder->dequant = nullptr;
    decoder->gains = nullptr;
    decoder->powers = nullptr;
}
