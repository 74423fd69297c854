// Script tables: every field kind, references, row search, reads outside
// the table, strings and copies.
#include <gtest/gtest.h>

#include <cstdint>

#include "ScriptTestSupport.h"
#include "mmfw/script/MMScript.h"

namespace {

TEST_F(ScriptTest, ReadsEveryFieldKindInEitherByteOrder)
{
    // Both passes must give the same values, so the byte order shows only in IsBigEndian.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        MMScriptLoader* loader = OpenBytes(MakeScript(big).Build());
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(MMScriptRegistry.Find(kFile), loader);

        MMScript table(MMMakeResourceID(kFile, 0));
        ASSERT_EQ(table.GetRowCount(), 6u);
        EXPECT_EQ(table.GetRowSize(), 12u);
        EXPECT_EQ(table.GetTableCount(), 3);
        EXPECT_EQ(table.GetBaseFileNumber(), kFile);
        EXPECT_EQ(table.GetNegativeBase(), 40000u);
        EXPECT_EQ(table.GetSpare(), 0xCAFEF00Du);
        EXPECT_EQ(table.IsBigEndian(), big);
        EXPECT_EQ(table.GetShort(1, 0), 7);
        EXPECT_EQ(table.GetShort(5, 0), -3);
        EXPECT_STREQ(table.GetString(3, 2), "row 3");
        EXPECT_EQ(table.GetByte(4, 10), 0xF4);
        EXPECT_EQ(table.GetLong(5, 6), -123456789);
        EXPECT_EQ(table.GetScriptID(0, 6), MMMakeResourceID(kFile, 1));

        MMScript geometry(MMMakeResourceID(kFile, 1));
        EXPECT_EQ(geometry.GetBox(0, 0), UUBoxBase(-10, 20, 630, 470));
        EXPECT_EQ(geometry.GetPoint(0, 8), UUPointBase(-1, 32767));
        EXPECT_TRUE(geometry.GetBool(1, 0));
        // Row 1 was never written at this offset, and a new row starts out as zeros.
        EXPECT_FALSE(geometry.GetBool(1, 4));
        EXPECT_EQ(geometry.GetShort(1, 2), static_cast<int16_t>(0x8001));

        MMScript empty(MMMakeResourceID(kFile, 2));
        EXPECT_EQ(empty.GetRowCount(), 0u);
        // The next pass opens a file with the same number, so this one has to leave the registry
        // first.
        MMDeleteScriptCollections();
    }
}

TEST_F(ScriptTest, ReferenceFields)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript table(MMMakeResourceID(kFile, 0));
    EXPECT_EQ(table.GetScriptID(0, 6), MMMakeResourceID(kFile, 1));     // c = 2
    // A positive c stands for v = c - 1, counted from the base file with 32767 tables to a file.
    // Here v = 32767, which is table 0 of the next file.
    EXPECT_EQ(table.GetScriptID(1, 6), MMMakeResourceID(kFile + 1, 0)); // c = 32768
    // A negative c counts on from the negative base: v = 40000 + 1 - 1. Taking away one file's
    // 32767 leaves table 7233 of file 4.
    EXPECT_EQ(table.GetScriptID(2, 6), MMMakeResourceID(kFile + 1, 40000 - 32767)); // c = -1: v = 40000
    EXPECT_EQ(table.GetScriptID(3, 6), kMMNoResource);                  // c = 0
    // c = -0x12345: v = 40000 + 0x12345 - 1.
    const uint32_t v = 40000u + 0x12345u - 1u;
    // v is 114564, which is 3 * 32767 + 16263, so the result is table 16263 of file 6.
    EXPECT_EQ(table.GetScriptID(4, 6), MMMakeResourceID(static_cast<uint16_t>(kFile + v / 32767), v % 32767));
}

TEST_F(ScriptTest, FindRow)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript table(MMMakeResourceID(kFile, 0));
    // n is the number of matches to skip from start on, and row is the expected result, with -1
    // for not found.
    struct Case {
        int32_t start, n;
        int16_t key;
        int32_t row;
    };
    // With key 5 in rows 0, 2 and 4, n = 2 from row 0 gives row 4 and n = 3 finds nothing. Start 1
    // gives row 2, as the search begins at the start row. A start past the last row finds nothing,
    // while a negative start still finds key 7 in row 1. With n = -1 not even the range of the
    // start is checked.
    const Case cases[] = {
        {0, 0, 5, 0}, {1, 0, 5, 2}, {0, 1, 5, 2}, {0, 2, 5, 4}, {0, 3, 5, -1},
        {0, 0, 9, 3}, {4, 0, 9, -1}, {0, 0, 42, -1}, {0, 0, -3, 5},
        {3, -1, 42, 3}, {99, -1, 5, 99}, // n = -1 returns the start at once
        {6, 0, 5, -1}, {-4, 0, 7, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.FindRow(c.start, 0, c.n, c.key), c.row) << c.start << " " << c.n << " " << c.key;
}

TEST_F(ScriptTest, ReadsOutsideTheTableGiveZero)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript table(MMMakeResourceID(kFile, 0));
    EXPECT_EQ(table.GetShort(6, 0), 0);
    EXPECT_EQ(table.GetShort(-1, 0), 0);
    EXPECT_EQ(table.GetShort(0, 11), 0); // crosses the end of the row
    // Offset 9 plus 4 bytes ends at 13, one past the 12-byte row. The field must not run on into
    // row 1, although those bytes exist.
    EXPECT_EQ(table.GetLong(0, 9), 0);
    EXPECT_EQ(table.GetByte(0, 12), 0);
    EXPECT_EQ(table.GetByte(0, 0xFFFF), 0);
    EXPECT_STREQ(table.GetString(7, 2), "");
    // The box needs 8 bytes from offset 6 and the point below needs 4 from offset 10; both would
    // end at 14, so the whole value comes back as zero rather than a partial read.
    EXPECT_EQ(table.GetBox(0, 6), UUBoxBase());
    EXPECT_EQ(table.GetPoint(0, 10), UUPointBase());
    EXPECT_EQ(table.GetScriptID(9, 6), kMMNoResource);
    // A string field holding the reference value 2 points inside the area;
    // one holding -123456789 does not.
    EXPECT_STREQ(table.GetString(0, 6), "w 0");
    EXPECT_STREQ(table.GetString(5, 6), "");
}

TEST_F(ScriptTest, StringsOutsideTheAreaOrWithoutTheirZeroReadEmpty)
{
    ScriptTableWriter w;
    w.SetFileNumber(0);
    const uint16_t type = w.AddTableType(4);
    ScriptTableWriter::Table& t = w.AddTable(type);
    for (int i = 0; i < 4; ++i)
        t.AddRow();
    // The text and its zero take offsets 0 to 2 of the string area, so the bytes appended below
    // begin at 3.
    t.SetString(0, 0, "ok");
    t.SetLong(1, 0, 3);          // the first byte of the unterminated tail
    t.SetLong(2, 0, 1000);       // past the area
    t.SetLong(3, 0, 5);          // the tail's last byte
    // No zero follows these bytes, so a string starting anywhere in them would run out of the area
    // and is read as empty.
    t.AppendStringBytes({'a', 'b', 'c'});
    ASSERT_NE(OpenBytes(w.Build()), nullptr);
    MMScript table(MMMakeResourceID(0, 0));
    EXPECT_STREQ(table.GetString(0, 0), "ok");
    EXPECT_STREQ(table.GetString(1, 0), "");
    EXPECT_STREQ(table.GetString(2, 0), "");
    EXPECT_STREQ(table.GetString(3, 0), "");
}

TEST_F(ScriptTest, UnboundAndUnregisteredAccessorsHaveNoRows)
{
    MMScript none;
    EXPECT_EQ(none.GetRowCount(), 0u);
    // Without a file behind the accessor, the base file number is 0xFFFF and not 0, which is a
    // usable file number.
    EXPECT_EQ(none.GetBaseFileNumber(), 0xFFFF);
    EXPECT_EQ(none.GetShort(0, 0), 0);
    EXPECT_STREQ(none.GetString(0, 0), "");
    EXPECT_EQ(none.FindRow(0, 0, 0, 0), -1);
    MMScript minusOne(kMMNoResource);
    EXPECT_EQ(minusOne.GetRowCount(), 0u);
    MMScript unregistered(MMMakeResourceID(77, 0));
    EXPECT_EQ(unregistered.GetRowCount(), 0u);
    // The accessor keeps the ID it was given even though no file with that number is registered.
    EXPECT_EQ(unregistered.GetID(), MMMakeResourceID(77, 0));
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript pastTheTables(MMMakeResourceID(kFile, 3));
    EXPECT_EQ(pastTheTables.GetRowCount(), 0u);
    // The file has tables 0 to 2. Index 3 has no rows, but the accessor is still tied to the file
    // and can report its table count.
    EXPECT_EQ(pastTheTables.GetTableCount(), 3);
}

TEST_F(ScriptTest, CopiesShareTheTable)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    // On the heap so that it can be deleted before its copies, which must keep the shared table
    // alive.
    auto* first = new MMScript(MMMakeResourceID(kFile, 0));
    MMScript copy(*first);
    MMScript assigned;
    assigned = *first;
    EXPECT_EQ(copy.GetData(), first->GetData());
    delete first;
    EXPECT_STREQ(copy.GetString(2, 2), "row 2");
    EXPECT_STREQ(assigned.GetString(1, 2), "row 1");
    // Close gives up this accessor's share only; assigned goes on reading the same table.
    copy.Close();
    EXPECT_EQ(copy.GetRowCount(), 0u);
    EXPECT_STREQ(assigned.GetString(1, 2), "row 1");
    // Tables are read afresh from the file each time they are bound.
    MMScript again(MMMakeResourceID(kFile, 0));
    // assigned still holds the earlier table, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(again.GetData(), assigned.GetData());
}

} // namespace
