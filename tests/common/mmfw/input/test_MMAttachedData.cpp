/*
 * Samples a byte array by time: each byte lasts 40 time units, the index is the time divided by
 * 40, and a time outside the array reads 0. The object holds its own copy of the bytes, so copies
 * never share a buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "mmfw/input/MMAttachedData.h"

namespace {

TEST(AttachedData, ByteAtTime)
{
    const uint8_t bytes[] = {7, 0xFF, 3};
    MMAttachedData data;
    ASSERT_TRUE(data.Assign(bytes, 3));
    EXPECT_EQ(data.GetByteAtTime(0), 7);
    EXPECT_EQ(data.GetByteAtTime(-39), 7); // truncates towards zero
    EXPECT_EQ(data.GetByteAtTime(-40), 0);
    EXPECT_EQ(data.GetByteAtTime(39), 7);
    EXPECT_EQ(data.GetByteAtTime(40), -1); // 0xFF is signed
    EXPECT_EQ(data.GetByteAtTime(119), 3);
    // 120 / 40 is index 3, one past the last of three bytes.
    EXPECT_EQ(data.GetByteAtTime(40 * 3), 0);
    EXPECT_EQ(data.GetByteAtTime(INT32_MIN), 0);
    EXPECT_EQ(data.GetByteAtTime(INT32_MAX), 0);
    EXPECT_EQ(data.GetUnit(), 1);
}

TEST(AttachedData, CopiesOwnTheirBytesAndBadSizesLeaveNone)
{
    const uint8_t bytes[] = {1, 2};
    MMAttachedData data;
    ASSERT_TRUE(data.Assign(bytes, 2));
    MMAttachedData copy(data);
    ASSERT_NE(copy.GetBytes(), data.GetBytes());
    EXPECT_EQ(copy.GetByteAtTime(40), 2);
    MMAttachedData assigned;
    assigned = copy;
    MMAttachedData& alias = assigned;
    assigned = alias; // self-assignment keeps the bytes
    EXPECT_EQ(assigned.GetByteAtTime(0), 1);

    // A refused size also drops the two bytes held before.
    EXPECT_FALSE(data.Assign(bytes, -1));
    EXPECT_EQ(data.GetSize(), 0);
    EXPECT_EQ(data.GetByteAtTime(0), 0);
    // Null bytes are refused with a size of 4 but accepted with 0, which means empty.
    EXPECT_FALSE(data.Assign(nullptr, 4));
    EXPECT_TRUE(data.Assign(nullptr, 0));
    MMAttachedData empty(data);
    EXPECT_EQ(empty.GetBytes(), nullptr);
}

} // namespace
