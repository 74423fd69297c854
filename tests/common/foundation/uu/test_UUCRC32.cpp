/*
 * Checks UUCRC32 against two bitwise calculations written here: the usual
 * most-significant-bit-first table and a fold that builds each table entry by XOR of shifted
 * polynomials. The two tables agree for indexes below 64 and part company at 64, so expected
 * values come from the second. Pattern supplies repeatable bytes, which reach the checksum either
 * directly from memory or through a UUMemoryStream. Updates start from a given value, 0 in the
 * plain cases, and nothing is inverted at the end, so a result can seed the next run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/uu/UUCRC32.h"
#include "foundation/uu/UUMemoryStream.h"

namespace {
// The common most-significant-bit-first CRC-32 table, reduced at each shift.
uint32_t StandardEntry(uint32_t i)
{
    // The index sits in the top byte, and eight shifts push it out while the polynomial is folded
    // in for each set bit that leaves.
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k)
        c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
    return c;
}

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // The fixed seed makes the bytes the same in every run, so a failing length can be reproduced.
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// The checksum folded bit by bit from the definition of the table.
uint32_t Reference(const uint8_t* bytes, size_t n, uint32_t value)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        const uint32_t index = (value >> 24) ^ b;
        // Bits shifted past 32 are lost here, not reduced. Index 64 has only bit 6 set: 0x04C11DB7
        // << 6 is 0x130476DC0, which is kept as 0x30476DC0.
        uint32_t entry = 0;
        for (int j = 0; j < 8; ++j)
            if ((index >> j) & 1)
                entry ^= 0x04C11DB7u << j;
        value = (value << 8) ^ entry;
    }
    return value;
}

uint32_t Reference(const std::vector<uint8_t>& bytes)
{
    return Reference(bytes.data(), bytes.size(), 0);
}

uint32_t ThroughReader(const UUCRC32& crc, const std::vector<uint8_t>& bytes)
{
    UUMemoryStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
    const uint32_t value = crc.Update(s, static_cast<int64_t>(bytes.size()), 0);
    EXPECT_EQ(s.GetError(), 0);
    return value;
}
} // namespace

TEST(CRC32, KnownValuesAndTable)
{
    UUCRC32 crc;
    EXPECT_EQ(crc.Update("abc", 3, 0), 0x56A6F1B6u);
    EXPECT_EQ(crc.Update("", 0, 0), 0u);
    EXPECT_EQ(crc.GetEntry(64), 0x30476DC0u);
    EXPECT_EQ(crc.GetEntry(128), 0x608EDB80u);
    EXPECT_EQ(crc.GetEntry(255), 0xBCB4666Du);
    // The polynomial's top bit is bit 26, so shifts up to 5 still fit in 32 bits. Index 63 uses no
    // larger shift, which is why agreement with the standard table ends there.
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(crc.GetEntry(static_cast<int32_t>(i)), StandardEntry(i)) << i;
    EXPECT_NE(crc.GetEntry(64), StandardEntry(64));

    const std::vector<uint8_t> abc = {'a', 'b', 'c'};
    EXPECT_EQ(ThroughReader(crc, abc), 0x56A6F1B6u);
}

TEST(CRC32, HeapBufferAndStackFallbackAgree)
{
    UUCRC32 crc;
    // The lengths lie on both sides of 512, match 10240 exactly and exceed it with an uneven rest,
    // so that several refills and a partial last one are covered.
    for (size_t n : {size_t{511}, size_t{512}, size_t{513}, size_t{10240}, size_t{30001}}) {
        const std::vector<uint8_t> bytes = Pattern(n);
        const uint32_t expected = Reference(bytes);
        UUCRC32::SetHeapBuffersRefusedForTesting(false);
        EXPECT_EQ(ThroughReader(crc, bytes), expected) << n;
        if (n > 512) {
            EXPECT_EQ(UUCRC32::GetLastBufferSizeForTesting(), 10240);
        }
        UUCRC32::SetHeapBuffersRefusedForTesting(true);
        EXPECT_EQ(ThroughReader(crc, bytes), expected) << n;
        if (n > 512) {
            EXPECT_EQ(UUCRC32::GetLastBufferSizeForTesting(), 512);
        }
    }
    // The setting is static and would otherwise carry over into later tests.
    UUCRC32::SetHeapBuffersRefusedForTesting(false);
}

TEST(CRC32, ReadErrorIsLeftToTheCaller)
{
    UUCRC32 crc;
    const std::vector<uint8_t> bytes = Pattern(100);
    UUMemoryStream s(bytes.data(), 100);
    // Only 100 of the 2000 bytes exist. The checksum call itself reports nothing, so the caller
    // has to ask the stream.
    crc.Update(s, 2000, 0);
    EXPECT_EQ(s.GetError(), UUStreamErrorShortRead);
}

// Memory is folded eight bytes at a time: every length around that step,
// from every alignment and from values with every byte set, gives the
// byte-by-byte result.
TEST(CRC32, EveryLengthAndAlignmentFoldsLikeTheDefinition)
{
    UUCRC32 crc;
    const std::vector<uint8_t> bytes = Pattern(200);
    for (uint32_t start : {0u, 1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu})
        for (size_t offset = 0; offset < 8; ++offset)
            for (size_t n = 0; n <= 70; ++n)
                ASSERT_EQ(crc.Update(bytes.data() + offset, static_cast<int64_t>(n), start),
                          Reference(bytes.data() + offset, n, start))
                    << "start " << start << " offset " << offset << " length " << n;
}

TEST(CRC32, RunsContinueFromAValue)
{
    UUCRC32 crc;
    const std::vector<uint8_t> bytes = Pattern(1000);
    const uint32_t half = crc.Update(bytes.data(), 400, 0);
    EXPECT_EQ(crc.Update(bytes.data() + 400, 600, half), Reference(bytes));
}
