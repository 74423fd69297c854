#include <gtest/gtest.h>

#include "decoder/BitReader.h"

namespace {

TEST(BitReader, ReadsFieldsMostSignificantBitFirst)
{
    const uint8_t bytes[] = {0xA5, 0x3C, 0xF0, 0x0F, 0x81};
    TXCBitReader reader;
    reader.Start(bytes, sizeof bytes);
    EXPECT_EQ(reader.Read(1), 1u);
    EXPECT_EQ(reader.Read(3), 2u);       // 010
    EXPECT_EQ(reader.Read(4), 5u);       // 0101
    EXPECT_EQ(reader.Read(12), 0x3CFu);  // across the two-byte refill
    EXPECT_EQ(reader.Peek(8), 0x00u);
    EXPECT_EQ(reader.Read(16), 0x00F8u);
    EXPECT_EQ(reader.Read(4), 1u);
    EXPECT_EQ(reader.Read(0), 0u);
}

TEST(BitReader, TopsUpWithWholeBytesAndByteByByteNearTheEnd)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i + 1);
    TXCBitReader reader;
    reader.Start(bytes, sizeof bytes);
    reader.Read(1);  // seven whole bytes from one load
    EXPECT_EQ(reader.bytesConsumed, 7u);
    EXPECT_EQ(reader.bits, 55);
    reader.Read(16);  // topped up with the one whole byte that fits
    EXPECT_EQ(reader.bytesConsumed, 8u);
    EXPECT_EQ(reader.bits, 47);
    reader.Read(15);
    EXPECT_EQ(reader.bytesConsumed, 10u);
    reader.Read(16);  // fewer than eight bytes left, 48 bits buffered: no top-up
    reader.Read(1);
    EXPECT_EQ(reader.bytesConsumed, 10u);
    EXPECT_EQ(reader.bits, 31);
    reader.Read(1);  // 31 left: byte by byte up to 63
    EXPECT_EQ(reader.bytesConsumed, 14u);
    EXPECT_EQ(reader.bits, 62);
    reader.Read(16);
    reader.Read(16);
    reader.Read(1);  // the last two bytes, then two zero bytes
    EXPECT_EQ(reader.bytesConsumed, 16u);
    EXPECT_EQ(reader.bytesPastEnd, 2u);
    EXPECT_EQ(reader.bits, 61);
}

// Fields of every width at every bit position read what a plain bit-by-bit
// walk of the block reads, with zeros past its end, and the byte counts
// always account for the bits used.
TEST(BitReader, EveryFieldMatchesABitByBitWalk)
{
    uint8_t bytes[40];
    for (int i = 0; i < 40; ++i)
        bytes[i] = uint8_t(i * 73 + 29);
    auto bitAt = [&](size_t position, size_t length) {
        return position < length * 8 ? (bytes[position / 8] >> (7 - position % 8)) & 1u : 0u;
    };
    for (size_t length : {size_t(0), size_t(3), size_t(9), size_t(40)}) {
        for (int32_t width = 0; width <= 16; ++width) {
            TXCBitReader reader;
            reader.Start(length == 0 ? nullptr : bytes, uint32_t(length));
            size_t position = 0;
            for (int step = 0; step < 30; ++step) {
                const int32_t n = (width + step) % 17;
                uint32_t expected = 0;
                for (int32_t b = 0; b < n; ++b)
                    expected = (expected << 1) | bitAt(position + size_t(b), length);
                ASSERT_EQ(reader.Read(n), expected) << "length " << length << " width " << n << " at " << position;
                position += size_t(n);
                ASSERT_EQ((reader.bytesConsumed + reader.bytesPastEnd) * 8 - uint32_t(reader.bits), position);
                ASSERT_LE(reader.bytesConsumed, length);
            }
        }
    }
}

TEST(BitReader, ReadsZerosPastTheEndWithoutTouchingMemory)
{
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF};
    TXCBitReader reader;
    reader.Start(bytes, 1);  // only the first byte belongs to the block
    EXPECT_EQ(reader.Read(8), 0xFFu);
    EXPECT_EQ(reader.Read(16), 0u);
    EXPECT_EQ(reader.Read(16), 0u);
    EXPECT_EQ(reader.bytesConsumed, 1u);
    EXPECT_GT(reader.bytesPastEnd, 0u);
    TXCBitReader empty;
    empty.Start(nullptr, 0);
    EXPECT_EQ(empty.Read(16), 0u);
}

TEST(BitReader, KeepsOnlyWholeBytesBetweenFrames)
{
    const uint8_t bytes[] = {0xFF, 0x5A, 0xC3, 0x00};
    TXCBitReader reader;
    reader.Start(bytes, sizeof bytes);
    reader.Read(3);
    reader.KeepWholeBytes();  // the rest of the first byte is dropped
    EXPECT_EQ(reader.Read(8), 0x5Au);
    reader.KeepWholeBytes();  // already on a byte boundary: nothing dropped
    EXPECT_EQ(reader.Read(8), 0xC3u);
}

}  // namespace
