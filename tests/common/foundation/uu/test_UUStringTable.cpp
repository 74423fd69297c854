#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/uu/UUStringTable.h"

namespace {
class TableScope {
public:
    explicit TableScope(const UUStringTable* table) { UUSetStringTable(table); }
    ~TableScope() { UUSetStringTable(nullptr); }
};

std::string Load(int64_t id)
{
    char buffer[UUStringBufferSize];
    return UULoadString(id, buffer) ? std::string(buffer) : std::string("<missing>");
}
} // namespace

TEST(StringTable, IdsAreCutTo16Bits)
{
    EXPECT_EQ(UUGroupStringID(375, 0), 47320);
    EXPECT_EQ(UUGroupStringID(375, 1), 47321);
    EXPECT_EQ(UUGroupStringID(475, 0), 16248);
    EXPECT_EQ(UUGroupStringID(476, 0), 17248);
    EXPECT_EQ(UUGroupStringID(477, 0), 18248);
    EXPECT_EQ(UUGroupStringID(481, 0), 22248);
    EXPECT_EQ(UUGroupStringID(484, 0), 25248);
    EXPECT_EQ(Load(475 + 65536), "Tamsel");
    char buffer[UUStringBufferSize];
    ASSERT_TRUE(UULoadGroupString(375, 1, buffer));
    EXPECT_STREQ(buffer, "Pas de CD");
}

TEST(StringTable, AdventureTable)
{
    TableScope scope(&UUAdventureStringTable);
    struct Case {
        int64_t id;
        const char* text;
    } const cases[] = {
        {425, "Tamsel Brovaldi - Erreur"},
        {426, "<fichier inconnu>"},
        {428, "Erreur syst\xE8me inconnue."},
        {475, "Tamsel"},
        {16248, "Tamsel.mms"},
        {17248, "Tbpic.mmp"},
        {17249, "Tbcmpic.mmp"},
        {17250, "Tbhdpic.mmp"},
        {17251, "<missing>"},
        {18248, "Tbsnd.mma"},
        {18249, "Tbcmsnd.mma"},
        {18250, "Tbhdsnd.mma"},
        {18251, "<missing>"},
        {22248, "TBfilm.mmf"},
        {22249, "<missing>"},
        {16249, "<missing>"},
        {47320, "Veuillez r\xE9ins\xE9rer le CD de Tamsel Brovaldi"},
        {47321, "Pas de CD"},
        // No shipped text: the code's defaults stand.
        {25248, "<missing>"},
        {500, "<missing>"},
        {501, "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.id), c.text) << c.id;
}

TEST(StringTable, ExploreTable)
{
    TableScope scope(&UUExploreStringTable);
    EXPECT_EQ(Load(16248), "Explore.mms");
    EXPECT_EQ(Load(17250), "Tbexpic.mmp");
    EXPECT_EQ(Load(17251), "Tbhdpic.mmp");
    EXPECT_EQ(Load(17252), "<missing>");
    EXPECT_EQ(Load(18250), "Tbexsnd.mma");
    EXPECT_EQ(Load(18251), "Tbhdsnd.mma");
    EXPECT_EQ(Load(22248), "<missing>");
    EXPECT_EQ(Load(475), "Tamsel");
    EXPECT_EQ(Load(47320), "Veuillez r\xE9ins\xE9rer le CD de Tamsel Brovaldi");
}

TEST(StringTable, DefaultsAndBounds)
{
    char buffer[UUStringBufferSize];
    EXPECT_FALSE(UULoadStringOrDefault(25248, buffer, "Tamsel Brovaldi"));
    EXPECT_STREQ(buffer, "Tamsel Brovaldi");
    EXPECT_TRUE(UULoadGroupStringOrDefault(375, 0, buffer, "Reinsert the CD."));
    EXPECT_STREQ(buffer, "Veuillez r\xE9ins\xE9rer le CD de Tamsel Brovaldi");
    std::strcpy(buffer, "junk");
    EXPECT_FALSE(UULoadString(12345, buffer));
    EXPECT_STREQ(buffer, "");

    char small[7];
    ASSERT_TRUE(UULoadString(475, small, sizeof small));
    EXPECT_STREQ(small, "Tamsel");
    char smaller[4];
    ASSERT_TRUE(UULoadString(475, smaller, sizeof smaller));
    EXPECT_STREQ(smaller, "Tam");

    UUString text("stale");
    EXPECT_FALSE(UULoadLongString(501, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(UULoadLongString(426, text));
    EXPECT_EQ(text, "<fichier inconnu>");
}

TEST(StringTable, LongTextsAreCutAtTheLongBuffer)
{
    std::string longText(20000, 'x');
    const UUStringTableEntry entries[] = {{7, longText.c_str()}, {8, ""}};
    const UUStringTable table = {entries, 2};
    TableScope scope(&table);
    UUString text;
    ASSERT_TRUE(UULoadLongString(7, text));
    EXPECT_EQ(text.Length(), UULongStringBufferSize - 1);
    char buffer[UUStringBufferSize];
    ASSERT_TRUE(UULoadString(7, buffer));
    EXPECT_EQ(std::strlen(buffer), 255u);
    // An empty text counts as missing, as the system's loader had it.
    EXPECT_FALSE(UULoadString(8, buffer));
}
