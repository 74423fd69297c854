#pragma once
// The stream interfaces of all file input and output: UUReader (bytes and
// typed values in a byte order), UUSeeker (position) and UUWriter (bytes and
// typed values, always little-endian).
//
// Streams never return partial results. Each keeps one error code: the first
// failure sets it, and from then on every operation does nothing and reports
// failure until the owner clears the error with SetError(0). So a reader can
// chain many typed reads and test the result once at the end.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"

enum UUByteOrder : int32_t {
    UUByteOrderLittleEndian = 0,
    UUByteOrderBigEndian = 1,
};

enum UUSeekOrigin : int32_t {
    UUSeekStart = 0,
    UUSeekCurrent = 1,
    UUSeekEnd = 2,
};

// Error codes that streams set themselves (any other code is the system's).
enum UUStreamError : int32_t {
    UUStreamErrorBadByteOrderMark = 11,
    UUStreamErrorShortWrite = 29,
    UUStreamErrorShortRead = 38,
    UUStreamErrorBadParameter = 87,
};

// Byte-order marks: "II" little-endian, "MM" big-endian. Each reads the same
// in either byte order.
constexpr uint16_t kUUByteOrderMarkLittle = 0x4949;
constexpr uint16_t kUUByteOrderMarkBig = 0x4D4D;

class UUReader {
public:
    virtual ~UUReader() = default;
    virtual int32_t GetError() const = 0;
    virtual void SetError(int32_t error) = 0;
    virtual int32_t GetByteOrder() const = 0;
    // Passes over n bytes.
    virtual bool Skip(int32_t n) = 0;
    // Reads exactly n bytes; fewer is an error.
    virtual bool Read(void* buffer, int32_t n) = 0;
    virtual void SetByteOrder(int32_t) {}
    // The number of bytes left to read, or -1 when the reader cannot tell.
    virtual int64_t GetRemaining() { return -1; }
    virtual bool IsGood() const { return GetError() == 0; }

    // Reads a 16-bit mark: "II" sets little-endian, "MM" big-endian, any
    // other value sets error 11.
    bool ReadByteOrderMark();
    // n 16-bit values, swapped when the stream's byte order is not the
    // machine's.
    bool ReadShorts(void* values, int32_t n);
    // n 32-bit values, swapped when the stream's byte order is not the
    // machine's.
    bool ReadLongs(void* values, int32_t n);
    // n one-byte bools; any byte other than 0 reads as true.
    bool ReadBools(bool* values, int32_t n);

    bool ReadByte(uint8_t& value) { return Read(&value, 1); }
    bool ReadShort(int16_t& value) { return ReadShorts(&value, 1); }
    bool ReadShort(uint16_t& value) { return ReadShorts(&value, 1); }
    bool ReadLong(int32_t& value) { return ReadLongs(&value, 1); }
    bool ReadLong(uint32_t& value) { return ReadLongs(&value, 1); }
    bool ReadBool(bool& value) { return ReadBools(&value, 1); }

    // False, with error 38 set, when the reader can tell that fewer than
    // bytes remain (or bytes is negative); true otherwise. Readers of counts
    // from file data call it before sizing anything by such a count.
    bool CheckRemaining(int64_t bytes);
};

class UUSeeker {
public:
    virtual ~UUSeeker() = default;
    virtual int32_t GetError() const = 0;
    virtual void SetError(int32_t error) = 0;
    // Moves to distance from the origin; *position (when given) is the new
    // position, -1 on failure.
    virtual bool Seek(int64_t distance, int32_t origin, int64_t* position = nullptr) = 0;
    // The current position; -1 on failure.
    virtual bool Tell(int64_t* position);
    // The size, leaving the position where it was; -1 on failure.
    virtual bool GetSize(int64_t* size);
};

class UUWriter {
public:
    virtual ~UUWriter() = default;
    virtual int32_t GetError() const = 0;
    virtual void SetError(int32_t error) = 0;
    virtual bool IsGood() const { return GetError() == 0; }
    // Writes exactly n bytes; fewer is an error.
    virtual bool Write(const void* buffer, int32_t n) = 0;

    // Writes "II"; no writer writes "MM".
    bool WriteByteOrderMark();
    // n 16-bit or 32-bit values, little-endian.
    bool WriteShorts(const void* values, int32_t n);
    bool WriteLongs(const void* values, int32_t n);
    // n bools, one byte each (0 or 1).
    bool WriteBools(const bool* values, int32_t n);

    bool WriteByte(uint8_t value) { return Write(&value, 1); }
    bool WriteShort(int16_t value) { return WriteShorts(&value, 1); }
    bool WriteShort(uint16_t value) { return WriteShorts(&value, 1); }
    bool WriteLong(int32_t value) { return WriteLongs(&value, 1); }
    bool WriteLong(uint32_t value) { return WriteLongs(&value, 1); }
    bool WriteBool(bool value) { return WriteBools(&value, 1); }
};

class UURandomAccessReader : public UUReader, public UUSeeker {
public:
    int32_t GetError() const override = 0;
    void SetError(int32_t error) override = 0;
    // Seek (n, current).
    bool Skip(int32_t n) override;
    // Size minus position; -1 when either cannot be read.
    int64_t GetRemaining() override;
    // The n bytes at offset from the start, when the reader holds them in
    // memory: a pointer to them, valid while the reader is not written to;
    // otherwise (or when they are not all there) null. Nothing is read and
    // the position does not move.
    virtual const uint8_t* GetBytesInMemory(int64_t offset, int32_t n);
};

class UURandomAccessStream : public UURandomAccessReader, public UUWriter {
public:
    int32_t GetError() const override = 0;
    void SetError(int32_t error) override = 0;
    bool IsGood() const override { return GetError() == 0; }
};

// A random-access stream that keeps its error code and byte order.
class UUStandardRandomAccessStream : public ALObject, public UURandomAccessStream {
public:
    int32_t GetError() const override { return error_; }
    void SetError(int32_t error) override { error_ = error; }
    int32_t GetByteOrder() const override { return byteOrder_; }
    void SetByteOrder(int32_t order) override { byteOrder_ = order; }

protected:
    // Sets error unless one is already kept (the first failure wins);
    // returns false.
    bool Fail(int32_t error);

private:
    int32_t error_ = 0;
    int32_t byteOrder_ = UUByteOrderLittleEndian;
};

// Points stored as one 32-bit word each: x in the low 16 bits, y in the high
// 16 bits, both signed. Boxes are two points: left-top, then right-bottom.
bool UUReadPoints(UUReader& reader, UUPointBase* points, int32_t n);
bool UUReadBoxes(UUReader& reader, UUBoxBase* boxes, int32_t n);
bool UUWritePoints(UUWriter& writer, const UUPointBase* points, int32_t n);
bool UUWriteBoxes(UUWriter& writer, const UUBoxBase* boxes, int32_t n);

// A palette is 256 32-bit entries (blue, green, red, reserved as one
// little-endian word). A failed read leaves a black (all zero) palette.
bool UUReadPalette(UUReader& reader, uint32_t* palette);
bool UUWritePalette(UUWriter& writer, const uint32_t* palette);
