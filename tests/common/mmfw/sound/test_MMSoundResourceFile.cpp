/*
 * Builds sound files in memory, opens them as resource files and checks the tables read back:
 * formats, compression, attached sizes and unpacked sizes, in both byte orders. OpenedFile makes
 * each attempt and keeps its outcome and error code, so a test can examine a failed open as easily
 * as a good one. The other tests cover how the size tables are stored and how wrong versions and
 * shortened files are refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/mmfw/ErrorRecord.h"
#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/sound/MMSoundFormat.h"
#include "mmfw/sound/MMSoundResourceFile.h"
#include "support/mmfw/SoundFileWriter.h"

namespace {

// Opens bytes as a sound file; null when the open fails.
struct OpenedFile {
    explicit OpenedFile(const std::vector<uint8_t>& bytes)
        : stream(bytes.data(), static_cast<int32_t>(bytes.size()))
    {
        // The last error is shared state: it is cleared first so that an older one is not taken
        // for this open's, and again once the code is saved, so that none is left for the next
        // test.
        ClearErrors();
        if (file.OpenStream(&stream, "", "test.mma", false, false))
            opened = true;
        error = MMGetLastResourceError().code;
        ClearErrors();
    }
    // Declared before file, so that it is destroyed after the file that was opened on it.
    UUMemoryStream stream;
    MMSoundResourceFile file;
    bool opened = false;
    int32_t error = 0;
};

TestSound Pcm(int32_t frames, bool streamed = false)
{
    // Each frame is one 16-bit sample, so the sound has 2 * frames bytes.
    TestSound s;
    s.samples = TestTone(frames, 1, 22050);
    s.streaming = streamed ? 1 : 0;
    return s;
}

TEST(MMSoundResourceFile, ReadsTheTablesInEitherByteOrder)
{
    for (const bool big : {false, true}) {
        SoundFileWriter writer(big, 3);
        TestSound a = Pcm(100);
        a.attached = {1, 2, 3};
        writer.AddSound(a);
        TestSound b;
        // Rate code 2 comes back as format value 4 and code 0 as 1, that is, 1 shifted left by the
        // code.
        b.rateCode = 2;
        b.stereo = true;
        b.kind = 1;
        b.streaming = 2;
        b.samples = TestTone(50, 2, 44100);
        writer.AddSound(b);
        TestSound c;
        c.rateCode = 0;
        c.sixteenBit = false;
        c.samples8 = std::vector<uint8_t>(30, 0x80);
        // The stored 0 must be read as a ratio of 1, as checked below.
        c.rawCompressionByte = 0; // PCM with a stored ratio of 0
        writer.AddSound(c);
        OpenedFile f(writer.Build());
        ASSERT_TRUE(f.opened) << big;
        const MMSoundResourceFile& file = f.file;
        EXPECT_EQ(file.IsBigEndian(), big);
        EXPECT_EQ(file.GetFileNumber(), 3);
        EXPECT_EQ(file.GetFormat(0), 2u | kMMSound16Bit);
        EXPECT_EQ(file.GetFormat(1), 4u | kMMSound16Bit | kMMSoundStereo);
        EXPECT_EQ(file.GetFormat(2), 1u);
        EXPECT_FALSE(file.IsStreamed(0));
        EXPECT_TRUE(file.IsStreamed(1));
        EXPECT_TRUE(file.HasAttachedData(0));
        EXPECT_EQ(file.GetAttachedSize(0), 3u);
        EXPECT_EQ(file.GetAttachedSize(1), 0u);
        EXPECT_EQ(file.GetCompression(1), kMMSoundByteCoded);
        EXPECT_EQ(file.GetCompressionRatio(1), 2);
        EXPECT_EQ(file.GetCompressionRatio(2), 1);
        // PCM: the subfile less the attached data; compressed: the table.
        EXPECT_EQ(file.GetUnpackedSize(0), 200u);
        // 50 stereo frames of 16 bits are 50 * 2 * 2 = 200 bytes. Sound 0 reaches the same 200
        // another way: its subfile has 203, of which 3 are attached data.
        EXPECT_EQ(file.GetUnpackedSize(1), 200u);
        EXPECT_EQ(file.GetUnpackedSize(2), 30u);
        // An index outside the file gives 0 instead of reading the table.
        EXPECT_EQ(file.GetAttachedSize(-1), 0u);
    }
}

// At 13 concerned sounds 6 * 13 = 78 is below 80, so the table is sparse; at 14 it is 84 and the
// table is full. With none concerned no table is held at all, and lookups must still answer.
TEST(MMSoundResourceFile, SizeTablesAreHeldSparseOnlyWhenThatIsSmaller)
{
    struct Case {
        int32_t concerned;
        bool held;
        bool sparse;
    };
    // Of 20 sounds: sparse while 6k < 80.
    for (const Case c : {Case{0, false, false}, Case{3, true, true}, Case{13, true, true}, Case{14, true, false},
                         Case{20, true, false}}) {
        SoundFileWriter writer;
        // 7 and 20 share no factor, so i * 7 % 20 takes each value from 0 to 19 once and exactly
        // c.concerned sounds are chosen. For 3 these are sounds 0, 3 and 6.
        for (int32_t i = 0; i < 20; ++i) {
            TestSound s = Pcm(10);
            // Spread over the file.
            const bool concerned = (i * 7) % 20 < c.concerned;
            if (concerned) {
                // The sizes are never 0 and all differ, so a lookup that lands on a neighbour's
                // entry is noticed. The changed kind puts the same sounds into the unpacked-size
                // table.
                s.attached = std::vector<uint8_t>(static_cast<size_t>(i + 1), 9);
                s.kind = 1;
            }
            writer.AddSound(s);
        }
        OpenedFile f(writer.Build());
        ASSERT_TRUE(f.opened);
        for (const MMSoundSizeTable* table : {&f.file.GetAttachedSizes(), &f.file.GetUnpackedSizes()}) {
            EXPECT_EQ(table->IsHeld(), c.held) << c.concerned;
            EXPECT_EQ(table->IsSparse(), c.sparse) << c.concerned;
        }
        for (int32_t i = 0; i < 20; ++i) {
            const bool concerned = (i * 7) % 20 < c.concerned;
            EXPECT_EQ(f.file.GetAttachedSize(i), concerned ? static_cast<uint32_t>(i + 1) : 0u) << i;
            // 10 frames of 2 bytes, whether the size is worked out from the subfile or read from
            // the table.
            EXPECT_EQ(f.file.GetUnpackedSize(i), 20u) << i;
        }
    }
}

TEST(MMSoundResourceFile, BadExtensionsAreRefusedWithTheSoundCodes)
{
    SoundFileWriter writer;
    writer.AddSound(Pcm(10));
    writer.SetVersion(7);
    EXPECT_EQ(OpenedFile(writer.Build()).error, kMMSoundErrorBase + kMMErrorBadVersionNumber);
    writer.SetVersion(8);
    EXPECT_TRUE(OpenedFile(writer.Build()).opened);
    // Every cut of the file fails with a sound-file error.
    const std::vector<uint8_t> bytes = writer.Build();
    // The writer is at the accepted version 8 by now, so no cut fails for its version number. The
    // loop stops one byte short of the whole file, which would open.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        OpenedFile f(part);
        EXPECT_FALSE(f.opened) << cut;
        EXPECT_GE(f.error, kMMSoundErrorBase) << cut;
        EXPECT_LE(f.error, kMMSoundErrorBase + kMMErrorBadSeek) << cut;
    }
}

} // namespace
