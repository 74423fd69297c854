/*
 * Opens a resource container, checks its header and offset table, and can write header and
 * checksum back. Open and OpenStream differ in where the stream comes from; both end in
 * OpenCommon, which calls the virtual ReadHeader. The derived version runs the base one first and
 * reads on from the position it leaves. Failures are reported before Reset runs, because Reset
 * empties the folder and name that the report uses.
 */
#include "mmfw/resource/MMResourceFile.h"

#include <cstring>

#include "foundation/uu/UUCRC32.h"
#include "foundation/uu/UUCopyString.h"
#include "mmfw/resource/MMTimeStamp.h"

MMGenericResourceFile::MMGenericResourceFile(int32_t errorBase) : stream_(&file_), errorBase_(errorBase) {}

MMGenericResourceFile::~MMGenericResourceFile()
{
    // A virtual call made in a destructor stops at this class, so only the base Reset runs; the
    // tables of a derived class are already destroyed.
    if (open_)
        Reset(false, false);
}

void MMGenericResourceFile::Detach()
{
    if (open_)
        Close(false);
}

bool MMGenericResourceFile::IsGood() const
{
    return good_ && stream_->GetError() == 0;
}

bool MMGenericResourceFile::IsBigEndian() const
{
    return stream_->GetByteOrder() == UUByteOrderBigEndian;
}

uint32_t MMGenericResourceFile::GetSubfileOffset(int32_t i) const
{
    // Entry i + 1 must exist too, as the table holds one offset more than there are subfiles. With
    // offsets 52, 100, 180, index 2 gives 0, not the end mark 180.
    if (i < 0 || i >= subfileCount_ || i + 1 >= offsets_.GetCount())
        return 0;
    return offsets_[i];
}

uint32_t MMGenericResourceFile::GetSubfileSize(int32_t i) const
{
    if (i < 0 || i >= subfileCount_ || i + 1 >= offsets_.GetCount())
        return 0;
    // The next offset ends this subfile: 180 - 100 = 80 bytes for index 1. ReadHeader refuses
    // decreasing offsets, so the unsigned difference does not wrap for an opened file.
    return offsets_[i + 1] - offsets_[i];
}

bool MMGenericResourceFile::ReportError(int32_t relative)
{
    return MMReportError(errorBase_ + relative, directory_, fileName_, stream_->GetError());
}

bool MMGenericResourceFile::CheckStream(int32_t relative)
{
    return stream_->GetError() == 0 ? true : ReportError(relative);
}

bool MMGenericResourceFile::Open(const UUDirectory& directory, const char* name, bool wantsNames,
                                 bool verifyChecksum)
{
    if (open_)
        Reset(false, false);
    directory_ = directory;
    UUCopyString(name, fileName_, sizeof fileName_);
    good_ = true;
    stream_ = &file_;
    ownsStream_ = true;
    file_.SetError(0);
    if (!file_.Open(directory, name, UUFileModeRead)) {
        ReportError(kMMErrorBadOpenForRead);
        Reset(false, true);
        return false;
    }
    return OpenCommon(wantsNames, verifyChecksum);
}

bool MMGenericResourceFile::OpenStream(UURandomAccessStream* stream, const char* directory, const char* name,
                                       bool wantsNames, bool verifyChecksum)
{
    if (open_)
        Reset(false, false);
    directory_.Set(directory != nullptr ? directory : "");
    UUCopyString(name, fileName_, sizeof fileName_);
    good_ = true;
    if (stream == nullptr) {
        ReportError(kMMErrorBadOpenForRead);
        Reset(false, true);
        return false;
    }
    stream_ = stream;
    ownsStream_ = false;
    stream_->SetError(0);
    if (!stream_->Seek(0, UUSeekStart)) {
        ReportError(kMMErrorBadOpenForRead);
        Reset(false, true);
        return false;
    }
    return OpenCommon(wantsNames, verifyChecksum);
}

bool MMGenericResourceFile::OpenCommon(bool wantsNames, bool verifyChecksum)
{
    // Both flags are stored before ReadHeader, which consults them for the checksum test and for
    // sizing the name tables.
    wantsNames_ = wantsNames;
    verifyChecksum_ = verifyChecksum;
    open_ = true;
    if (!stream_->GetSize(&fileSize_) || !stream_->Seek(0, UUSeekStart)) {
        ReportError(kMMErrorBadSeek);
        Reset(false, true);
        return false;
    }
    if (!ReadHeader()) {
        Reset(false, true);
        return false;
    }
    return true;
}

// Computes the CRC from byte 24 to the end; the checksum itself sits in bytes 20 to 23, outside
// the sum. On success the stream is back at byte 24, where ReadHeader goes on with the file
// number.
bool MMGenericResourceFile::VerifyChecksum()
{
    int64_t size = -1;
    if (!stream_->Seek(0, UUSeekEnd, &size) || !stream_->Seek(kChecksumStart, UUSeekStart))
        return ReportError(kMMErrorBadSeek);
    if (size < kChecksumStart || size - kChecksumStart > INT32_MAX)
        return ReportError(kMMErrorBadRead);
    UUCRC32 crc;
    const uint32_t computed = crc.Update(*stream_, size - kChecksumStart, 0);
    if (stream_->GetError() != 0)
        return ReportError(kMMErrorBadRead);
    if (computed != checksum_)
        return ReportError(kMMErrorBadChecksum);
    if (!stream_->Seek(kChecksumStart, UUSeekStart))
        return ReportError(kMMErrorBadSeek);
    return true;
}

bool MMGenericResourceFile::ReadHeader()
{
    UURandomAccessStream& s = *stream_;
    char signature[kSignatureSize];
    if (!s.Read(signature, kSignatureSize))
        return ReportError(kMMErrorBadHeader);
    // The stored text counts up to its NUL; what follows it does not matter.
    const char* expected = GetSignature();
    // Comparing length + 1 bytes takes in the NUL, so a stored text that merely starts with the
    // expected one fails. The length test keeps memcmp inside the 16 bytes read.
    const std::size_t length = std::strlen(expected);
    if (length >= kSignatureSize || std::memcmp(signature, expected, length + 1) != 0)
        return ReportError(kMMErrorBadHeader);
    uint16_t version = 0;
    if (!s.ReadByteOrderMark() || !s.ReadShort(version) || version != kFormatVersion)
        return ReportError(kMMErrorBadHeader);
    if (!s.ReadLong(checksum_))
        return ReportError(kMMErrorBadRead);
    if (verifyChecksum_ && !VerifyChecksum())
        return false;
    s.ReadShort(fileNumber_);
    s.ReadLong(stampA_);
    s.ReadLong(stampB_);
    s.ReadShort(subfileCount_);
    // Marks the header as read from an existing file; Close then writes nothing, even with save
    // set.
    headerState_ = -1;
    if (!CheckStream(kMMErrorBadRead))
        return false;
    if (subfileCount_ < 0)
        return ReportError(kMMErrorBadHeader);
    const int32_t n = subfileCount_;
    // Tested before the allocation, so a count the file cannot back costs no memory. Three
    // subfiles need 4 * 4 = 16 bytes; the extra offset marks the end of the last one.
    if (!s.CheckRemaining(4 * static_cast<int64_t>(n + 1)))
        return ReportError(kMMErrorBadRead);
    if (!AllocateTables())
        return ReportError(kMMErrorBadRead);
    if (!s.ReadLongs(offsets_.Begin(), n + 1))
        return ReportError(kMMErrorBadRead);
    // Subfiles lie after the offsets, in order, inside the file.
    const int64_t tableEnd = kOffsetsStart + 4 * static_cast<int64_t>(n + 1);
    // For three subfiles the table ends at 36 + 16 = 52, so the first may not start below 52. With
    // no subfiles only the test against the file size applies.
    if (n > 0 && offsets_[0] < tableEnd)
        return ReportError(kMMErrorBadHeader);
    for (int32_t i = 0; i < n; ++i)
        if (offsets_[i + 1] < offsets_[i])
            return ReportError(kMMErrorBadHeader);
    if (offsets_[n] > fileSize_)
        return ReportError(kMMErrorBadHeader);
    return true;
}

bool MMGenericResourceFile::AllocateTables()
{
    offsets_.Clear();
    offsets_.Insert(0, subfileCount_ + 1, 0xFFFFFFFFu);
    return true;
}

// Writes the fields in the order ReadHeader takes them. The checksum written here is just the
// current checksum_; Close replaces it once the bytes it covers are in place.
bool MMGenericResourceFile::WriteHeader()
{
    UURandomAccessStream& s = *stream_;
    char signature[kSignatureSize] = {};
    UUCopyString(GetSignature(), signature, kSignatureSize);
    const int16_t n = subfileCount_;
    s.Seek(0, UUSeekStart);
    s.Write(signature, kSignatureSize);
    s.WriteByteOrderMark();
    s.WriteShort(kFormatVersion);
    s.WriteLong(checksum_);
    s.WriteShort(fileNumber_);
    s.WriteLong(stampA_);
    s.WriteLong(stampB_);
    s.WriteShort(n);
    // A table too short for the count sets a stream error instead of being read past its end;
    // CheckStream then reports it.
    if (offsets_.GetCount() >= n + 1)
        s.WriteLongs(offsets_.Begin(), n + 1);
    else
        s.SetError(UUStreamErrorBadParameter);
    return CheckStream(kMMErrorBadWrite);
}

bool MMGenericResourceFile::Close(bool save)
{
    if (!open_)
        return true;
    if (save && headerState_ != -1) {
        if (!WriteHeader()) {
            Reset(true, true);
            return false;
        }
        // The sum covers the header fields from byte 24 on, so it is taken after WriteHeader and
        // then patched in at byte 20.
        UURandomAccessStream& s = *stream_;
        int64_t size = -1;
        s.Seek(0, UUSeekEnd, &size);
        s.Seek(kChecksumStart, UUSeekStart);
        uint32_t checksum = 0;
        if (s.GetError() == 0 && size >= kChecksumStart && size - kChecksumStart <= INT32_MAX) {
            UUCRC32 crc;
            checksum = crc.Update(s, size - kChecksumStart, 0);
        }
        s.Seek(20, UUSeekStart);
        s.WriteLong(checksum);
        if (s.GetError() != 0) {
            ReportError(kMMErrorBadWrite);
            Reset(true, true);
            return false;
        }
        checksum_ = checksum;
        // Closed here because Reset ignores the result of Close; a failure at this point is still
        // reported, and the file is deleted.
        if (ownsStream_ && !file_.Close()) {
            ReportError(kMMErrorBadClose);
            Reset(true, true);
            return false;
        }
    }
    Reset(false, false);
    return true;
}

bool MMGenericResourceFile::Reset(bool deleteFile, bool markBad)
{
    offsets_.Clear();
    subfileCount_ = 0;
    // The file is closed before it is deleted, and folder and name are cleared only after that
    // use. A caller's stream is neither closed nor deleted.
    if (ownsStream_ && file_.IsOpen())
        file_.Close();
    if (deleteFile && ownsStream_ && directory_.IsValid())
        UUDeleteEntry(directory_, fileName_);
    // Lets go of a caller's stream, which need not outlive the open file, so a later IsGood does
    // not touch it.
    stream_ = &file_;
    ownsStream_ = true;
    directory_.Clear();
    fileName_[0] = '\0';
    fileSize_ = 0;
    if (markBad)
        good_ = false;
    open_ = false;
    return IsGood();
}

bool MMGenericResourceFile::ReadSectionVersion(uint16_t expected)
{
    uint16_t version = 0;
    if (!stream_->ReadShort(version))
        return ReportError(kMMErrorBadRead);
    if (version != expected)
        return ReportError(kMMErrorBadVersionNumber);
    return true;
}

bool MMGenericResourceFile::CheckTimeStamp()
{
    if (MMIsTimeStampAccepted(GetKind(), fileNumber_, stampA_, stampB_))
        return true;
    return ReportError(kMMErrorBadTimeStamp);
}

// The base version has already sized names_ and values_ through the virtual AllocateTables and
// left the stream just after the offsets, where this section's version stands.
bool MMResourceFileWithNamedSubfiles::ReadHeader()
{
    if (!MMGenericResourceFile::ReadHeader())
        return false;
    if (!ReadSectionVersion(0))
        return false;
    UURandomAccessStream& s = Stream();
    const int32_t n = subfileCount_;
    if (WantsNames()) {
        if (!s.CheckRemaining(36 * static_cast<int64_t>(n)))
            return ReportError(kMMErrorBadRead);
        if (n > 0) {
            s.Read(names_.Begin(), kNameSize * n);
            s.ReadLongs(values_.Begin(), n);
        }
        // The file need not end a name with NUL; forcing the last byte leaves a C string of at
        // most 31 characters.
        for (Name& name : names_)
            name.text[kNameSize - 1] = '\0';
    } else {
        // Skips names and values, so the extension is read from the same place either way. For
        // three subfiles that is 36 + 16 + 2 + 108 = 162.
        s.Seek(GetExtensionStart(), UUSeekStart);
    }
    return CheckStream(kMMErrorBadRead);
}

bool MMResourceFileWithNamedSubfiles::WriteHeader()
{
    if (!MMGenericResourceFile::WriteHeader())
        return false;
    UURandomAccessStream& s = Stream();
    const int32_t n = subfileCount_;
    s.WriteShort(static_cast<uint16_t>(0));
    if (names_.GetCount() == n && values_.GetCount() == n) {
        if (n > 0) {
            s.Write(names_.Begin(), kNameSize * n);
            s.WriteLongs(values_.Begin(), n);
        }
    } else {
        // Names not read: the section is written empty.
        const char zeros[kNameSize] = {};
        // Zeros keep the section at 36 bytes per subfile, so GetExtensionStart still holds for the
        // written file.
        for (int32_t i = 0; i < n; ++i)
            s.Write(zeros, kNameSize);
        for (int32_t i = 0; i < n; ++i)
            s.WriteLong(static_cast<uint32_t>(0));
    }
    return CheckStream(kMMErrorBadWrite);
}

bool MMResourceFileWithNamedSubfiles::AllocateTables()
{
    if (!MMGenericResourceFile::AllocateTables())
        return false;
    // Both tables stay empty when names are not wanted; WriteHeader tells the two cases apart by
    // their counts.
    values_.Clear();
    names_.Clear();
    if (WantsNames()) {
        values_.Insert(0, subfileCount_, 0u);
        names_.Insert(0, subfileCount_, Name{});
    }
    return true;
}

bool MMResourceFileWithNamedSubfiles::Reset(bool deleteFile, bool markBad)
{
    values_.Clear();
    names_.Clear();
    return MMGenericResourceFile::Reset(deleteFile, markBad);
}
