// The writers that later tests build their files with: their bytes are
// checked here against the layout, independently of the readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/mmfw/ResourceContainerWriter.h"
#include "support/mmfw/ScriptTableWriter.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Be32(const std::vector<uint8_t>& b, std::size_t at)
{
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST(ResourceContainerWriter, HeaderAndNamedSectionLayout)
{
    ResourceContainerWriter w("MMFW Pictures");
    w.SetNamedSubfiles(true);
    w.SetFileNumber(0x0102);
    w.SetTimeStamps(0xA1A2A3A4, 0xB1B2B3B4);
    w.AddSubfile({9, 8, 7}, "pic", 0x01020304);
    w.SetExtension([](ResourceBytes& out) { out.U16(0xBEEF); });
    const std::vector<uint8_t> b = w.Build();
    ASSERT_EQ(b.size(), 42u + 40 + 2 + 3);
    EXPECT_EQ(std::memcmp(b.data(), "MMFW Pictures\0\0\0", 16), 0);
    EXPECT_EQ(b[16], 'I');
    EXPECT_EQ(b[17], 'I');
    EXPECT_EQ(b[18], 3);
    EXPECT_EQ(b[24], 0x02);
    EXPECT_EQ(b[25], 0x01);
    EXPECT_EQ(Le32(b, 26), 0xA1A2A3A4u);
    EXPECT_EQ(Le32(b, 30), 0xB1B2B3B4u);
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(Le32(b, 36), 84u); // 42 + 40 + the 2-byte extension
    EXPECT_EQ(Le32(b, 40), 87u);
    EXPECT_EQ(b[44], 0); // section version
    EXPECT_EQ(std::memcmp(&b[46], "pic", 4), 0);
    EXPECT_EQ(Le32(b, 78), 0x01020304u);
    EXPECT_EQ(b[82], 0xEF);
    EXPECT_EQ(b[84], 9);
    EXPECT_EQ(w.FieldOffset(ResourceContainerWriter::Field::Extension), 82u);
    EXPECT_EQ(w.FieldOffset(ResourceContainerWriter::Field::Data), 84u);
    EXPECT_EQ(w.SubfileOffset(0), 84u);
    // The checksum of bytes 24 to the end, the system's own table checksum.
    EXPECT_EQ(Le32(b, 20), ResourceChecksum(b.data() + 24, b.size() - 24));
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(ResourceChecksum(abc, 3), 0x56A6F1B6u);

    w.SetBigEndian(true);
    const std::vector<uint8_t> m = w.Build();
    EXPECT_EQ(m[16], 'M');
    EXPECT_EQ(m[18], 0);
    EXPECT_EQ(m[19], 3);
    EXPECT_EQ(Be32(m, 26), 0xA1A2A3A4u);
    EXPECT_EQ(Be32(m, 36), 84u);
    EXPECT_EQ(Be32(m, 20), ResourceChecksum(m.data() + 24, m.size() - 24));
}

TEST(ResourceContainerWriter, DamageSwitches)
{
    ResourceContainerWriter w("MMFW Sounds");
    w.AddSubfile({1, 2});
    w.SetRawMark(0x4D49);
    w.SetRawCount(-3);
    w.SetRawOffset(1, 0xDEADBEEF);
    w.SetRawChecksum(0x01020304);
    w.PokeByte(25, 0x77);
    w.TruncateAt(45);
    const std::vector<uint8_t> b = w.Build();
    ASSERT_EQ(b.size(), 45u);
    EXPECT_EQ(b[16], 'I');
    EXPECT_EQ(b[17], 'M');
    EXPECT_EQ(Le32(b, 20), 0x01020304u);
    EXPECT_EQ(b[25], 0x77);
    EXPECT_EQ(b[34], 0xFD);
    EXPECT_EQ(b[35], 0xFF);
    EXPECT_EQ(Le32(b, 40), 0xDEADBEEFu);
}

TEST(ScriptTableWriter, RowsSwapWordsForBigEndianFilesButNotStrings)
{
    for (bool big : {false, true}) {
        ScriptTableWriter w;
        w.SetBigEndian(big);
        w.SetNegativeBase(0x11223344);
        w.SetBaseFileNumber(5);
        const uint16_t type = w.AddTableType(6);
        ScriptTableWriter::Table& t = w.AddTable(type);
        t.AddRow();
        t.SetShort(0, 0, 0x0102);
        t.SetLong(0, 2, 0x0A0B0C0D);
        t.SetString(1, 0, "x"); // no row 1: ignored, but the text is kept
        const ResourceContainerWriter c = w.Assemble();
        const std::vector<uint8_t> b = w.Build();
        const std::size_t ext = c.FieldOffset(ResourceContainerWriter::Field::Extension);
        const std::size_t data = c.FieldOffset(ResourceContainerWriter::Field::Data);
        // Extension: version 12, Mac index -1, ANSI 1252, bases, one type.
        EXPECT_EQ(b[ext + (big ? 1 : 0)], 12);
        EXPECT_EQ(big ? Be32(b, ext + 6) : Le32(b, ext + 6), 0x11223344u);
        EXPECT_EQ(b[ext + 14 + (big ? 1 : 0)], 5);
        EXPECT_EQ(b[ext + 16 + (big ? 1 : 0)], 1);
        EXPECT_EQ(b[ext + 18 + (big ? 1 : 0)], 6);
        EXPECT_EQ(data, ext + 20 + 6 + 4 + 2 + 6);
        const std::vector<uint8_t> littleRow = {0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A};
        const std::vector<uint8_t> bigRow = {0x01, 0x02, 0x0C, 0x0D, 0x0A, 0x0B};
        const std::vector<uint8_t> row(b.begin() + static_cast<std::ptrdiff_t>(data),
                                       b.begin() + static_cast<std::ptrdiff_t>(data + 6));
        EXPECT_EQ(row, big ? bigRow : littleRow);
        EXPECT_EQ(b[data + 6], 'x');
        EXPECT_EQ(b[data + 7], 0);
    }
}

TEST(ScriptTableWriter, ReferenceValues)
{
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 2, 0), 1);
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 3, 0), 32768);
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 2, 7), 8);
    EXPECT_EQ(ScriptTableWriter::NegativeReference(0), -1);
    EXPECT_EQ(ScriptTableWriter::NegativeReference(9), -10);
}

} // namespace
