/*
 * Checks the table that turns a key and its shift and control states into a numeric code. The
 * first pass looks up chosen combinations through MMFindKeyRow and expects the given code or no
 * row. The second walks kMMKeyTable directly, so it also checks the codes and drop flags of rows
 * that the first does not name. The last covers the function keys by arithmetic on their key
 * values.
 */
#include <gtest/gtest.h>

#include <set>

#include "mmfw/input/MMKeyTable.h"
#include "platform/OSKeyboard.h"

namespace {

TEST(KeyTable, EveryRowOfTheTable)
{
    struct Case {
        uint32_t key;
        bool shift;
        bool ctrl;
        int32_t code; // 0: no row
    };
    // One key may own several rows, told apart by the exact pair of modifiers: Home gives 14
    // plain, 16 with control, 26 with shift and 28 with both. OS_VK_F1 + 5 is F6, hence 38 + 5 =
    // 43.
    const Case cases[] = {
        {OS_VK_DELETE, false, false, 1},  {OS_VK_BACK, false, false, 2},   {OS_VK_TAB, false, false, 3},
        {OS_VK_TAB, true, false, 4},      {OS_VK_ESCAPE, false, false, 5}, {OS_VK_RETURN, false, false, 6},
        {OS_VK_RETURN, false, true, 7},   {OS_VK_HELP, false, false, 8},   {OS_VK_INSERT, false, false, 9},
        {OS_VK_LEFT, false, false, 10},   {OS_VK_RIGHT, false, false, 11}, {OS_VK_UP, false, false, 12},
        {OS_VK_DOWN, false, false, 13},   {OS_VK_HOME, false, false, 14},  {OS_VK_END, false, false, 15},
        {OS_VK_HOME, false, true, 16},    {OS_VK_END, false, true, 17},    {OS_VK_LEFT, false, true, 18},
        {OS_VK_RIGHT, false, true, 19},   {OS_VK_PRIOR, false, false, 20}, {OS_VK_NEXT, false, false, 21},
        {OS_VK_LEFT, true, false, 22},    {OS_VK_RIGHT, true, false, 23},  {OS_VK_UP, true, false, 24},
        {OS_VK_DOWN, true, false, 25},    {OS_VK_HOME, true, false, 26},   {OS_VK_END, true, false, 27},
        {OS_VK_HOME, true, true, 28},     {OS_VK_END, true, true, 29},     {OS_VK_LEFT, true, true, 30},
        {OS_VK_RIGHT, true, true, 31},    {OS_VK_PRIOR, true, false, 32},  {OS_VK_NEXT, true, false, 33},
        {OS_VK_F1, false, false, 38},     {OS_VK_F1 + 5, false, false, 43}, {OS_VK_F12, false, false, 49},
        // Exact matches only.
        {OS_VK_F1, true, true, 0},        {OS_VK_F1, true, false, 0},      {OS_VK_DELETE, true, false, 0},
        {OS_VK_UP, false, true, 0},       {OS_VK_TAB, false, true, 0},     {OS_VK_BACK, true, false, 0},
        {'A', false, false, 0},           {'7', false, false, 0},          {OS_VK_SPACE, false, false, 0},
    };
    for (const Case& c : cases) {
        const MMKeyTableRow* row = MMFindKeyRow(c.key, c.shift, c.ctrl);
        if (c.code == 0) {
            EXPECT_EQ(row, nullptr) << "key " << c.key << " shift " << c.shift << " ctrl " << c.ctrl;
        } else {
            // Must be fatal, because the next line dereferences row.
            ASSERT_NE(row, nullptr) << "key " << c.key;
            EXPECT_EQ(row->code, c.code) << "key " << c.key;
        }
    }
    // Codes 34 to 37 are never produced; each code appears once.
    std::set<int32_t> codes;
    for (const MMKeyTableRow& row : kMMKeyTable) {
        EXPECT_TRUE(row.code < 34 || row.code > 37);
        // The second member is false when the code is already in the set, so a duplicate fails at
        // its second row.
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        // Only Backspace, Tab, Escape and Return without modifiers drop the
        // character they make.
        const bool drops = row.code == 2 || row.code == 3 || row.code == 5 || row.code == 6;
        EXPECT_EQ((row.modifiers & kMMKeyDropChar) != 0, drops) << "code " << row.code;
        // Equality, not a bit test: a row that drops its character may carry no other modifier
        // bit.
        if (drops) {
            EXPECT_EQ(row.modifiers, kMMKeyDropChar) << "code " << row.code;
        }
    }
    // Every function key, without modifiers only.
    for (uint32_t f = 0; f < 12; ++f) {
        // Relies on consecutive key values: f = 11 gives F12 and code 49.
        const MMKeyTableRow* row = MMFindKeyRow(OS_VK_F1 + f, false, false);
        ASSERT_NE(row, nullptr) << "F" << f + 1;
        EXPECT_EQ(row->code, static_cast<int32_t>(38 + f));
        EXPECT_EQ(MMFindKeyRow(OS_VK_F1 + f, false, true), nullptr);
    }
}

} // namespace
