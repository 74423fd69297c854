#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/OSFolder.h"

TEST(OSFolder, DosDateTime)
{
    // 2001-02-03 04:05:06 local time.
    struct tm when = {};
    when.tm_year = 101;
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 6;
    when.tm_isdst = -1;
    const int64_t seconds = static_cast<int64_t>(::mktime(&when));
    const uint32_t packed = OSToDosDateTime(seconds);
    EXPECT_EQ(packed >> 16, (21u << 9) | (2u << 5) | 3u);
    EXPECT_EQ(packed & 0xFFFF, (4u << 11) | (5u << 5) | 3u);
    EXPECT_EQ(OSToDosDateTime(0) >> 16, (1u << 5) | 1u);
}
