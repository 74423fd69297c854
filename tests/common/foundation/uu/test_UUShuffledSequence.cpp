/*
 * Checks that UUShuffledSequence hands out each value of a half-open range once per round, never
 * the same value twice running across two rounds, and that a stored sequence can be read back. The
 * tests that need repeatable orders seed UUGlobalRandom first. The stored-form tests build their
 * input from 32-bit values and check that a rejected form changes nothing in the sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/uu/UUMemoryStream.h"
#include "foundation/uu/UURandom.h"
#include "foundation/uu/UUShuffledSequence.h"

namespace {
std::vector<uint8_t> Bytes(const UUMemoryStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetCount());
}

// Lays the values out as 4 bytes each in the machine's own byte order, the form in which the
// header is also read back below.
std::vector<uint8_t> Block(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    size_t at = 0;
    for (int32_t v : values) {
        std::memcpy(&bytes[at], &v, 4);
        at += 4;
    }
    return bytes;
}
} // namespace

TEST(ShuffledSequence, EveryRoundIsAPermutationAndTheSeamHolds)
{
    UUGlobalRandom.Seed(20240101);
    // Two values are the tightest case: after a round of 10, 11 the next may not start with 11, so
    // it must be 10, 11 again.
    for (int32_t n : {2, 3, 5, 17}) {
        UUShuffledSequence sequence(10, 10 + n);
        int32_t previous = -1;
        for (int round = 0; round < 60; ++round) {
            std::vector<int32_t> values;
            for (int32_t i = 0; i < n; ++i)
                values.push_back(sequence.Next());
            if (round > 0) {
                ASSERT_NE(values.front(), previous) << "n " << n << " round " << round;
            }
            previous = values.back();
            // Sorted, a full round must read 10, 11, 12 and so on, which shows a missing or
            // repeated value at its place.
            std::sort(values.begin(), values.end());
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(values[static_cast<size_t>(i)], 10 + i);
        }
    }
}

TEST(ShuffledSequence, SingleAndEmptyRanges)
{
    // With a single value the rule against repeats cannot hold, so 0 comes each time.
    UUShuffledSequence one(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(one.Next(), 0);
    // An empty range yields its first value and starts no round; a backwards range does the same,
    // hence 5 below.
    UUShuffledSequence none(0);
    EXPECT_EQ(none.Next(), 0);
    EXPECT_FALSE(none.IsStarted());
    UUShuffledSequence backwards(5, 2);
    EXPECT_EQ(backwards.Next(), 5);
}

TEST(ShuffledSequence, SetRangeStartsOver)
{
    UUShuffledSequence sequence(4);
    sequence.Next();
    // The end is exclusive, so the new range holds 100, 101 and 102.
    sequence.SetRange(100, 103);
    EXPECT_FALSE(sequence.IsStarted());
    std::vector<int32_t> values = {sequence.Next(), sequence.Next(), sequence.Next()};
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{100, 101, 102}));
}

TEST(ShuffledSequence, StoredSequenceReloadsToTheSameNextValue)
{
    UUGlobalRandom.Seed(77);
    UUShuffledSequence sequence(4);
    sequence.Next();
    sequence.Next();
    UUMemoryStream s;
    ASSERT_TRUE(sequence.Write(s));
    // Six header fields of 4 bytes make 24, and the four order entries add 16.
    EXPECT_EQ(s.GetCount(), 40);
    const std::vector<uint8_t> stored = Bytes(s);
    int32_t header[6];
    std::memcpy(header, stored.data(), sizeof header);
    EXPECT_EQ(header[0], 4);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 4);
    // Two values were taken and the position is 1, so it is the index of the latest value and not
    // of the next.
    EXPECT_EQ(header[3], 1);
    EXPECT_EQ(header[5], 1);

    UUShuffledSequence copy(9);
    ASSERT_TRUE(s.Seek(0, UUSeekStart));
    ASSERT_TRUE(copy.Read(s));
    // The rest of the round, and the next rounds, come out the same.
    for (int i = 0; i < 10; ++i) {
        // Both sequences draw from the same global generator, so it is seeded alike before each
        // call. Two values of the round are left; the calls at 2 and 6 start new rounds, which
        // would differ without this.
        UUGlobalRandom.Seed(500 + i);
        const int32_t a = sequence.Next();
        UUGlobalRandom.Seed(500 + i);
        ASSERT_EQ(copy.Next(), a) << i;
    }
}

TEST(ShuffledSequence, BadStoredFormsLeaveTheSequenceUnchanged)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The fields run count, first, end, position, a fifth one, the started flag and then the
    // order. Counts are tested against the data present: three announced entries with two given
    // must fail. The range from INT32_MIN to INT32_MAX has a width that does not fit in 32 signed
    // bits, and 1 << 20 values is the largest range accepted.
    const Case cases[] = {
        {"cut in the count", {1, 0}},
        {"negative count", Block({-1, 0, 3, 0, 0, 1})},
        {"count beyond the data", Block({1000000, 0, 3, 0, 0, 1, 0, 1, 2})},
        {"huge count", Block({0x7FFFFFFF, 0, 3, 0, 0, 1})},
        {"order cut short", Block({3, 0, 3, 0, 0, 1, 0, 1})},
        {"position past the order", Block({3, 0, 3, 3, 0, 1, 0, 1, 2})},
        {"negative position", Block({3, 0, 3, -1, 0, 1, 0, 1, 2})},
        {"end before first", Block({0, 5, 2, 0, 0, 0})},
        {"range too large to refill", Block({0, INT32_MIN, INT32_MAX, 0, 0, 0})},
        {"range just over the limit", Block({0, 0, (1 << 20) + 1, 0, 0, 0})},
        {"started neither 0 nor 1", Block({3, 0, 3, 0, 0, 7, 0, 1, 2})},
        {"started order with a value past the range", Block({3, 0, 3, 0, 0, 1, 0, 1, 3})},
        {"started order with a value before the range", Block({3, 0, 3, 0, 0, 1, -1, 1, 2})},
    };
    for (const Case& c : cases) {
        // Each case gets a new sequence with a known range, so a Read that stored fields before
        // rejecting the form would show in the checks below.
        UUShuffledSequence sequence(2, 4);
        UUMemoryStream s(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_FALSE(sequence.Read(s)) << c.what;
        // The failure must also stand on the stream, even where the bytes themselves were all
        // there, as with the started flag of 7.
        EXPECT_NE(s.GetError(), 0) << c.what;
        EXPECT_EQ(sequence.GetFirst(), 2) << c.what;
        EXPECT_EQ(sequence.GetEnd(), 4) << c.what;
        EXPECT_FALSE(sequence.IsStarted()) << c.what;
        EXPECT_EQ(sequence.GetOrder().GetCount(), 0) << c.what;
    }
    // A sequence that is not started may have any position.
    const std::vector<uint8_t> fresh = Block({0, 0, 3, 0, 0, 0});
    UUMemoryStream s(fresh.data(), static_cast<int32_t>(fresh.size()));
    UUShuffledSequence sequence(1);
    ASSERT_TRUE(sequence.Read(s));
    EXPECT_EQ(sequence.GetEnd(), 3);
    const int32_t v = sequence.Next();
    EXPECT_TRUE(v >= 0 && v < 3);
}

TEST(ShuffledSequence, ReadOfAStoredRoundWithAnotherSizeRefills)
{
    // A stored order shorter than the range is refilled at the next round.
    const std::vector<uint8_t> bytes = Block({2, 0, 4, 1, 1, 1, 0, 1});
    UUMemoryStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
    UUShuffledSequence sequence(1);
    ASSERT_TRUE(sequence.Read(s));
    std::vector<int32_t> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(sequence.Next());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 3}));
}
