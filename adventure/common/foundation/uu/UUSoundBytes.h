#pragma once
// Sound-byte coding: one code byte per 16-bit sample, through a table of
// absolute levels and deltas, with one predictor per channel.
#include <cstdint>

#include "foundation/uu/UUBufferedInput.h"

// The sound-byte table, indexed by the code byte: 0-47 absolute levels,
// 48-119 deltas (8 + m) << (8 - k), 120-127 the deltas 0-7, 128-255 the
// negated values of 0-127.
int16_t UUSoundBytesTableEntry(uint8_t code);

class UUSoundBytesDecoder {
public:
    explicit UUSoundBytesDecoder(int32_t channelCount = 1);

    // Decodes n codes into n samples. The channel alternation carries on from
    // the previous call, so runs of odd length keep left and right in place.
    void Decode(const uint8_t* codes, int32_t n, int16_t* out);
    // Predictors to 0, next sample on channel 0.
    void Reset();
    int32_t GetChannelCount() const { return channelCount_; }

private:
    int16_t predictor_[2] = {0, 0};
    int32_t channelCount_;
    int32_t channel_ = 0;
};

// 16-bit PCM from a buffered input of sound bytes. Positions are in decoded
// bytes (two per code byte).
class UUSoundBytesUncompressFromBufferedInput : public UUInputFromBufferedInput {
public:
    UUSoundBytesUncompressFromBufferedInput(UUOwned<UUBufferedInput> source, int32_t channelCount);

    bool IsBigEndian() const override { return false; }
    int32_t GetPosition() const override { return 2 * Source()->GetPosition(); }
    // Resets the predictors, seeks the input to half the byte position and
    // returns twice the position reached.
    int32_t Seek(int32_t position) override;
    int32_t Read(void* buffer, int32_t n, bool wait) override;

private:
    UUSoundBytesDecoder decoder_;
};
