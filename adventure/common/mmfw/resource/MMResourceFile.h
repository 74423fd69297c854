#pragma once
// Resource container files. Every kind (scripts, pictures, sounds, films)
// shares one header: signature, byte-order mark, format version, checksum,
// file number, two time stamps and a table of subfile offsets. Picture, sound
// and film files add a named-subfile section; each kind then reads its own
// extension. Subfile i is the resource with index i.
//
// Every value the header gives is checked against the file: a negative
// count, offsets that run backwards or past the end of the file, and counts
// larger than what the file holds fail the open with the kind's error code.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UURecoverableCDFile.h"
#include "foundation/uu/UUVector.h"
#include "mmfw/resource/MMResourceError.h"

class MMGenericResourceFile : public ALObject {
public:
    static constexpr uint16_t kFormatVersion = 3;
    static constexpr int32_t kSignatureSize = 16;
    static constexpr int32_t kChecksumStart = 24;
    // Offset of the subfile offsets.
    static constexpr int32_t kOffsetsStart = 36;

    // Not open, good, empty tables, header state 0.
    explicit MMGenericResourceFile(int32_t errorBase);
    virtual ~MMGenericResourceFile();
    MMGenericResourceFile(const MMGenericResourceFile&) = delete;
    MMGenericResourceFile& operator=(const MMGenericResourceFile&) = delete;

    // Before deletion: close without saving when open.
    virtual void Detach();
    // The three-letter kind ("MMS", "MMP", "MMA", "MMF").
    virtual const char* GetKind() const = 0;
    virtual const char* GetSignature() const = 0;
    virtual bool ReadHeader();
    virtual bool WriteHeader();
    virtual bool AllocateTables();
    // Empties the tables and closes; deletes the file when asked; clears the
    // good flag when asked. Returns IsGood.
    virtual bool Reset(bool deleteFile, bool markBad);

    // Opens folder + name read-only and reads the header; on failure the
    // error is reported and the object is closed and bad.
    bool Open(const UUDirectory& directory, const char* name, bool wantsNames, bool verifyChecksum);
    // The same over a stream the caller owns and keeps alive while the file
    // is open (tests and fuzzing read files from memory so). The folder and
    // name are only used in error reports.
    bool OpenStream(UURandomAccessStream* stream, const char* directory, const char* name, bool wantsNames,
                    bool verifyChecksum);
    // The time-stamp check of this build; false reports BAD_TIME_STAMP.
    bool CheckTimeStamp();
    // Writes a new file's header and checksum back when save is set.
    bool Close(bool save);
    // Records base + relative with the folder, the name and the stream's
    // error number. Returns false.
    bool ReportError(int32_t relative);

    bool IsGood() const;
    bool IsOpen() const { return open_; }
    int32_t GetErrorBase() const { return errorBase_; }
    const UUDirectory& GetDirectory() const { return directory_; }
    const char* GetFileName() const { return fileName_; }
    uint32_t GetChecksum() const { return checksum_; }
    uint16_t GetFileNumber() const { return fileNumber_; }
    uint32_t GetTimeStampA() const { return stampA_; }
    uint32_t GetTimeStampB() const { return stampB_; }
    int16_t GetSubfileCount() const { return subfileCount_; }
    int16_t GetHeaderState() const { return headerState_; }
    bool IsBigEndian() const;
    // Subfile i (0..n-1) occupies [offset, offset + size); 0 for other i.
    uint32_t GetSubfileOffset(int32_t i) const;
    uint32_t GetSubfileSize(int32_t i) const;
    // The size of the open file (0 when closed).
    int64_t GetFileSize() const { return fileSize_; }
    // The stream the file reads (its own disc file, or the one given).
    UURandomAccessStream& Stream() { return *stream_; }
    bool WantsNames() const { return wantsNames_; }

protected:
    // Reports relative unless the stream kept an error meanwhile; for a run
    // of reads tested once.
    bool CheckStream(int32_t relative);
    // Reads the u16 version of a section or extension: a short read reports
    // BAD_READ, another value than expected BAD_VERSION_NUMBER.
    bool ReadSectionVersion(uint16_t expected);

private:
    bool OpenCommon(bool wantsNames, bool verifyChecksum);
    bool VerifyChecksum();

    bool good_ = true;
    UUDirectory directory_;
    char fileName_[kUUMaxPath] = "";
    UURecoverableCDFile file_;
    UURandomAccessStream* stream_;
    bool open_ = false;
    bool ownsStream_ = true;
    bool wantsNames_ = false;
    bool verifyChecksum_ = false;
    int16_t headerState_ = 0;
    int32_t errorBase_;
    int64_t fileSize_ = 0;

protected:
    uint32_t checksum_ = 0;
    uint16_t fileNumber_ = 0;
    uint32_t stampA_ = 0;
    uint32_t stampB_ = 0;
    int16_t subfileCount_ = 0;
    UUVector<uint32_t> offsets_;
};

// Picture, sound and film files: a section of names and 32-bit values, one
// of each per subfile, after the offsets.
class MMResourceFileWithNamedSubfiles : public MMGenericResourceFile {
public:
    static constexpr int32_t kNameSize = 32;
    struct Name {
        char text[kNameSize];
    };

    explicit MMResourceFileWithNamedSubfiles(int32_t errorBase) : MMGenericResourceFile(errorBase) {}
    ~MMResourceFileWithNamedSubfiles() override = default;

    bool ReadHeader() override;
    bool WriteHeader() override;
    bool AllocateTables() override;
    bool Reset(bool deleteFile, bool markBad) override;

    // Read only when names are wanted; empty otherwise.
    const UUVector<uint32_t>& GetSubfileValues() const { return values_; }
    const UUVector<Name>& GetSubfileNames() const { return names_; }
    // Where the kind's extension begins.
    int64_t GetExtensionStart() const { return kOffsetsStart + 4 * (subfileCount_ + 1) + 2 + 36 * subfileCount_; }

private:
    UUVector<uint32_t> values_;
    UUVector<Name> names_;
};
