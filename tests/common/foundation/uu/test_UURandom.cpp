/*
 * Checks UURandomGenerator against a second implementation, a multiplicative generator whose
 * output is shuffled through a 32-entry table. Fixed values pin the single step and the start of
 * two sequences, and the comparison then covers edge seeds. The last tests cover seeding and the
 * inclusive bounds of Range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uu/UURandom.h"

namespace {
// The generator written out with 64-bit products, apart from the code.
std::vector<int32_t> Expected(int64_t s, int count)
{
    const int64_t m = 2147483647;
    if (s == 0 || s == m)
        s = 1;
    else if (s < 0) {
        // A negative seed moves up by the modulus once: -5 becomes 2147483642. INT32_MIN becomes
        // -1 and is still negative, which the sign step in draw corrects.
        s += m;
        if (s == 0)
            s = 1;
    }
    int64_t state = s;
    auto draw = [&] {
        state = (state * 16807) % m;
        if (state < 0)
            state += m;
        return state;
    };
    for (int i = 0; i < 8; ++i)
        draw();
    int64_t table[32];
    // This value is replaced below, but the draw must stay because it moves the state on.
    int64_t last = draw();
    for (int i = 31; i >= 0; --i)
        table[i] = draw();
    // The table is filled downwards, so entry 0 holds the latest draw.
    last = table[0];
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) {
        // The state is at most 2147483646, and dividing by 2 to the 26th gives an index from 0 to
        // 31. Each output thus picks the slot of the next one.
        const int64_t j = last / 0x4000000;
        last = table[j];
        table[j] = draw();
        out.push_back(static_cast<int32_t>(last));
    }
    return out;
}

std::vector<int32_t> Actual(int32_t seed, int count)
{
    UURandomGenerator g(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(g.Next());
    return out;
}
} // namespace

TEST(Random, MinimalStandardCheckValue)
{
    // The published check of the minimal standard generator: from 1, the
    // 10000th state is 1043618065.
    int32_t state = 1;
    for (int i = 0; i < 10000; ++i)
        state = UURandomGenerator::Draw(state);
    EXPECT_EQ(state, 1043618065);
    // 0x7FFFFFFE is -1 for the modulus, so the product is -16807, which wraps to the modulus less
    // 16807.
    EXPECT_EQ(UURandomGenerator::Draw(0x7FFFFFFE), 0x7FFFFFFF - 16807);
}

TEST(Random, SequencesMatchTheDefinition)
{
    EXPECT_EQ(Actual(1, 6), (std::vector<int32_t>{101929267, 784558821, 1505795335, 823378840, 893351816, 1404280278}));
    EXPECT_EQ(Actual(42, 3), (std::vector<int32_t>{1013554273, 281338952, 1225826296}));
    for (int32_t seed : {1, 2, 42, 123456789, 2000000000, 0x7FFFFFFE, -5, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(Actual(seed, 500), Expected(seed, 500)) << seed;
}

TEST(Random, SeedRules)
{
    EXPECT_EQ(Actual(0, 50), Actual(1, 50));
    EXPECT_EQ(Actual(-1, 50), Actual(0x7FFFFFFE, 50));
    // 0x7FFFFFFF is 0 for the modulus and would give 0 for ever.
    const std::vector<int32_t> top = Actual(0x7FFFFFFF, 50);
    EXPECT_EQ(top, Actual(1, 50));
    EXPECT_EQ(UURandomGenerator(0x7FFFFFFF).GetSeed(), 1);
    EXPECT_EQ(UURandomGenerator(-0x7FFFFFFF).GetSeed(), 1);
    EXPECT_EQ(UURandomGenerator(-10).GetSeed(), 0x7FFFFFFF - 10);
    // Seeding again starts the sequence over.
    UURandomGenerator g(99);
    const int32_t a = g.Next();
    g.Next();
    g.Seed(99);
    EXPECT_EQ(g.Next(), a);
}

TEST(Random, RangeStaysInside)
{
    UURandomGenerator g(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(g.Range(5, 5), 5);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = g.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        ++seen[static_cast<size_t>(v + 3)];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
    UURandomGenerator h(7);
    UURandomGenerator k(7);
    // A span of 0x7FFFFFFF takes the value as it is.
    EXPECT_EQ(h.Range(0, 0x7FFFFFFF), k.Next());
    const std::vector<int32_t> values = Actual(7, 1);
    UURandomGenerator r(7);
    // Both bounds count, so 4000 to 10000 spans 6001 values.
    EXPECT_EQ(r.Range(4000, 10000), 4000 + values[0] % 6001);
}
