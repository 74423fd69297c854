#include <gtest/gtest.h>

#include <vector>

#include "foundation/uu/UUMemoryStream.h"

namespace {

// A memory stream hands out its bytes where they lie, only when all the
// bytes asked for are there, and without reading or moving.
TEST(UUMemoryStream, BytesInMemoryAreHandedOutInPlace)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    UUMemoryStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(s.Seek(3, UUSeekStart));
    const uint8_t* at = s.GetBytesInMemory(2, 6);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at, s.GetData() + 2);
    EXPECT_EQ(at[5], 8);
    EXPECT_NE(s.GetBytesInMemory(8, 0), nullptr);
    struct Case {
        int64_t offset;
        int32_t n;
    };
    for (const Case c : {Case{2, 7}, Case{9, 0}, Case{-1, 2}, Case{0, -1}, Case{INT64_MAX, 1}})
        EXPECT_EQ(s.GetBytesInMemory(c.offset, c.n), nullptr) << c.offset << " " << c.n;
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.GetError(), 0);
    uint8_t next = 0;
    ASSERT_TRUE(s.Read(&next, 1));
    EXPECT_EQ(next, 4);
}

}  // namespace
