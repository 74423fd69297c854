/*
 * Checks how a file's time stamps are accepted: the kind and file number form a key, the key is
 * looked up in the current table, and a listed key needs one of the file's two stamps to match. A
 * key that is not listed passes. The table is global, so the fixture puts the built-in one back
 * after each test.
 */
#include <gtest/gtest.h>

#include "mmfw/resource/MMTimeStamp.h"

namespace {

class TimeStampTest : public ::testing::Test {
protected:
    void TearDown() override { MMSetTimeStampTable(nullptr); }
};

TEST_F(TimeStampTest, KeysNameTheKindAndTheFileNumberInHex)
{
    char key[32];
    // The key takes 21 characters and a zero, so 32 bytes are enough.
    MMFormatTimeStampKey(key, sizeof key, "MMP", 4);
    EXPECT_STREQ(key, "MM_TIMESTAMP_MMP_0004");
    MMFormatTimeStampKey(key, sizeof key, "MMS", 0xBEEF);
    EXPECT_STREQ(key, "MM_TIMESTAMP_MMS_BEEF");
    MMFormatTimeStampKey(key, sizeof key, "MMA", 0x1A);
    EXPECT_STREQ(key, "MM_TIMESTAMP_MMA_001A");
}

TEST_F(TimeStampTest, TheBuildTableIsEmptySoEveryStampPasses)
{
    ASSERT_EQ(MMGetTimeStampTable()->key, nullptr);
    EXPECT_TRUE(MMIsTimeStampAccepted("MMS", 0, 0, 0));
    EXPECT_TRUE(MMIsTimeStampAccepted("MMP", 4, 0xDEADBEEF, 1));
}

TEST_F(TimeStampTest, ListedKeysNeedEitherStamp)
{
    static const MMTimeStampEntry table[] = {
        {"MM_TIMESTAMP_MMP_0000", 0x11111111},
        {"MM_TIMESTAMP_MMA_0004", 0x22222222},
        {"MM_TIMESTAMP_MMA_0004", 0x33333333}, // only the first match counts
        {"MM_TIMESTAMP_MMS_000A", 0x44444444},
        {nullptr, 0},
    };
    // The null key ends the table. File number 10 is looked up as 000A, and stamps one above and
    // one below the listed value must fail.
    MMSetTimeStampTable(table);
    struct Case {
        const char* kind;
        uint16_t file;
        uint32_t a, b;
        bool accepted;
    };
    const Case cases[] = {
        {"MMP", 0, 0x11111111, 0, true},
        {"MMP", 0, 0, 0x11111111, true},
        {"MMP", 0, 0x11111112, 0x11111110, false},
        {"MMA", 4, 0x22222222, 0, true},
        {"MMA", 4, 0x33333333, 0x33333333, false},
        {"MMS", 10, 0x44444444, 5, true},
        {"MMS", 10, 5, 5, false},
        {"mms", 10, 5, 5, true}, // keys compare case-sensitively
        {"MMP", 1, 5, 5, true},  // not listed
        {"MMF", 0, 5, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MMIsTimeStampAccepted(c.kind, c.file, c.a, c.b), c.accepted) << c.kind << " " << c.file;
}

} // namespace
