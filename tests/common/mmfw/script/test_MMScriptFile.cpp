#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/script/MMScriptFile.h"
#include "support/foundation/TempFolder.h"
#include "support/mmfw/ErrorRecord.h"
#include "support/mmfw/ScriptTableWriter.h"

namespace {

constexpr uint16_t kFile = 3;

// Two table types: 12-byte rows {i16 key, i32 string, i32 reference, u8, pad}
// and 12-byte rows {box, point}.
ScriptTableWriter MakeScript(bool big)
{
    ScriptTableWriter w;
    w.SetBigEndian(big);
    w.SetFileNumber(kFile);
    w.SetBaseFileNumber(kFile);
    w.SetNegativeBase(40000);
    w.SetSpare(0xCAFEF00D);
    const uint16_t keyed = w.AddTableType(12);
    const uint16_t geometry = w.AddTableType(12);
    ScriptTableWriter::Table& t0 = w.AddTable(keyed);
    const int16_t keys[] = {5, 7, 5, 9, 5, -3};
    for (int16_t key : keys) {
        const int32_t row = t0.AddRow();
        t0.SetShort(row, 0, key);
        t0.SetString(row, 2, "row " + std::to_string(row));
        t0.SetByte(row, 10, static_cast<uint8_t>(0xF0 + row));
    }
    t0.SetReference(0, 6, ScriptTableWriter::ReferenceTo(kFile, kFile, 1));
    t0.SetReference(1, 6, 32768);
    t0.SetReference(2, 6, ScriptTableWriter::NegativeReference(0));
    t0.SetReference(3, 6, 0);
    t0.SetReference(4, 6, -0x12345);
    t0.SetLong(5, 6, -123456789);
    ScriptTableWriter::Table& t1 = w.AddTable(geometry);
    t1.AddRow();
    t1.SetBox(0, 0, -10, 20, 630, 470);
    t1.SetPoint(0, 8, -1, 32767);
    t1.AddRow();
    t1.SetBool(1, 0, true);
    t1.SetShort(1, 2, static_cast<int16_t>(0x8001));
    w.AddTable(keyed); // a table without rows
    return w;
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ClearErrors(); }
    void TearDown() override
    {
        MMDeleteScriptCollections();
        AFSelectErrorCodeTable(AFErrorCodeTable::WithFilms);
        ClearErrors();
    }

    // Opens bytes from memory; the stream lives as long as the fixture.
    MMScriptLoader* OpenBytes(const std::vector<uint8_t>& bytes)
    {
        streams_.push_back(std::make_unique<UUMemoryStream>(bytes.data(), static_cast<int32_t>(bytes.size())));
        return MMOpenScriptStream(streams_.back().get(), "/data/", "Tamsel.mms");
    }
    void ExpectOpenFailure(const std::vector<uint8_t>& bytes, int32_t code)
    {
        ClearErrors();
        EXPECT_EQ(OpenBytes(bytes), nullptr);
        EXPECT_EQ(FirstError().code, code);
        EXPECT_STREQ(FirstError().fileName, "Tamsel.mms");
        EXPECT_EQ(MMScriptRegistry.GetCount(), 0);
    }

    std::vector<std::unique_ptr<UUMemoryStream>> streams_;
};

TEST_F(ScriptTest, ReadsEveryFieldKindInEitherByteOrder)
{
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
        EXPECT_FALSE(geometry.GetBool(1, 4));
        EXPECT_EQ(geometry.GetShort(1, 2), static_cast<int16_t>(0x8001));

        MMScript empty(MMMakeResourceID(kFile, 2));
        EXPECT_EQ(empty.GetRowCount(), 0u);
        MMDeleteScriptCollections();
    }
}

TEST_F(ScriptTest, ReferenceFields)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript table(MMMakeResourceID(kFile, 0));
    EXPECT_EQ(table.GetScriptID(0, 6), MMMakeResourceID(kFile, 1));     // c = 2
    EXPECT_EQ(table.GetScriptID(1, 6), MMMakeResourceID(kFile + 1, 0)); // c = 32768
    EXPECT_EQ(table.GetScriptID(2, 6), MMMakeResourceID(kFile + 1, 40000 - 32767)); // c = -1: v = 40000
    EXPECT_EQ(table.GetScriptID(3, 6), kMMNoResource);                  // c = 0
    // c = -0x12345: v = 40000 + 0x12345 - 1.
    const uint32_t v = 40000u + 0x12345u - 1u;
    EXPECT_EQ(table.GetScriptID(4, 6), MMMakeResourceID(static_cast<uint16_t>(kFile + v / 32767), v % 32767));
}

TEST_F(ScriptTest, FindRow)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript table(MMMakeResourceID(kFile, 0));
    struct Case {
        int32_t start, n;
        int16_t key;
        int32_t row;
    };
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
    EXPECT_EQ(table.GetLong(0, 9), 0);
    EXPECT_EQ(table.GetByte(0, 12), 0);
    EXPECT_EQ(table.GetByte(0, 0xFFFF), 0);
    EXPECT_STREQ(table.GetString(7, 2), "");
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
    t.SetString(0, 0, "ok");
    t.SetLong(1, 0, 3);          // the first byte of the unterminated tail
    t.SetLong(2, 0, 1000);       // past the area
    t.SetLong(3, 0, 5);          // the tail's last byte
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
    EXPECT_EQ(none.GetBaseFileNumber(), 0xFFFF);
    EXPECT_EQ(none.GetShort(0, 0), 0);
    EXPECT_STREQ(none.GetString(0, 0), "");
    EXPECT_EQ(none.FindRow(0, 0, 0, 0), -1);
    MMScript minusOne(kMMNoResource);
    EXPECT_EQ(minusOne.GetRowCount(), 0u);
    MMScript unregistered(MMMakeResourceID(77, 0));
    EXPECT_EQ(unregistered.GetRowCount(), 0u);
    EXPECT_EQ(unregistered.GetID(), MMMakeResourceID(77, 0));
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    MMScript pastTheTables(MMMakeResourceID(kFile, 3));
    EXPECT_EQ(pastTheTables.GetRowCount(), 0u);
    EXPECT_EQ(pastTheTables.GetTableCount(), 3);
}

TEST_F(ScriptTest, CopiesShareTheTable)
{
    ASSERT_NE(OpenBytes(MakeScript(false).Build()), nullptr);
    auto* first = new MMScript(MMMakeResourceID(kFile, 0));
    MMScript copy(*first);
    MMScript assigned;
    assigned = *first;
    EXPECT_EQ(copy.GetData(), first->GetData());
    delete first;
    EXPECT_STREQ(copy.GetString(2, 2), "row 2");
    EXPECT_STREQ(assigned.GetString(1, 2), "row 1");
    copy.Close();
    EXPECT_EQ(copy.GetRowCount(), 0u);
    EXPECT_STREQ(assigned.GetString(1, 2), "row 1");
    // Tables are read afresh from the file each time they are bound.
    MMScript again(MMMakeResourceID(kFile, 0));
    EXPECT_NE(again.GetData(), assigned.GetData());
}

TEST_F(ScriptTest, MacRomanStringsConvertToTheSystemCodePage)
{
    ScriptTableWriter w;
    w.SetFileNumber(0);
    w.SetMacCodePage(0);
    w.SetAnsiCodePage(kMMSystemAnsiCodePage);
    const uint16_t type = w.AddTableType(4);
    ScriptTableWriter::Table& t = w.AddTable(type);
    t.AddRow();
    t.AddRow();
    t.AddRow();
    // "Café", "Ça va", and an empty text in between. Mac Roman: é 0x8E,
    // Ç 0x82, ü 0x9F, ß 0xA7.
    t.SetString(0, 0, "Caf\x8E");
    t.SetString(1, 0, "");
    t.SetString(2, 0, "\x82" "a va \x9F\xA7");
    // The rows themselves are not converted.
    t.SetShort(1, 2, static_cast<int16_t>(0x8E8E));
    ASSERT_NE(OpenBytes(w.Build()), nullptr);
    MMScript table(MMMakeResourceID(0, 0));
    EXPECT_STREQ(table.GetString(0, 0), "Caf\xE9");
    EXPECT_STREQ(table.GetString(1, 0), "");
    EXPECT_STREQ(table.GetString(2, 0), "\xC7" "a va \xFC\xDF");
    EXPECT_EQ(table.GetShort(1, 2), static_cast<int16_t>(0x8E8E));

    // Index -1: no conversion.
    ScriptTableWriter plain;
    plain.SetFileNumber(1);
    ScriptTableWriter::Table& p = plain.AddTable(plain.AddTableType(4));
    p.AddRow();
    p.SetString(0, 0, "Caf\x8E");
    ASSERT_NE(OpenBytes(plain.Build()), nullptr);
    EXPECT_STREQ(MMScript(MMMakeResourceID(1, 0)).GetString(0, 0), "Caf\x8E");
}

TEST_F(ScriptTest, LanguageCheck)
{
    ScriptTableWriter w = MakeScript(false);
    // Without conversion any ANSI code page is accepted.
    w.SetMacCodePage(-1);
    w.SetAnsiCodePage(932);
    ASSERT_NE(OpenBytes(w.Build()), nullptr);
    MMDeleteScriptCollections();
    w.SetMacCodePage(0);
    ExpectOpenFailure(w.Build(), 48);
    AFSelectErrorCodeTable(AFErrorCodeTable::WithoutFilms);
    ExpectOpenFailure(w.Build(), 37);
    w.SetAnsiCodePage(kMMSystemAnsiCodePage);
    EXPECT_NE(OpenBytes(w.Build()), nullptr);
}

TEST_F(ScriptTest, DamagedExtension)
{
    const int32_t base = 38;
    struct Case {
        const char* name;
        void (*damage)(ScriptTableWriter&);
        int32_t code;
    };
    const Case cases[] = {
        {"version 11", [](ScriptTableWriter& w) { w.SetExtensionVersion(11); }, base + kMMErrorBadVersionNumber},
        {"version 13", [](ScriptTableWriter& w) { w.SetExtensionVersion(13); }, base + kMMErrorBadVersionNumber},
        {"type out of range", [](ScriptTableWriter& w) { w.SetRawTableType(1, 2); }, base + kMMErrorBadHeader},
        {"fewer types than used", [](ScriptTableWriter& w) { w.SetRawTypeCount(1); }, base + kMMErrorBadHeader},
        {"type count beyond the file", [](ScriptTableWriter& w) { w.SetRawTypeCount(0xFFFF); },
         base + kMMErrorBadRead},
        {"rows beyond the subfile", [](ScriptTableWriter& w) { w.GetTable(0).SetRawRowCount(1000); },
         base + kMMErrorBadHeader},
        {"row count times size overflows", [](ScriptTableWriter& w) { w.GetTable(0).SetRawRowCount(0x80000000u); },
         base + kMMErrorBadHeader},
        {"rows in an empty table", [](ScriptTableWriter& w) { w.GetTable(2).SetRawRowCount(1); },
         base + kMMErrorBadHeader},
        {"rows of no bytes",
         [](ScriptTableWriter& w) {
             w.SetRawTableType(2, w.AddTableType(0));
             w.GetTable(2).SetRawRowCount(0x7FFFFFFF);
         },
         base + kMMErrorBadHeader},
        {"format version 2", [](ScriptTableWriter& w) { w.Container().SetVersion(2); }, base + kMMErrorBadHeader},
        {"wrong signature", [](ScriptTableWriter& w) { w.Container().SetRawSignature({'M', 'M', 'F', 'W'}); },
         base + kMMErrorBadHeader},
    };
    for (bool big : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (big ? " MM" : " II"));
            ScriptTableWriter w = MakeScript(big);
            c.damage(w);
            ExpectOpenFailure(w.Build(), c.code);
        }
    }
}

TEST_F(ScriptTest, TruncationAtEveryByteBeforeTheTables)
{
    ScriptTableWriter w = MakeScript(true);
    w.AddFirstPoolName("alpha");
    w.AddSecondPoolName("beta");
    const std::vector<uint8_t> whole = w.Build();
    const std::size_t dataStart = w.Assemble().FieldOffset(ResourceContainerWriter::Field::Data);
    for (std::size_t cut = 0; cut < dataStart; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ClearErrors();
        EXPECT_EQ(OpenBytes(bytes), nullptr);
        const int32_t code = FirstError().code;
        EXPECT_TRUE(code == 38 + kMMErrorBadHeader || code == 38 + kMMErrorBadRead) << code;
    }
}

TEST_F(ScriptTest, PoolsAreReadOnlyWhenNamesAreWanted)
{
    ScriptTableWriter w = MakeScript(false);
    w.AddFirstPoolName("alpha");
    w.AddFirstPoolName("be");
    w.AddSecondPoolName("gamma");
    const std::vector<uint8_t> bytes = w.Build();
    UUMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    MMScriptFile withNames;
    ASSERT_TRUE(withNames.OpenStream(&stream, "", "Tamsel.mms", true, true));
    // Offsets 0 and 6, then "alpha\0be\0".
    ASSERT_EQ(withNames.GetFirstPool().GetCount(), 8 + 9);
    EXPECT_EQ(withNames.GetFirstPool()[4], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(withNames.GetFirstPool().Begin() + 8)), "alpha");
    ASSERT_EQ(withNames.GetSecondPool().GetCount(), 4 + 6);
    EXPECT_EQ(withNames.GetRowCount(0), 6u);
    EXPECT_EQ(withNames.GetTableType(1), 1);
    UUMemoryStream other(bytes.data(), static_cast<int32_t>(bytes.size()));
    MMScriptFile without;
    ASSERT_TRUE(without.OpenStream(&other, "", "Tamsel.mms", false, false));
    EXPECT_EQ(without.GetFirstPool().GetCount(), 0);
    EXPECT_EQ(without.GetRowCount(0), 6u);
}

TEST_F(ScriptTest, OpensFromAFolderAndUnregistersWhenDeleted)
{
    TempFolder folder;
    ASSERT_TRUE(MakeScript(false).WriteFile(folder.Path("Tamsel.mms").string()));
    MMScriptLoader* loader = MMOpenScriptFile(folder.Folder(), "Tamsel.mms");
    ASSERT_NE(loader, nullptr);
    EXPECT_STREQ(MMScript(MMMakeResourceID(kFile, 0)).GetString(4, 2), "row 4");
    delete loader;
    EXPECT_EQ(MMScriptRegistry.Find(kFile), nullptr);
    EXPECT_EQ(MMScript(MMMakeResourceID(kFile, 0)).GetRowCount(), 0u);

    EXPECT_EQ(MMOpenScriptFile(folder.Folder(), "Missing.mms"), nullptr);
    EXPECT_EQ(FirstError().code, 38 + kMMErrorBadOpenForRead);
    EXPECT_STREQ(FirstError().fileName, "Missing.mms");
}

} // namespace
