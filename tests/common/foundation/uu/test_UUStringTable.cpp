#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/uu/UUStringTable.h"

namespace {
class TableScope {
public:
    explicit TableScope(const UUStringTable* table) { UUSetStringTable(table); }
    ~TableScope() { UUSetStringTable(nullptr); }
};

std::string Load(int64_t id)
{
    char buffer[kUUStringBufferSize];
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
    ASSERT_NE(UUFindString(475), nullptr);
    EXPECT_EQ(Load(475 + 65536), UUFindString(475));
    EXPECT_EQ(UUFindString(475 - 65536), UUFindString(475));
    char buffer[kUUStringBufferSize];
    ASSERT_TRUE(UULoadGroupString(375, 1, buffer));
    EXPECT_STREQ(buffer, UUFindString(47321));
}

namespace {

// Which ids and groups each program's table holds: a group's files run from
// index 0 without a gap, and an id without a text leaves the caller's default.
struct TableCase {
    int32_t group; // 0: the id alone
    int32_t id;    // the id, or the index in the group
    bool present;
};

void ExpectIds(const UUStringTable* table, std::initializer_list<TableCase> cases)
{
    TableScope scope(table);
    for (const TableCase& c : cases) {
        const int64_t id = c.group != 0 ? UUGroupStringID(c.group, c.id) : c.id;
        EXPECT_EQ(UUFindString(id) != nullptr, c.present) << "group " << c.group << " id " << c.id;
    }
}

} // namespace

TEST(StringTable, AdventureTable)
{
    ExpectIds(&UUAdventureStringTable, {
        {0, 425, true}, {0, 426, true}, {0, 428, true}, {0, 475, true}, {375, 0, true}, {375, 1, true},
        {475, 0, true}, {475, 1, false}, // one script file
        {476, 2, true}, {476, 3, false}, // three picture files
        {477, 2, true}, {477, 3, false}, // three sound files
        {481, 0, true}, {481, 1, false}, // one film file
        {484, 0, false}, {0, 500, false}, {0, 501, false},
    });
}

TEST(StringTable, ExploreTable)
{
    ExpectIds(&UUExploreStringTable, {
        {475, 0, true}, {475, 1, false}, // one script file
        {476, 3, true}, {476, 4, false}, // four picture files
        {477, 3, true}, {477, 4, false}, // four sound files
        {481, 0, false},                 // no films
    });
    // The texts both programs show are the same; their script files differ.
    const auto textIn = [](const UUStringTable* table, int32_t id) {
        TableScope scope(table);
        return Load(id);
    };
    for (int32_t id : {425, 426, 428, 475, 47320, 47321})
        EXPECT_EQ(textIn(&UUExploreStringTable, id), textIn(&UUAdventureStringTable, id)) << id;
    EXPECT_NE(textIn(&UUExploreStringTable, 16248), textIn(&UUAdventureStringTable, 16248));
}

TEST(StringTable, DefaultsAndBounds)
{
    char buffer[kUUStringBufferSize];
    EXPECT_FALSE(UULoadStringOrDefault(25248, buffer, "Tamsel Brovaldi"));
    EXPECT_STREQ(buffer, "Tamsel Brovaldi");
    EXPECT_TRUE(UULoadGroupStringOrDefault(375, 0, buffer, "Reinsert the CD."));
    EXPECT_STREQ(buffer, UUFindString(47320));
    std::strcpy(buffer, "junk");
    EXPECT_FALSE(UULoadString(12345, buffer));
    EXPECT_STREQ(buffer, "");

    // A buffer of n bytes holds the first n - 1 bytes of the text.
    const std::string label = UUFindString(475);
    ASSERT_GT(label.size(), 3u);
    std::vector<char> exact(label.size() + 1);
    ASSERT_TRUE(UULoadString(475, exact.data(), static_cast<int32_t>(exact.size())));
    EXPECT_EQ(std::string(exact.data()), label);
    char smaller[4];
    ASSERT_TRUE(UULoadString(475, smaller, sizeof smaller));
    EXPECT_EQ(std::string(smaller), label.substr(0, 3));

    UUString text("stale");
    EXPECT_FALSE(UULoadLongString(501, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(UULoadLongString(426, text));
    EXPECT_EQ(text, UUFindString(426));
}

TEST(StringTable, LongTextsAreCutAtTheLongBuffer)
{
    std::string longText(20000, 'x');
    const UUStringTableEntry entries[] = {{7, longText.c_str()}, {8, ""}};
    const UUStringTable table = {entries, 2};
    TableScope scope(&table);
    UUString text;
    ASSERT_TRUE(UULoadLongString(7, text));
    EXPECT_EQ(text.Length(), kUULongStringBufferSize - 1);
    char buffer[kUUStringBufferSize];
    ASSERT_TRUE(UULoadString(7, buffer));
    EXPECT_EQ(std::strlen(buffer), 255u);
    // An empty text counts as missing, as the system's loader had it.
    EXPECT_FALSE(UULoadString(8, buffer));
}
