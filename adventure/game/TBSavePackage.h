#pragma once
// A save package: one part of a player's progress that the save file holds,
// written and read back in its own layout. The package list and the file
// are the package saver's (TBPackageSaver.h).
//
// The stored forms that packages share, in the save file's byte order:
//   byte list: u32 count n, then n bytes;
//   int list: u32 count n, then n i32;
//   i16 list: u32 count n, then n i16;
//   bool run of n: n bytes, written 0 or 1, read as nonzero = true;
//   point run of n: n 32-bit words, x in the low 16 bits and y in the high
//   16 bits, both signed.
// A count is checked against the bytes left to read before anything is
// sized by it: a count larger than what follows fails the read (error 38).
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

class TBStage;

class TBSavePackage : public ALObject {
public:
    // owner: the stage the package was made for.
    explicit TBSavePackage(TBStage* owner) : owner_(owner) {}
    virtual ~TBSavePackage() = default;
    TBSavePackage(const TBSavePackage&) = delete;
    TBSavePackage& operator=(const TBSavePackage&) = delete;

    // Each returns false as soon as one of its reads or writes fails or a
    // read value is out of range.
    virtual bool Read(UUReader& reader) = 0;
    virtual bool Write(UUWriter& writer) const = 0;
    // The state of a new player.
    virtual void Reset() = 0;

    TBStage* GetOwner() const { return owner_; }

private:
    TBStage* owner_;
};

// Reads a u32 count of elements of bytesEach bytes that must all follow in
// the reader; false (error 38) for a count beyond what is left.
bool TBReadCount(UUReader& reader, int32_t bytesEach, int32_t& count);
// Checks that count elements of bytesEach bytes are left to read.
bool TBCheckRun(UUReader& reader, int32_t count, int32_t bytesEach);

bool TBReadIntList(UUReader& reader, UUVector<int32_t>& values);
bool TBWriteIntList(UUWriter& writer, const UUVector<int32_t>& values);
bool TBReadShortList(UUReader& reader, UUVector<int16_t>& values);
bool TBWriteShortList(UUWriter& writer, const UUVector<int16_t>& values);
// Runs without a count of their own: the vector is sized to n first.
bool TBReadBoolRun(UUReader& reader, UUVector<bool>& values, int32_t n);
bool TBWriteBoolRun(UUWriter& writer, const UUVector<bool>& values);
bool TBReadPointRun(UUReader& reader, UUVector<UUPointBase>& points, int32_t n);
bool TBWritePointRun(UUWriter& writer, const UUVector<UUPointBase>& points);
