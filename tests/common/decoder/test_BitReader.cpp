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

TEST(BitReader, RefillsTwoBytesWhenSixteenOrFewerBitsAreLeft)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    TXCBitReader reader;
    reader.Start(bytes, sizeof bytes);
    reader.Read(1);
    EXPECT_EQ(reader.bytesConsumed, 2u);
    EXPECT_EQ(reader.bits, 15);
    reader.Read(1);  // 15 left: two more bytes
    EXPECT_EQ(reader.bytesConsumed, 4u);
    EXPECT_EQ(reader.bits, 30);
    reader.Read(13);  // 30 left: no refill
    EXPECT_EQ(reader.bytesConsumed, 4u);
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
