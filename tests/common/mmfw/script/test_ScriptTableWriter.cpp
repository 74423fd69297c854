// The script table writer that later tests build their files with: its bytes
// are checked here against the layout, independently of the readers.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "foundation/uu/UUByteOrder.h"
#include "support/mmfw/ResourceContainerWriter.h"
#include "support/mmfw/ScriptTableWriter.h"

namespace {

TEST(ScriptTableWriter, RowsSwapWordsForBigEndianFilesButNotStrings)
{
    for (bool big : {false, true}) {
        ScriptTableWriter w;
        w.SetBigEndian(big);
        w.SetNegativeBase(0x11223344);
        w.SetBaseFileNumber(5);
        // Six bytes hold the short at 0 and the long at 2 exactly.
        const uint16_t type = w.AddTableType(6);
        ScriptTableWriter::Table& t = w.AddTable(type);
        t.AddRow();
        t.SetShort(0, 0, 0x0102);
        t.SetLong(0, 2, 0x0A0B0C0D);
        t.SetString(1, 0, "x"); // no row 1: ignored, but the text is kept
        // Assemble gives the field offsets and Build the bytes. Both come from the same unchanged
        // writer, so the offsets fit the bytes.
        const ResourceContainerWriter c = w.Assemble();
        const std::vector<uint8_t> b = w.Build();
        const std::size_t ext = c.FieldOffset(ResourceContainerWriter::Field::Extension);
        const std::size_t data = c.FieldOffset(ResourceContainerWriter::Field::Data);
        // Extension: version 12, Mac index -1, ANSI 1252, bases, one type.
        EXPECT_EQ(b[ext + (big ? 1 : 0)], 12);
        EXPECT_EQ(big ? UULoadBig32(&b[ext + 6]) : UULoadLittle32(&b[ext + 6]), 0x11223344u);
        EXPECT_EQ(b[ext + 14 + (big ? 1 : 0)], 5);
        EXPECT_EQ(b[ext + 16 + (big ? 1 : 0)], 1);
        EXPECT_EQ(b[ext + 18 + (big ? 1 : 0)], 6);
        EXPECT_EQ(data, ext + 20 + 6 + 4 + 2 + 6);
        const std::vector<uint8_t> littleRow = {0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A};
        // A long is stored as two words with the low word first in both orders, and only the bytes
        // within each word swap. So 0x0A0B0C0D becomes 0C 0D 0A 0B here, not 0A 0B 0C 0D.
        const std::vector<uint8_t> bigRow = {0x01, 0x02, 0x0C, 0x0D, 0x0A, 0x0B};
        const std::vector<uint8_t> row(b.begin() + static_cast<std::ptrdiff_t>(data),
                                       b.begin() + static_cast<std::ptrdiff_t>(data + 6));
        EXPECT_EQ(row, big ? bigRow : littleRow);
        // The string area follows the single 6-byte row directly, and its bytes are the same in
        // both orders.
        EXPECT_EQ(b[data + 6], 'x');
        EXPECT_EQ(b[data + 7], 0);
    }
}

TEST(ScriptTableWriter, ReferenceValues)
{
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 2, 0), 1);
    // The value is the file distance times 32767, plus the table index, plus 1: 1 * 32767 + 0 + 1.
    // The added 1 keeps 0 free to mean no reference.
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 3, 0), 32768);
    EXPECT_EQ(ScriptTableWriter::ReferenceTo(2, 2, 7), 8);
    EXPECT_EQ(ScriptTableWriter::NegativeReference(0), -1);
    // Index n is stored as -n - 1, so index 0 also stays clear of the value 0.
    EXPECT_EQ(ScriptTableWriter::NegativeReference(9), -10);
}

} // namespace
