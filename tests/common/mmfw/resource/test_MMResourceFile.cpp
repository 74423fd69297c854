/*
 * Builds small resource containers with ResourceContainerWriter, opens them through a minimal
 * sound kind and checks what the reader accepts, which error it reports and what it writes back.
 * Typically a test takes the three-subfile container from MakeSoundWriter, damages a field or cuts
 * the bytes, and passes the result to OpenBytes, which loads it into the fixture's memory stream.
 * Expected failures go through ExpectFailure, which compares the first entry of the error record.
 * That record and the time stamp table outlast a single file object, so the fixture resets both
 * between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/resource/MMResourceFile.h"
#include "mmfw/resource/MMTimeStamp.h"
#include "support/foundation/TempFolder.h"
#include "support/mmfw/ErrorRecord.h"
#include "support/mmfw/ResourceContainerWriter.h"

namespace {

// A kind with the named-subfile section and no extension of its own.
class TestSoundFile : public MMResourceFileWithNamedSubfiles {
public:
    // The reader adds this base to its relative codes, so a bad header in this kind is reported as
    // kMMSoundErrorBase + kMMErrorBadHeader.
    TestSoundFile() : MMResourceFileWithNamedSubfiles(kMMSoundErrorBase) {}
    // The kind is the middle part of the time stamp key: with file number 0x0104 the key looked up
    // is MM_TIMESTAMP_MMA_0104.
    const char* GetKind() const override { return "MMA"; }
    // Must equal the text given to the writer in MakeSoundWriter, or the opens below fail with a
    // bad header.
    const char* GetSignature() const override { return "MMFW Sounds"; }
};

// Three subfiles need four offsets, so the section version starts at 36 + 4 * 4 = 52. Two bytes of
// version and 36 bytes of name and value for each subfile bring the header to 162. The empty
// middle subfile makes two neighbouring offsets equal, which the reader has to accept, and 300 is
// a size that does not fit in one byte.
ResourceContainerWriter MakeSoundWriter(bool big)
{
    ResourceContainerWriter w("MMFW Sounds");
    w.SetBigEndian(big);
    w.SetNamedSubfiles(true);
    w.SetFileNumber(0x0104);
    w.SetTimeStamps(0x11223344, 0x55667788);
    w.AddSubfile({1, 2, 3}, "first", 0xA1);
    w.AddSubfile({}, "empty", 0xA2);
    w.AddSubfile(std::vector<uint8_t>(300, 7), "third", 0xA3);
    return w;
}

class ResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override { ClearErrors(); }
    void TearDown() override
    {
        // Null brings back the built-in table; a table left set by one test would decide the stamp
        // checks of the next.
        MMSetTimeStampTable(nullptr);
        ClearErrors();
    }

    // Opens bytes from memory; the stream lives in the fixture.
    bool OpenBytes(TestSoundFile& file, const std::vector<uint8_t>& bytes, bool names = false, bool verify = false)
    {
        // Replaces the bytes under any file opened earlier on this stream. Such a file can still
        // be asked for the fields it has read, but its stream now holds other content.
        stream_.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
        return file.OpenStream(&stream_, "/data/", "Tbsnd.mma", names, verify);
    }
    // Expects the open of bytes to fail with base + relative.
    void ExpectFailure(const std::vector<uint8_t>& bytes, int32_t relative, bool names = false)
    {
        // The first error is the one kept, so without this a loop of failures would keep comparing
        // against its first round.
        ClearErrors();
        TestSoundFile file;
        EXPECT_FALSE(OpenBytes(file, bytes, names));
        EXPECT_EQ(FirstError().code, kMMSoundErrorBase + relative);
        EXPECT_STREQ(FirstError().fileName, "Tbsnd.mma");
        EXPECT_STREQ(FirstError().folder, "/data/");
        // A failed open leaves the object closed as well as not good, whichever step of the header
        // failed.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.IsGood());
    }

    // Destroyed after the locals of the test body, so it outlives the files that were opened on
    // it.
    UUMemoryStream stream_;
};

TEST_F(ResourceFileTest, ReadsTheHeaderInEitherByteOrder)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        ResourceContainerWriter w = MakeSoundWriter(big);
        TestSoundFile file;
        ASSERT_TRUE(OpenBytes(file, w.Build(), true));
        EXPECT_TRUE(file.IsGood());
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.IsBigEndian(), big);
        EXPECT_EQ(file.GetHeaderState(), -1);
        EXPECT_EQ(file.GetFileNumber(), 0x0104);
        EXPECT_EQ(file.GetTimeStampA(), 0x11223344u);
        EXPECT_EQ(file.GetTimeStampB(), 0x55667788u);
        ASSERT_EQ(file.GetSubfileCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(file.GetSubfileOffset(i), w.SubfileOffset(i));
            EXPECT_EQ(file.GetSubfileSize(i), w.GetSubfile(i).data.size());
        }
        // Index 3 is the end offset in the table but not a subfile, so it gives 0, as a negative
        // index does.
        EXPECT_EQ(file.GetSubfileOffset(3), 0u);
        EXPECT_EQ(file.GetSubfileSize(-1), 0u);
        ASSERT_EQ(file.GetSubfileNames().GetCount(), 3);
        EXPECT_STREQ(file.GetSubfileNames()[2].text, "third");
        EXPECT_EQ(file.GetSubfileValues()[1], 0xA2u);
        // The reader stands at the kind's extension.
        int64_t at = -1;
        ASSERT_TRUE(file.Stream().Tell(&at));
        // With three subfiles and no extension data this is 162. A derived kind reads its own
        // fields from here, so the position is part of what an open promises.
        EXPECT_EQ(at, static_cast<int64_t>(w.FieldOffset(ResourceContainerWriter::Field::Extension)));
        EXPECT_EQ(file.GetExtensionStart(), at);
        // Closing ends IsOpen but leaves IsGood set: a file that was read without error stays
        // good.
        EXPECT_TRUE(file.Close(false));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.IsGood());
    }
    // Neither byte order may leave an entry in the error record, even one that did not fail the
    // open.
    EXPECT_EQ(FirstError().code, 0);
}

TEST_F(ResourceFileTest, WithoutNamesTheSectionIsSkipped)
{
    ResourceContainerWriter w = MakeSoundWriter(false);
    TestSoundFile file;
    ASSERT_TRUE(OpenBytes(file, w.Build(), false));
    EXPECT_EQ(file.GetSubfileNames().GetCount(), 0);
    EXPECT_EQ(file.GetSubfileValues().GetCount(), 0);
    int64_t at = -1;
    ASSERT_TRUE(file.Stream().Tell(&at));
    // 42 is the size with no subfiles, and each subfile adds a 4-byte offset and a 36-byte name
    // entry. The reader ends at 162 just as when names are read, so the extension is found either
    // way.
    EXPECT_EQ(at, 42 + 40 * 3);
}

TEST_F(ResourceFileTest, EmptyFileHasOneOffset)
{
    ResourceContainerWriter w("MMFW Sounds");
    w.SetNamedSubfiles(true);
    const std::vector<uint8_t> bytes = w.Build();
    // The offset table has one entry more than the count, so even an empty file carries the end
    // offset: 36 fixed bytes, one offset and the section version.
    EXPECT_EQ(bytes.size(), 36u + 4 + 2);
    TestSoundFile file;
    ASSERT_TRUE(OpenBytes(file, bytes, true));
    EXPECT_EQ(file.GetSubfileCount(), 0);
    EXPECT_EQ(file.GetSubfileSize(0), 0u);
}

TEST_F(ResourceFileTest, SignatureComparesUpToItsZero)
{
    ResourceContainerWriter w = MakeSoundWriter(false);
    // The bytes after the zero at position 11 are junk, and the signature must still match.
    std::vector<uint8_t> signature = {'M', 'M', 'F', 'W', ' ', 'S', 'o', 'u', 'n', 'd', 's', 0, 'x', 'y', 'z', 1};
    w.SetRawSignature(signature);
    TestSoundFile file;
    EXPECT_TRUE(OpenBytes(file, w.Build()));

    // The list covers a text one letter short, one letter long, another kind, another case, and a
    // field whose 16 bytes hold no zero at all.
    const char* wrong[] = {"MMFW Sound", "MMFW Soundsx", "MMFW Pictures", "mmfw sounds", "MMFW SoundsXXXXX"};
    for (const char* text : wrong) {
        SCOPED_TRACE(text);
        std::vector<uint8_t> field(text, text + std::strlen(text));
        w.SetRawSignature(field);
        ExpectFailure(w.Build(), kMMErrorBadHeader);
    }
}

TEST_F(ResourceFileTest, DamagedHeaderFields)
{
    struct Case {
        const char* name;
        void (*damage)(ResourceContainerWriter&);
        int32_t relative;
    };
    // The code tells which check stopped the open. A count of 0x7FFF asks for 32768 offsets,
    // 131072 bytes, so the table read runs short and gives a bad read, while a negative count is
    // refused as a bad header. Offsets must not decrease, must not point into the header and must
    // not pass the end of the file; one byte too far is enough to fail.
    const Case cases[] = {
        {"version 2", [](ResourceContainerWriter& w) { w.SetVersion(2); }, kMMErrorBadHeader},
        {"version 4", [](ResourceContainerWriter& w) { w.SetVersion(4); }, kMMErrorBadHeader},
        {"mark IM", [](ResourceContainerWriter& w) { w.SetRawMark(0x4D49); }, kMMErrorBadHeader},
        {"mark 0", [](ResourceContainerWriter& w) { w.SetRawMark(0); }, kMMErrorBadHeader},
        {"section version 1", [](ResourceContainerWriter& w) { w.SetSectionVersion(1); }, kMMErrorBadVersionNumber},
        {"negative count", [](ResourceContainerWriter& w) { w.SetRawCount(-1); }, kMMErrorBadHeader},
        {"count beyond the file", [](ResourceContainerWriter& w) { w.SetRawCount(0x7FFF); }, kMMErrorBadRead},
        {"offsets backwards", [](ResourceContainerWriter& w) { w.SetRawOffset(2, w.SubfileOffset(1) - 1); },
         kMMErrorBadHeader},
        {"offset inside the header", [](ResourceContainerWriter& w) { w.SetRawOffset(0, 8); }, kMMErrorBadHeader},
        {"end past the file", [](ResourceContainerWriter& w) { w.SetRawOffset(3, w.SubfileOffset(3) + 1); },
         kMMErrorBadHeader},
        {"offset far past the file", [](ResourceContainerWriter& w) { w.SetRawOffset(1, 0xFFFFFFF0u); },
         kMMErrorBadHeader},
    };
    for (bool big : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (big ? " MM" : " II"));
            // A fresh writer for each case keeps one kind of damage from carrying over into the
            // next.
            ResourceContainerWriter w = MakeSoundWriter(big);
            c.damage(w);
            ExpectFailure(w.Build(), c.relative);
        }
    }
}

TEST_F(ResourceFileTest, TruncationAtEveryByteOfTheHeader)
{
    for (bool names : {false, true}) {
        ResourceContainerWriter w = MakeSoundWriter(false);
        const std::vector<uint8_t> whole = w.Build();
        // This is 52 for three subfiles, the first byte after the offset table.
        const std::size_t offsetsEnd = w.FieldOffset(ResourceContainerWriter::Field::SectionVersion);
        // The full size is left out, so each cut lacks at least one byte and must fail.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            // Up to the version the header is bad; up to the end of the
            // offsets a read is short; after that the offsets run past the
            // end of the cut file.
            const int32_t expected = cut < 20 ? kMMErrorBadHeader
                                     : cut < offsetsEnd ? kMMErrorBadRead
                                                        : kMMErrorBadHeader;
            // The same code is expected with and without names. For cuts from 52 on this means the
            // offsets are checked against the file size before the named section is read;
            // otherwise reading names would give a bad read.
            ExpectFailure(bytes, expected, names);
        }
    }
}

TEST_F(ResourceFileTest, TruncatedNamedSectionFailsOnlyWhenNamesAreRead)
{
    // Empty subfiles whose offsets all point at the end of the offsets, so
    // the offsets stay valid while the section is cut.
    ResourceContainerWriter w("MMFW Sounds");
    w.SetNamedSubfiles(true);
    w.AddSubfile({}, "a");
    w.AddSubfile({}, "b");
    const uint32_t tableEnd = 36 + 4 * 3;
    for (int32_t i = 0; i <= 2; ++i)
        w.SetRawOffset(i, tableEnd);
    const std::vector<uint8_t> whole = w.Build();
    // The section version takes bytes 48 and 49 and the two name entries run to 122, so each cut
    // from 48 to 121 breaks the section somewhere.
    for (std::size_t cut = tableEnd; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ExpectFailure(bytes, kMMErrorBadRead, true);
        TestSoundFile file;
        // Without names only the section version is read.
        EXPECT_EQ(OpenBytes(file, bytes, false), cut >= tableEnd + 2);
    }
}

TEST_F(ResourceFileTest, ChecksumIsVerifiedOnlyWhenAsked)
{
    ResourceContainerWriter w = MakeSoundWriter(false);
    {
        TestSoundFile file;
        ASSERT_TRUE(OpenBytes(file, w.Build(), false, true));
        // The sum starts at byte 24, after the signature, mark, version and the checksum field
        // itself, and runs to the end of the file.
        EXPECT_EQ(file.GetChecksum(), ResourceChecksum(w.Build().data() + 24, w.Build().size() - 24));
    }
    w.SetRawChecksum(0x12345678);
    {
        TestSoundFile file;
        EXPECT_TRUE(OpenBytes(file, w.Build(), false, false));
        EXPECT_EQ(file.GetChecksum(), 0x12345678u);
    }
    ClearErrors();
    TestSoundFile file;
    // The same bytes opened a moment ago without the check, so the failure comes from the checksum
    // alone.
    EXPECT_FALSE(OpenBytes(file, w.Build(), false, true));
    EXPECT_EQ(FirstError().code, kMMSoundErrorBase + kMMErrorBadChecksum);
}

TEST_F(ResourceFileTest, TimeStampCheckUsesTheBuildTable)
{
    static const MMTimeStampEntry table[] = {{"MM_TIMESTAMP_MMA_0104", 0x55667788}, {nullptr, 0}};
    ResourceContainerWriter w = MakeSoundWriter(false);
    TestSoundFile file;
    ASSERT_TRUE(OpenBytes(file, w.Build()));
    EXPECT_TRUE(file.CheckTimeStamp()); // empty table
    MMSetTimeStampTable(table);
    EXPECT_TRUE(file.CheckTimeStamp()); // stamp B matches
    // Neither 1 nor 2 equals the listed stamp, and one match would have been enough.
    w.SetTimeStamps(1, 2);
    TestSoundFile other;
    ASSERT_TRUE(OpenBytes(other, w.Build()));
    EXPECT_FALSE(other.CheckTimeStamp());
    EXPECT_EQ(FirstError().code, kMMSoundErrorBase + kMMErrorBadTimeStamp);
    EXPECT_STREQ(FirstError().fileName, "Tbsnd.mma");
}

TEST_F(ResourceFileTest, WritesHeadersLittleEndian)
{
    ResourceContainerWriter big = MakeSoundWriter(true);
    TestSoundFile file;
    ASSERT_TRUE(OpenBytes(file, big.Build(), true));
    // The header goes back into stream_, over the big-endian bytes the file was opened from.
    ASSERT_TRUE(file.WriteHeader());
    // The rewritten header is the little-endian form of the same fields.
    ResourceContainerWriter little = MakeSoundWriter(false);
    const std::vector<uint8_t> expected = little.Build();
    const std::size_t headerEnd = little.FieldOffset(ResourceContainerWriter::Field::Extension);
    ASSERT_GE(stream_.GetCount(), static_cast<int32_t>(headerEnd));
    for (std::size_t i = 0; i < headerEnd; ++i) {
        // The stored sum was taken over big-endian bytes, so it differs from the one the
        // little-endian writer computes.
        if (i >= 20 && i < 24)
            continue; // the checksum field is written as read
        EXPECT_EQ(stream_.GetData()[i], expected[i]) << "byte " << i;
    }
}

TEST_F(ResourceFileTest, ClosingAReadFileWritesNothingBack)
{
    // Big-endian on purpose: a header written back would come out little-endian and show up in the
    // byte comparison.
    ResourceContainerWriter w = MakeSoundWriter(true);
    const std::vector<uint8_t> bytes = w.Build();
    TestSoundFile file;
    ASSERT_TRUE(OpenBytes(file, bytes));
    EXPECT_EQ(file.GetFileSize(), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(file.Close(true));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFileSize(), 0); // a closed file has no size
    ASSERT_EQ(stream_.GetCount(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(stream_.GetData(), stream_.GetData() + bytes.size()), bytes);
    EXPECT_TRUE(file.Close(false)); // not open: nothing to do
}

TEST_F(ResourceFileTest, OpensFilesFromAFolder)
{
    TempFolder folder;
    ResourceContainerWriter w = MakeSoundWriter(false);
    ASSERT_TRUE(w.WriteFile(folder.Path("Tbsnd.mma").string()));
    TestSoundFile file;
    ASSERT_TRUE(file.Open(folder.Folder(), "Tbsnd.mma", false, false));
    EXPECT_EQ(file.GetSubfileSize(2), 300u);
    EXPECT_STREQ(file.GetFileName(), "Tbsnd.mma");
    EXPECT_STREQ(file.GetDirectory().Get(), folder.Folder().Get());
    file.Detach();
    EXPECT_FALSE(file.IsOpen());

    ClearErrors();
    TestSoundFile missing;
    EXPECT_FALSE(missing.Open(folder.Folder(), "Nothing.mma", false, false));
    EXPECT_EQ(FirstError().code, kMMSoundErrorBase + kMMErrorBadOpenForRead);
    EXPECT_STREQ(FirstError().fileName, "Nothing.mma");
    EXPECT_STREQ(FirstError().folder, folder.Folder().Get());
    // 2 is the system's code for a file that does not exist (ENOENT).
    EXPECT_EQ(FirstError().systemError, 2);
    EXPECT_FALSE(missing.IsGood());
}

TEST_F(ResourceFileTest, FirstReportedErrorWins)
{
    ResourceContainerWriter w = MakeSoundWriter(false);
    // The first file fails on its version. The version is then put right so that the second one
    // gets as far as the section version and fails with a different code, with no ClearErrors in
    // between.
    w.SetVersion(9);
    TestSoundFile a;
    EXPECT_FALSE(OpenBytes(a, w.Build()));
    w.SetVersion(3);
    w.SetSectionVersion(1);
    TestSoundFile b;
    EXPECT_FALSE(OpenBytes(b, w.Build()));
    EXPECT_EQ(FirstError().code, kMMSoundErrorBase + kMMErrorBadHeader);
    EXPECT_EQ(MMGetLastResourceError().code, kMMSoundErrorBase + kMMErrorBadVersionNumber);
}

} // namespace
