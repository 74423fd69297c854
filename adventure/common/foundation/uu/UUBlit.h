#pragma once
// One copy from a source image into a destination bitmap, drawn a row at a
// time by a routine chosen once per request.
//
// Positions and steps are 16.16 fixed point. sourceX and sourceY give the
// source pixel, counted from the source box's left-top, that maps to the
// destination box's left-top pixel; stepX and stepY are the source distance
// per destination pixel and per destination row (0x10000 is 1:1, a stepX of
// -0x10000 mirrors).
#include <cstdint>

#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUImage.h"

// Horizontal step classes: 1:1, mirrored 1:1, any other step. The value is
// the routine's slot within its row of the routine tables.
enum class UUStepClass : int32_t { OneToOne = 0, Mirrored = 1, Scaled = 2 };

class UUBlitRequest {
public:
    UUBlitRequest() = default;
    UUBlitRequest(const UUBlitRequest&) = default;
    UUBlitRequest& operator=(const UUBlitRequest&) = default;
    virtual ~UUBlitRequest() = default;

    virtual bool Execute() = 0;

    // Chooses the row routine for the source's format and sub-format, the
    // destination format, the step class and whether a remap table is given.
    // False, with no routine kept, when no routine draws that combination
    // (or an 8-bit source into 32 or 24 bits has no palette).
    bool SelectRowFunction(int32_t destinationFormat);

    // Draws every destination row with the chosen routine. False when nothing
    // was drawn: no routine, a source, step class or remap table that no longer
    // matches the choice (or a palette gone missing), a destination that is
    // not valid, not of the format the routine was chosen for or narrower than
    // a row, or a source that refuses the request.
    bool RunRows();

    UUStepClass GetStepClass() const;
    // Pixels per row: rowWidth for 1:1 steps, else the destination box's width
    // cut to 16 bits.
    int32_t GetRowPixelCount() const;
    // The box of source pixels, counted from the source box's left-top, that
    // the rows read. False when the request reads no pixels.
    bool GetSourceSpan(UUBoxBase& span) const;
    // True when the request reads only pixels of a source of the given size.
    bool SourceFits(int32_t sourceWidth, int32_t sourceHeight) const;
    // The colours of an 8-bit source with the remap folded in (colour i is
    // palette[remap[i]]), made by RunRows when the request has both; null
    // when they were not made for the request's palette and remap.
    const uint32_t* GetRemappedPalette() const;
    // The same colours (the remap folded in when there is one) as four
    // planes of 256 bytes: blue, green, red and transparency bytes. Made by
    // RunRows for 8-bit sources into 32 bits while the 64-byte routines are
    // installed; null when not made for the request's palette and remap.
    const uint8_t* GetColourPlanes() const;

    int16_t rowWidth = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t stepX = 0x10000;
    int32_t stepY = 0x10000;
    const UUImageDescription* source = nullptr;
    UUBitmap destination;
    // 256 colours of an 8-bit source in the destination's byte order (blue,
    // green, red, transparency in memory).
    const uint32_t* palette = nullptr;
    // 256 bytes translating 8-bit indexes before anything else; null for none.
    const uint8_t* remap = nullptr;
    UURowRoutine rowRoutine = nullptr;
    int32_t prepared = 0;

private:
    // What the routine in rowRoutine was chosen for.
    int32_t rowDestinationFormat_ = -1;
    int32_t rowSourceFormat_ = -1;
    int32_t rowSubFormat_ = -1;
    UUStepClass rowStepClass_ = UUStepClass::OneToOne;
    bool rowRemap_ = false;
    // The folded colours and the palette and remap they were made from.
    const uint32_t* remappedFrom_ = nullptr;
    const uint8_t* remappedBy_ = nullptr;
    uint32_t remappedPalette_[256] = {};
    const uint32_t* planesFrom_ = nullptr;
    const uint8_t* planesBy_ = nullptr;
    uint8_t colourPlanes_[4 * 256] = {};
};

// Detects the processor's features and installs the best vector row
// routines the processor runs. Safe to call more than once.
void UUInitializeBlitter();

// Sets of row routines: the plain ones; five of them replaced by 16-byte
// vector routines; and most of them replaced by 32-byte routines on top.
// A level of 64-byte routines (AVX-512 with byte permutes) goes on top for
// the 8-bit expansions and the blend.
enum class UUVectorLevel : int32_t { kPlain = 0, kSSE2 = 1, kAVX2 = 2, kAVX512 = 3 };

// The highest level this processor and system run.
UUVectorLevel UUBestVectorLevel();
// Installs the routines of a level. False, with nothing changed, when the
// processor lacks it; the plain level always succeeds.
bool UUUseVectorLevel(UUVectorLevel level);
UUVectorLevel UUGetVectorLevel();

// Installs the best vector level (true) or the plain routines (false).
// Installing fails (false) when the processor has no vector unit.
bool UUUseVectorRowRoutines(bool use);

// The routine that the tables hold for one combination, null when none.
UURowRoutine UULookUpRowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                                UUStepClass stepClass);

// The plain routine for one combination, whatever is installed.
UURowRoutine UUPlainRowRoutine(int32_t sourceFormat, int32_t destinationFormat, int32_t sourceSubFormat, bool remap,
                               UUStepClass stepClass);

// Pixels are little-endian words: blue in the low byte, transparency in the
// high byte. t = the source's transparency: 0 gives the source, 255 the
// destination unchanged; otherwise each colour byte is the rounded
// source x (255 - t) + destination x t over 255, and the transparency byte 0.
uint32_t UUBlendPixel32(uint32_t sourcePixel, uint32_t destinationPixel);
// The same for a 24-bit destination (three bytes at `destination`).
void UUBlendPixel24(uint32_t sourcePixel, uint8_t* destination);
// Row forms: count 32-bit source pixels blended into 32-bit or 24-bit pixels.
void UUBlendRow32(const uint8_t* source, uint8_t* destination, int32_t count);
void UUBlendRow24(const uint8_t* source, uint8_t* destination, int32_t count);
