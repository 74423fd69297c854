#pragma once
// The package saver: owns one save file and a map of save packages, reads
// and verifies the file into the packages and writes them back.
//
// File layout (multi-byte values little-endian as written):
//   0    256 bytes  header text, then zero bytes up to 256
//   256  1 byte     version
//   257  2 bytes    byte-order mark "II" ("MM" is read too: every later
//                   16- and 32-bit value is then byte-swapped)
//   259  u32        checksum (UUCRC32 from 0) of every byte from 263 on
//   263  ...        the packages in ascending id order, back to back
//
// The saver keeps its file open with an exclusive lock from construction to
// deletion; a file that another program holds locked is treated as one that
// cannot be opened. A save never rewrites the file in place: it writes a
// temporary file beside it, writes it through to the disk and renames it
// over the save, so a failed or interrupted save leaves the old file whole.
// A file that fails to load is never cut: when it held anything, its bytes
// are kept under a free name "<name>.damaged" (named on the error stream)
// before the first save replaces it.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUDirectory.h"
#include "foundation/uu/UUFile.h"
#include "foundation/uu/UUMap.h"
#include "foundation/uu/UUOwned.h"
#include "game/TBSavePackage.h"

class TBPackageSaver : public ALObject {
public:
    static constexpr int32_t kHeaderSize = 256;
    // Where the checksum and the packages start.
    static constexpr int64_t kChecksumPosition = 259;
    static constexpr int64_t kPackagesPosition = 263;

    // Opens folder + name (created when missing) and locks it. An open or a
    // lock that fails is kept in the file's error and makes loading and
    // saving fail.
    TBPackageSaver(const UUDirectory& folder, const char* fileName, const char* headerText, uint8_t version);
    virtual ~TBPackageSaver();
    TBPackageSaver(const TBPackageSaver&) = delete;
    TBPackageSaver& operator=(const TBPackageSaver&) = delete;

    // Stores the package under the id, deleting one stored there before.
    void AddPackage(TBSavePackage* package, int32_t id);
    // Null when no package has the id.
    TBSavePackage* GetPackage(int32_t id) const;

    // Reads and verifies the file and fills every package; on failure every
    // package is reset, and false.
    bool Load();
    // Replaces the file with the packages; false (the old file kept, the
    // packages as they are) on failure.
    bool Save();

    const UUFile& GetFile() const { return *file_; }
    // The file failed to load and held bytes, which the next save keeps.
    bool IsDamaged() const { return damaged_; }

protected:
    // Header, version and mark, then a zero checksum; records the
    // checksum's position.
    bool WriteHeader(UURandomAccessStream& stream);
    // Reads and checks header, version, mark and checksum.
    bool ReadHeader(UURandomAccessStream& stream);
    // The checksum of the bytes from the position to the end; the position
    // is kept. 0 and a stream error when they cannot be read.
    uint32_t ComputeChecksum(UURandomAccessStream& stream) const;
    // After a failed load: the error cleared, every package reset, and a
    // file that held bytes marked to be kept.
    void ResetAfterFailure();

private:
    bool WriteAll(UURandomAccessStream& stream);
    // Moves the damaged file to a free "<name>.damaged" name; false when
    // none can be had.
    bool KeepDamagedFile(char* keptName, int32_t size);

    char header_[kHeaderSize];
    uint8_t version_;
    UUDirectory folder_;
    char fileName_[kUUMaxPath];
    UUOwned<UUFile> file_;
    int64_t checksumPosition_ = 0;
    mutable UUMap<int32_t, UUOwned<TBSavePackage>> packages_;
    bool damaged_ = false;
};
