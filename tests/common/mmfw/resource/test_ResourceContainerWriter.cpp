// The resource container writer that later tests build their files with:
// its bytes are checked here against the layout, independently of the
// readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/uu/UUByteOrder.h"
#include "support/mmfw/ResourceContainerWriter.h"

namespace {

// Without subfiles the header is 42 bytes. The one subfile adds 40, the extension 2 and the data
// 3, which gives 87 bytes in all.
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
    // Compares 16 bytes, so the three zeros that pad the 13-character text are checked too.
    EXPECT_EQ(std::memcmp(b.data(), "MMFW Pictures\0\0\0", 16), 0);
    EXPECT_EQ(b[16], 'I');
    EXPECT_EQ(b[17], 'I');
    EXPECT_EQ(b[18], 3);
    EXPECT_EQ(b[24], 0x02);
    EXPECT_EQ(b[25], 0x01);
    EXPECT_EQ(UULoadLittle32(&b[26]), 0xA1A2A3A4u);
    EXPECT_EQ(UULoadLittle32(&b[30]), 0xB1B2B3B4u);
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(UULoadLittle32(&b[36]), 84u); // 42 + 40 + the 2-byte extension
    EXPECT_EQ(UULoadLittle32(&b[40]), 87u);
    EXPECT_EQ(b[44], 0); // section version
    // The fourth byte is the zero after the name. The name field is 32 bytes long, which puts the
    // value at 46 + 32 = 78.
    EXPECT_EQ(std::memcmp(&b[46], "pic", 4), 0);
    EXPECT_EQ(UULoadLittle32(&b[78]), 0x01020304u);
    EXPECT_EQ(b[82], 0xEF);
    EXPECT_EQ(b[84], 9);
    EXPECT_EQ(w.FieldOffset(ResourceContainerWriter::Field::Extension), 82u);
    EXPECT_EQ(w.FieldOffset(ResourceContainerWriter::Field::Data), 84u);
    EXPECT_EQ(w.SubfileOffset(0), 84u);
    // The checksum of bytes 24 to the end, the system's own table checksum.
    EXPECT_EQ(UULoadLittle32(&b[20]), ResourceChecksum(b.data() + 24, b.size() - 24));
    const uint8_t abc[] = {'a', 'b', 'c'};
    // A fixed result pins down the checksum function itself; the comparison above uses it on both
    // sides.
    EXPECT_EQ(ResourceChecksum(abc, 3), 0x56A6F1B6u);

    // The same writer builds again with only the byte order changed. The sum is taken over the
    // swapped bytes, so it is computed afresh.
    w.SetBigEndian(true);
    const std::vector<uint8_t> m = w.Build();
    EXPECT_EQ(m[16], 'M');
    EXPECT_EQ(m[18], 0);
    EXPECT_EQ(m[19], 3);
    EXPECT_EQ(UULoadBig32(&m[26]), 0xA1A2A3A4u);
    EXPECT_EQ(UULoadBig32(&m[36]), 84u);
    EXPECT_EQ(UULoadBig32(&m[20]), ResourceChecksum(m.data() + 24, m.size() - 24));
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
    // The offset table ends at 44, so this cut keeps both offsets and half of the section version.
    w.TruncateAt(45);
    const std::vector<uint8_t> b = w.Build();
    ASSERT_EQ(b.size(), 45u);
    EXPECT_EQ(b[16], 'I');
    EXPECT_EQ(b[17], 'M');
    EXPECT_EQ(UULoadLittle32(&b[20]), 0x01020304u);
    EXPECT_EQ(b[25], 0x77);
    // -3 is 0xFFFD in 16 bits, stored low byte first.
    EXPECT_EQ(b[34], 0xFD);
    EXPECT_EQ(b[35], 0xFF);
    EXPECT_EQ(UULoadLittle32(&b[40]), 0xDEADBEEFu);
}

} // namespace
