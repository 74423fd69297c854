#pragma once
// Dequantisation: x = gain[sf] * sign(q) * |q|^1.5.
#include <cstdint>

struct TXCDecoder;

constexpr int32_t kTXCMaxScaleFactor = 96;
constexpr int32_t kTXCGainCount = kTXCMaxScaleFactor + 1;
constexpr int32_t kTXCPowerTableSize = 10000;
// The products gain[sf] * sign(q) * |q|^1.5 are tabled for |q| up to this.
constexpr int32_t kTXCDequantRowReach = 16;
constexpr int32_t kTXCDequantRowLength = 2 * kTXCDequantRowReach + 1;

// The tables of the dequantiser, the same for every stream: built once per
// process (TXCSharedDequantTables) and shared by every decoder.
struct TXCDequantTables {
    float gains[kTXCGainCount];
    float powers[kTXCPowerTableSize];  // |q|^1.5 for q below 10000
    // rows[sf][kTXCDequantRowReach + q] = TXCDequantise(gains, powers, sf, q)
    // for |q| up to kTXCDequantRowReach.
    float rows[kTXCGainCount][kTXCDequantRowLength];
};

const TXCDequantTables& TXCSharedDequantTables();

// Points the decoder's gains and powers at the shared tables.
bool TXCBuildDequantTables(TXCDecoder* decoder);
void TXCFreeDequantTables(TXCDecoder* decoder);

// gain[i] = round(16 * 10^(i / 10)) / 32 for i below 20, round(10^(i / 10) / 2)
// from 20 to 96, rounding half away from zero.
double TXCGain(int32_t scaleFactor);

// |q|^1.5 by formula (the table holds the same values).
float TXCPowerOneAndHalf(uint32_t magnitude);

// |q|^1.5 as the decoder computes it (table or formula).
float TXCPower(const float* powers, uint32_t magnitude);

inline float TXCDequantise(const float* gains, const float* powers, int32_t scaleFactor, int32_t q)
{
    const uint32_t magnitude = q < 0 ? 0u - uint32_t(q) : uint32_t(q);
    const float value = gains[scaleFactor] * TXCPower(powers, magnitude);
    return q < 0 ? -value : value;
}

// The dequantised values of one scale factor, indexed by q from
// -kTXCDequantRowReach to kTXCDequantRowReach.
inline const float* TXCDequantRow(const TXCDequantTables& tables, int32_t scaleFactor)
{
    return tables.rows[scaleFactor] + kTXCDequantRowReach;
}
