// Script files: code pages, the language check, damaged and truncated
// files, name pools and opening from a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "mmfw/script/MMScriptFile.h"
#include "support/foundation/TempFolder.h"

namespace {

TEST_F(ScriptTest, MacRomanStringsConvertToTheSystemCodePage)
{
    ScriptTableWriter w;
    w.SetFileNumber(0);
    // Index 0 turns on the conversion from Mac Roman. The file's ANSI code page must then be the
    // system's, or opening fails, as LanguageCheck shows.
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
    // The literal is split because a hex escape takes in every hex digit that follows; without the
    // break the 'a' would become part of it.
    t.SetString(2, 0, "\x82" "a va \x9F\xA7");
    // The rows themselves are not converted.
    t.SetShort(1, 2, static_cast<int16_t>(0x8E8E));
    ASSERT_NE(OpenBytes(w.Build()), nullptr);
    MMScript table(MMMakeResourceID(0, 0));
    EXPECT_STREQ(table.GetString(0, 0), "Caf\xE9");
    EXPECT_STREQ(table.GetString(1, 0), "");
    EXPECT_STREQ(table.GetString(2, 0), "\xC7" "a va \xFC\xDF");
    // In a string each 0x8E would have become 0xE9; row data keeps its bytes.
    EXPECT_EQ(table.GetShort(1, 2), static_cast<int16_t>(0x8E8E));

    // Index -1: no conversion.
    ScriptTableWriter plain;
    // A different file number lets this file be registered beside the first one.
    plain.SetFileNumber(1);
    ScriptTableWriter::Table& p = plain.AddTable(plain.AddTableType(4));
    p.AddRow();
    p.SetString(0, 0, "Caf\x8E");
    ASSERT_NE(OpenBytes(plain.Build()), nullptr);
    // The temporary accessor lives until the end of the full expression, so the string is still
    // valid while it is compared.
    EXPECT_STREQ(MMScript(MMMakeResourceID(1, 0)).GetString(0, 0), "Caf\x8E");
}

TEST_F(ScriptTest, LanguageCheck)
{
    ScriptTableWriter w = MakeScript(false);
    // Without conversion any ANSI code page is accepted.
    w.SetMacCodePage(-1);
    w.SetAnsiCodePage(932);
    ASSERT_NE(OpenBytes(w.Build()), nullptr);
    // ExpectOpenFailure wants an empty registry, so the file opened above has to go first.
    MMDeleteScriptCollections();
    w.SetMacCodePage(0);
    ExpectOpenFailure(w.Build(), 48);
    // The same failure gets a number 11 lower in this table. TearDown selects the other table
    // again, so later tests are not affected.
    AFSelectErrorCodeTable(AFErrorCodeTable::WithoutFilms);
    ExpectOpenFailure(w.Build(), 37);
    w.SetAnsiCodePage(kMMSystemAnsiCodePage);
    EXPECT_NE(OpenBytes(w.Build()), nullptr);
}

TEST_F(ScriptTest, DamagedExtension)
{
    // The recorded code is this base plus the script error.
    const int32_t base = 38;
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*damage)(ScriptTableWriter&);
        int32_t code;
    };
    // The sample has types 0 and 1, so type 2 is the first one out of range. In the overflow case
    // 0x80000000 * 12 is 0 in its low 32 bits, so a 32-bit product would seem to fit. A type count
    // too large for the file fails while reading, hence the different code.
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
             // The added type is a valid one, so the type check passes. With rows of 0 bytes any
             // row count multiplies to 0, and a size check alone would accept it.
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
            // A new writer for every case, because the damage stays in the writer.
            ScriptTableWriter w = MakeScript(big);
            c.damage(w);
            ExpectOpenFailure(w.Build(), c.code);
        }
    }
}

TEST_F(ScriptTest, TruncationAtEveryByteBeforeTheTables)
{
    ScriptTableWriter w = MakeScript(true);
    // Names in both pools make sure that cuts inside the pools are tried as well.
    w.AddFirstPoolName("alpha");
    w.AddSecondPoolName("beta");
    const std::vector<uint8_t> whole = w.Build();
    const std::size_t dataStart = w.Assemble().FieldOffset(ResourceContainerWriter::Field::Data);
    // Starts with an empty file and stops before dataStart, so files cut within the table data are
    // not covered here.
    for (std::size_t cut = 0; cut < dataStart; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ClearErrors();
        EXPECT_EQ(OpenBytes(bytes), nullptr);
        const int32_t code = FirstError().code;
        // Which of the two errors appears depends on where the cut falls, so both are accepted.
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
    // Byte 4 is the low byte of the second offset in this little-endian file: "alpha" and its zero
    // take 6 bytes.
    EXPECT_EQ(withNames.GetFirstPool()[4], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(withNames.GetFirstPool().Begin() + 8)), "alpha");
    ASSERT_EQ(withNames.GetSecondPool().GetCount(), 4 + 6);
    EXPECT_EQ(withNames.GetRowCount(0), 6u);
    EXPECT_EQ(withNames.GetTableType(1), 1);
    UUMemoryStream other(bytes.data(), static_cast<int32_t>(bytes.size()));
    MMScriptFile without;
    ASSERT_TRUE(without.OpenStream(&other, "", "Tamsel.mms", false, false));
    // Skipping the names leaves the pool empty, but the row counts are read all the same.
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
    // Deleting the loader takes the file out of the registry, so an accessor made afterwards for
    // the same ID has no rows.
    delete loader;
    EXPECT_EQ(MMScriptRegistry.Find(kFile), nullptr);
    EXPECT_EQ(MMScript(MMMakeResourceID(kFile, 0)).GetRowCount(), 0u);

    EXPECT_EQ(MMOpenScriptFile(folder.Folder(), "Missing.mms"), nullptr);
    EXPECT_EQ(FirstError().code, 38 + kMMErrorBadOpenForRead);
    EXPECT_STREQ(FirstError().fileName, "Missing.mms");
}

} // namespace
