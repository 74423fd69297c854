/*
 * Tests the binary stream layer: byte order marks, typed reads and writes, points, boxes,
 * palettes, and the stored forms of the byte vector and list. Nearly all cases build a memory
 * stream from literal bytes, or write to an empty one and seek back to 0 before reading. A stream
 * carries its byte order and its error as state, so the mark has to be read before the words it
 * governs, and after one failure later calls fail too until the error is cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/uu/UUList.h"
#include "foundation/uu/UUMemoryStream.h"
#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

namespace {
// The local vector ends with this call, so the returned stream depends on its constructor having
// copied the bytes. Reading starts at the first byte given.
UUMemoryStream StreamOf(std::initializer_list<uint8_t> bytes)
{
    std::vector<uint8_t> v(bytes);
    return UUMemoryStream(v.data(), static_cast<int32_t>(v.size()));
}

// A reader that is not random-access and cannot tell how much is left.
class ForwardReader : public UUReader {
public:
    // Keeps only the pointer, so the caller's bytes must outlive the reader.
    ForwardReader(const uint8_t* data, int32_t n) : data_(data), n_(n) {}
    int32_t GetError() const override { return error_; }
    void SetError(int32_t error) override { error_ = error; }
    int32_t GetByteOrder() const override { return 0; }
    // With no way to seek, skipping reads into a scratch buffer. It therefore shares Read's rules:
    // a skip past the end sets the short read error and moves nothing.
    bool Skip(int32_t n) override
    {
        std::vector<uint8_t> scratch(static_cast<size_t>(n));
        return Read(scratch.data(), n);
    }
    bool Read(void* buffer, int32_t n) override
    {
        if (error_ != 0)
            return false;
        // All or nothing: a request for more than is left copies no bytes and leaves the position
        // alone. Comparing with the remainder also avoids the overflow that at_ + n could have for
        // a huge count.
        if (n > n_ - at_) {
            error_ = UUStreamErrorShortRead;
            return false;
        }
        std::memcpy(buffer, data_ + at_, static_cast<size_t>(n));
        at_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    int32_t n_;
    int32_t at_ = 0;
    int32_t error_ = 0;
};
} // namespace

TEST(Stream, ByteOrderMarkChoosesHowWordsRead)
{
    struct Case {
        uint8_t mark0, mark1;
        uint16_t expected16;
        uint32_t expected32;
        int32_t order;
    };
    const Case cases[] = {
        {'M', 'M', 0x0102, 0x01020304u, UUByteOrderBigEndian},
        {'I', 'I', 0x0201, 0x04030201u, UUByteOrderLittleEndian},
    };
    for (const Case& c : cases) {
        // The same payload follows either mark, so only the mark can explain the different
        // results: 01 02 reads as 0x0102 after MM and as 0x0201 after II.
        UUMemoryStream s = StreamOf({c.mark0, c.mark1, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04});
        uint16_t word = 0;
        uint32_t longWord = 0;
        ASSERT_TRUE(s.ReadByteOrderMark());
        EXPECT_EQ(s.GetByteOrder(), c.order);
        ASSERT_TRUE(s.ReadShorts(&word, 1));
        ASSERT_TRUE(s.ReadLongs(&longWord, 1));
        EXPECT_EQ(word, c.expected16);
        EXPECT_EQ(longWord, c.expected32);
    }
}

TEST(Stream, SignedReadsOfEveryWidthInBothOrders)
{
    UUMemoryStream big = StreamOf({'M', 'M', 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0x80});
    UUMemoryStream little = StreamOf({'I', 'I', 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x80});
    for (UUMemoryStream* s : {&big, &little}) {
        int16_t a = 0;
        int32_t b = 0;
        uint8_t c = 0;
        ASSERT_TRUE(s->ReadByteOrderMark());
        // The && keeps the reads in stream order, 2 then 4 then 1 bytes, and stops at the first
        // failure. The single byte stays 0x80, or 128, since it is unsigned and has no order to
        // swap.
        EXPECT_TRUE(s->ReadShort(a) && s->ReadLong(b) && s->ReadByte(c));
        EXPECT_EQ(a, -2);
        EXPECT_EQ(b, -3);
        EXPECT_EQ(c, 0x80);
    }
}

TEST(Stream, BadMarkIsStickyAndLeavesBuffersAlone)
{
    UUMemoryStream s = StreamOf({'I', 'M', 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(s.ReadByteOrderMark());
    EXPECT_EQ(s.GetError(), UUStreamErrorBadByteOrderMark);

    // Each target starts with a value that the stream's bytes would not give, so a failed call
    // that wrote to it would show.
    uint8_t bytes[4] = {9, 9, 9, 9};
    uint16_t word = 0xAAAA;
    uint32_t longWord = 0xBBBBBBBB;
    bool flags[2] = {true, false};
    UUPointBase point(7, 8);
    EXPECT_FALSE(s.Read(bytes, 2));
    EXPECT_FALSE(s.ReadShorts(&word, 1));
    EXPECT_FALSE(s.ReadLongs(&longWord, 1));
    EXPECT_FALSE(s.ReadBools(flags, 2));
    EXPECT_FALSE(UUReadPoints(s, &point, 1));
    EXPECT_FALSE(s.Skip(1));
    int64_t position = 0;
    EXPECT_FALSE(s.Seek(0, UUSeekStart, &position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(s.Write("x", 1));
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(word, 0xAAAA);
    EXPECT_EQ(longWord, 0xBBBBBBBBu);
    EXPECT_TRUE(flags[0]);
    EXPECT_EQ(point, UUPointBase(7, 8));
    // The count is still 10, so the refused Write added nothing.
    EXPECT_EQ(s.GetCount(), 10);
    // The first failure wins until the owner clears it.
    EXPECT_EQ(s.GetError(), UUStreamErrorBadByteOrderMark);
    s.SetError(0);
    // Clearing the error lets reading go on at byte 2: the bad mark was consumed, and none of the
    // refused calls moved the position.
    EXPECT_TRUE(s.Read(bytes, 2));
    EXPECT_EQ(bytes[0], 1);
}

TEST(Stream, ShortReadIsAnError)
{
    UUMemoryStream s = StreamOf({1, 2, 3});
    uint32_t value = 0;
    EXPECT_FALSE(s.ReadLongs(&value, 1));
    EXPECT_EQ(s.GetError(), UUStreamErrorShortRead);
}

TEST(Stream, BoolsReadInChunksOfAHundred)
{
    // The non-zero bytes sit near the start, at 100 where the second chunk begins, and at 249, the
    // last entry of the final chunk of 50. The values 7, 0x80 and 2 show that any non-zero byte
    // counts as true, not just 1.
    std::vector<uint8_t> bytes(250, 0);
    bytes[1] = 1;
    bytes[2] = 7;
    bytes[100] = 0x80;
    bytes[249] = 2;
    UUMemoryStream s(bytes.data(), 250);
    bool values[250];
    // Start with everything true, so that each false found later must have been written by the
    // read.
    std::memset(values, 1, sizeof values);
    ASSERT_TRUE(s.ReadBools(values, 250));
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
    EXPECT_FALSE(values[3]);
    EXPECT_TRUE(values[100]);
    EXPECT_TRUE(values[249]);
    // Stored as 0 or 1 in memory.
    uint8_t raw;
    std::memcpy(&raw, &values[2], 1);
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(s.GetPosition(), 250);
    // Nothing is left in the stream here, yet a count of zero succeeds.
    EXPECT_TRUE(s.ReadBools(values, 0));
}

TEST(Stream, PointsPackXLowAndYHigh)
{
    // Read as a little-endian word these bytes are 0xFFFF0001: the low half gives x = 1 and the
    // high half, sign-extended, gives y = -1.
    UUMemoryStream s = StreamOf({0x01, 0x00, 0xFF, 0xFF});
    UUPointBase p;
    ASSERT_TRUE(UUReadPoints(s, &p, 1));
    EXPECT_EQ(p, UUPointBase(1, -1));

    UUMemoryStream out;
    const UUPointBase q(-1, 2);
    ASSERT_TRUE(UUWritePoints(out, &q, 1));
    uint32_t word;
    ASSERT_EQ(out.GetCount(), 4);
    // Copying the bytes into a native word compares them in the host's order, so the expected
    // value holds on a little-endian machine.
    std::memcpy(&word, out.GetData(), 4);
    EXPECT_EQ(word, 0x0002FFFFu);
}

TEST(Stream, PointsAndBoxesRoundTripAcrossChunks)
{
    std::vector<UUPointBase> points;
    for (int i = 0; i < 250; ++i)
        points.emplace_back(i * 131 - 20000, -i * 77 + 5);
    // The second box has its bottom above its top and uses both 16-bit extremes: coordinates must
    // come back as given, without being put in order.
    std::vector<UUBoxBase> boxes = {{-5, -6, 7, 8}, {0, 1, 32767, -32768}};
    UUMemoryStream s;
    ASSERT_TRUE(UUWritePoints(s, points.data(), 250));
    ASSERT_TRUE(UUWriteBoxes(s, boxes.data(), 2));
    // A point takes 4 bytes and a box 8, which makes 1000 + 16 = 1016.
    EXPECT_EQ(s.GetCount(), 250 * 4 + 2 * 8);
    ASSERT_TRUE(s.Seek(0, UUSeekStart));
    std::vector<UUPointBase> readPoints(250);
    std::vector<UUBoxBase> readBoxes(2);
    ASSERT_TRUE(UUReadPoints(s, readPoints.data(), 250));
    ASSERT_TRUE(UUReadBoxes(s, readBoxes.data(), 2));
    EXPECT_EQ(readPoints, points);
    EXPECT_EQ(readBoxes[0].left, -5);
    EXPECT_EQ(readBoxes[0].bottom, 8);
    EXPECT_EQ(readBoxes[1].right, 32767);
    EXPECT_EQ(readBoxes[1].bottom, -32768);
}

TEST(Stream, BigEndianPointsSwapEachWord)
{
    // The swap covers the whole 32-bit word, so y comes first in a big-endian stream. Swapping
    // each 16-bit half in place would give (-1, 1) instead.
    UUMemoryStream s = StreamOf({'M', 'M', 0xFF, 0xFF, 0x00, 0x01});
    UUPointBase p;
    ASSERT_TRUE(s.ReadByteOrderMark());
    ASSERT_TRUE(UUReadPoints(s, &p, 1));
    EXPECT_EQ(p, UUPointBase(1, -1));
}

TEST(Stream, FailedPaletteReadLeavesBlack)
{
    uint32_t palette[256];
    std::memset(palette, 0x5A, sizeof palette);
    // A palette is 256 entries of 4 bytes, 1024 in all, so 1000 bytes fall short. The 0x5A filling
    // proves that the failed read itself cleared the entries, including those it had data for.
    std::vector<uint8_t> bytes(1000, 0x11);
    UUMemoryStream s(bytes.data(), 1000);
    EXPECT_FALSE(UUReadPalette(s, palette));
    for (uint32_t entry : palette)
        ASSERT_EQ(entry, 0u);

    uint32_t colours[256];
    // The last colour, 255 * 0x010203 = 0x010100FD, reaches into the top byte, so the comparison
    // covers all 32 bits of an entry.
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] = i * 0x010203u;
    UUMemoryStream out;
    ASSERT_TRUE(UUWritePalette(out, colours));
    ASSERT_TRUE(out.Seek(0, UUSeekStart));
    ASSERT_TRUE(UUReadPalette(out, palette));
    EXPECT_EQ(std::memcmp(palette, colours, sizeof palette), 0);
}

TEST(Stream, WritersWriteLittleEndianWithII)
{
    UUMemoryStream s;
    const uint16_t word = 0x0102;
    const uint32_t longWord = 0x01020304;
    const bool flags[3] = {true, false, true};
    ASSERT_TRUE(s.WriteByteOrderMark());
    ASSERT_TRUE(s.WriteShorts(&word, 1));
    ASSERT_TRUE(s.WriteLongs(&longWord, 1));
    ASSERT_TRUE(s.WriteBools(flags, 3));
    const std::vector<uint8_t> expected = {'I', 'I', 0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 1, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetCount()), expected);
}

TEST(Stream, SizeLeavesThePositionAndSkipSeeks)
{
    UUMemoryStream s = StreamOf({1, 2, 3, 4, 5, 6});
    // Both queries below must leave the position at 4, or the byte read at the end would not be 5.
    ASSERT_TRUE(s.Skip(4));
    int64_t size = 0;
    int64_t position = 0;
    ASSERT_TRUE(s.GetSize(&size));
    ASSERT_TRUE(s.Tell(&position));
    EXPECT_EQ(size, 6);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(s.GetRemaining(), 2);
    uint8_t b;
    ASSERT_TRUE(s.ReadByte(b));
    EXPECT_EQ(b, 5);
}

TEST(Stream, MemoryStreamSeeksAndGrows)
{
    UUMemoryStream s;
    // Seeking past the end is allowed, and the later write fills the gap with zeros: three of them
    // before "ab".
    ASSERT_TRUE(s.Seek(3, UUSeekStart));
    ASSERT_TRUE(s.Write("ab", 2));
    EXPECT_EQ(std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetCount()),
              (std::vector<uint8_t>{0, 0, 0, 'a', 'b'}));
    int64_t at = 0;
    ASSERT_TRUE(s.Seek(-1, UUSeekEnd, &at));
    EXPECT_EQ(at, 4);
    // Truncate cuts at the current position, so the seek to 4 just before decides that the "b"
    // goes.
    ASSERT_TRUE(s.Truncate());
    EXPECT_EQ(s.GetCount(), 4);
    // From a count of 4 this would land at -1, before the start. The seek fails, reports -1 as the
    // position and sets the error.
    EXPECT_FALSE(s.Seek(-5, UUSeekEnd, &at));
    EXPECT_EQ(at, -1);
    EXPECT_NE(s.GetError(), 0);
}

TEST(Stream, ByteVectorAndListStoredForms)
{
    UUVector<uint8_t> bytes;
    for (uint8_t b : {5, 0, 255})
        bytes.PushBack(b);
    UUList<uint8_t> list;
    list.PushBack(uint8_t{9});
    list.PushBack(uint8_t{8});
    UUMemoryStream s;
    ASSERT_TRUE(bytes.WriteTo(s));
    ASSERT_TRUE(list.WriteTo(s));
    // Each stored form is a 4-byte count followed by one byte per element.
    EXPECT_EQ(s.GetCount(), 4 + 3 + 4 + 2);
    ASSERT_TRUE(s.Seek(0, UUSeekStart));
    UUVector<uint8_t> readBytes;
    UUList<uint8_t> readList;
    readList.PushBack(uint8_t{1});
    ASSERT_TRUE(readBytes.ReadFrom(s));
    ASSERT_TRUE(readList.ReadFrom(s));
    ASSERT_EQ(readBytes.GetCount(), 3);
    EXPECT_EQ(readBytes[2], 255);
    // Appended to what the list held.
    std::vector<uint8_t> values;
    for (uint8_t b : readList)
        values.push_back(b);
    EXPECT_EQ(values, (std::vector<uint8_t>{1, 9, 8}));
}

TEST(Stream, StoredFormsRefuseBadCounts)
{
    struct Case {
        std::vector<uint8_t> bytes;
    };
    // The counts are little-endian: the first is -1, the second 2147483647 and the third 3 with
    // only two bytes behind it.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}},             // negative
        {{0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},       // far more than is there
        {{0x03, 0x00, 0x00, 0x00, 1, 2}},       // one byte short
        {{0x03, 0x00}},                         // the count itself cut
    };
    for (const Case& c : cases) {
        UUMemoryStream s(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        UUVector<uint8_t> v;
        // The element put in beforehand shows that a refused read leaves the vector's contents as
        // they were.
        v.PushBack(uint8_t{42});
        EXPECT_FALSE(v.ReadFrom(s));
        EXPECT_NE(s.GetError(), 0);
        ASSERT_EQ(v.GetCount(), 1);
        EXPECT_EQ(v[0], 42);

        UUMemoryStream again(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        UUList<uint8_t> list;
        EXPECT_FALSE(list.ReadFrom(again));
        EXPECT_EQ(list.GetCount(), 0);

        // A reader that cannot tell what is left still fails cleanly.
        ForwardReader forward(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        UUVector<uint8_t> w;
        EXPECT_FALSE(w.ReadFrom(forward));
        EXPECT_EQ(w.GetCount(), 0);
    }
}
