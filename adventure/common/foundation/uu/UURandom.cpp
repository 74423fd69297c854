/*
 * Draws advance state_, and Next hands them out in shuffled order through a 32-entry table. The
 * output depends on the exact number and order of draws, so an added or dropped draw changes every
 * sequence after it.
 */
#include "foundation/uu/UURandom.h"

#include <ctime>

namespace {
constexpr int32_t kModulus = 0x7FFFFFFF;
} // namespace

UURandomGenerator::UURandomGenerator(int32_t seed)
{
    Seed(seed);
}

int32_t UURandomGenerator::Draw(int32_t state)
{
    // Schrage's method in 32-bit arithmetic: the wrapped products cancel to
    // 16807 (s mod 127773) - 2836 (s / 127773).
    const uint32_t product = static_cast<uint32_t>(state) * 16807u;
    const uint32_t cut = static_cast<uint32_t>(state / 127773) * static_cast<uint32_t>(kModulus);
    int32_t next = static_cast<int32_t>(product - cut);
    // State 127773 gives 0 - 2836, which becomes 2147480811.
    if (next < 0)
        next += kModulus;
    return next;
}

int32_t UURandomGenerator::DrawNext()
{
    state_ = Draw(state_);
    return state_;
}

void UURandomGenerator::Seed(int32_t s)
{
    // Either value would make every later draw 0.
    if (s == 0 || s == kModulus) {
        s = 1;
    } else if (s < 0) {
        s += kModulus;
        if (s == 0)
            s = 1;
    }
    seed_ = s;
    state_ = s;
    for (int i = 0; i < 8; ++i)
        DrawNext();
    lastOutput_ = DrawNext();
    for (int i = 31; i >= 0; --i)
        shuffleTable_[i] = DrawNext();
    lastOutput_ = shuffleTable_[0];
}

int32_t UURandomGenerator::Next()
{
    // Dividing by 2^26 turns the previous output into a slot number from 0 to 31.
    const int32_t j = lastOutput_ / 0x4000000;
    lastOutput_ = shuffleTable_[j & 31];
    shuffleTable_[j & 31] = DrawNext();
    return lastOutput_;
}

int32_t UURandomGenerator::Range(int32_t a, int32_t b)
{
    int32_t r = Next();
    const int64_t span = static_cast<int64_t>(b) - a;
    // Range(0, 9) takes r % 10; b = a - 1 would divide by zero without the sign test.
    if (span != 0x7FFFFFFF && span >= 0)
        r = static_cast<int32_t>(r % (span + 1));
    return static_cast<int32_t>(a + static_cast<int64_t>(r));
}

UURandomGenerator UUGlobalRandom(static_cast<int32_t>(std::time(nullptr)));
