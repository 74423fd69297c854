/*
 * Expands each code byte to a 16-bit sample by table lookup, either as a level of its own or as a
 * change to the channel's previous sample. The input class feeds runs of codes from its source to
 * the decoder, whose predictors and channel carry over between reads and are reset by a seek.
 */
#include "foundation/uu/UUSoundBytes.h"

#include <array>
#include <utility>

namespace {

constexpr int16_t kLevels[48] = {1,     6,     19,    41,    73,    120,   180,   258,   353,   468,   603,   761,
                                 942,   1149,  1381,  1641,  1929,  2247,  2596,  2977,  3391,  3839,  4323,  4844,
                                 5401,  5998,  6633,  7310,  8028,  8788,  9593,  10441, 11335, 12276, 13264, 14300,
                                 15385, 16520, 17707, 18945, 20236, 21581, 22981, 24435, 25946, 27515, 29141, 30826};

constexpr std::array<int16_t, 256> MakeTable()
{
    std::array<int16_t, 256> table{};
    for (int c = 0; c < 48; ++c)
        table[c] = kLevels[c];
    // Code 57 has k = 1 and m = 1, giving 9 << 7 = 1152.
    for (int k = 0; k <= 8; ++k)
        for (int m = 0; m < 8; ++m)
            table[48 + 8 * k + m] = static_cast<int16_t>((8 + m) << (8 - k));
    for (int c = 120; c < 128; ++c)
        table[c] = static_cast<int16_t>(c - 120);
    // This must come last, as it negates the finished first half.
    for (int c = 128; c < 256; ++c)
        table[c] = static_cast<int16_t>(-table[c - 128]);
    return table;
}

constexpr std::array<int16_t, 256> kTable = MakeTable();
static_assert(kTable[48] == 2048 && kTable[119] == 15 && kTable[0xF8] == 0);

} // namespace

int16_t UUSoundBytesTableEntry(uint8_t code)
{
    return kTable[code];
}

UUSoundBytesDecoder::UUSoundBytesDecoder(int32_t channelCount) : channelCount_(channelCount == 2 ? 2 : 1) {}

void UUSoundBytesDecoder::Reset()
{
    predictor_[0] = 0;
    predictor_[1] = 0;
    channel_ = 0;
}

void UUSoundBytesDecoder::Decode(const uint8_t* codes, int32_t n, int16_t* out)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = codes[i];
        int16_t v = kTable[c];
        // The mask accepts negated levels too, codes 128 to 175. 0xF8 would be a delta of minus 0;
        // it sets the predictor to 0 instead, while code 120 repeats the last sample.
        const bool absolute = (c & 0x7F) < 48 || c == 0xF8;
        // The sum wraps at 16 bits and is not clamped: 32000 + 2048 gives -31488.
        if (!absolute)
            v = static_cast<int16_t>(static_cast<uint16_t>(v) + static_cast<uint16_t>(predictor_[channel_]));
        predictor_[channel_] = v;
        out[i] = v;
        if (channelCount_ == 2)
            channel_ ^= 1;
    }
}

UUSoundBytesUncompressFromBufferedInput::UUSoundBytesUncompressFromBufferedInput(UUOwned<UUBufferedInput> source,
                                                                                 int32_t channelCount)
    : UUInputFromBufferedInput(std::move(source)), decoder_(channelCount)
{
}

int32_t UUSoundBytesUncompressFromBufferedInput::Seek(int32_t position)
{
    // Deltas after a seek build on 0 until an absolute code arrives for that channel. With two
    // channels the position should be a multiple of 4, since the next code is taken as channel
    // 0's.
    decoder_.Reset();
    return 2 * Source()->Seek(position / 2);
}

int32_t UUSoundBytesUncompressFromBufferedInput::Read(void* buffer, int32_t n, bool wait)
{
    auto* out = static_cast<int16_t*>(buffer);
    const int32_t wanted = n / 2;
    int32_t produced = 0;
    ForEachRun(wait, [&] { return produced < wanted; }, [&](const uint8_t* run, int32_t k) {
        // Only codes whose samples fit are decoded, so the predictors do not run ahead of the
        // output.
        const int32_t take = k < wanted - produced ? k : wanted - produced;
        decoder_.Decode(run, take, out + produced);
        produced += take;
        return take;
    });
    return 2 * produced;
}
