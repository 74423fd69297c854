#pragma once
// Outline fonts drawn with FreeType, found with fontconfig. A face name from
// the data is first replaced by a free face with the same metrics (see
// OSFontSubstituteFace); the face is opened at a character height in pixels.
// Text is code-page bytes: each byte is turned into its Unicode character
// here, at the edge, and drawn with that character's glyph.
//
// Metrics follow the usual outline-font conventions: the ascent and descent
// come from the face's Windows metrics scaled to the pixel size and rounded,
// the height is their sum, the internal leading is what the height has above
// the character size, and the external leading is the extra line gap the
// face asks for. Advance widths are whole pixels and no kerning is applied,
// so a text's width is the sum of its bytes' widths and the glyphs are drawn
// at exactly those positions.
//
// Glyphs are rendered on first use and kept; a font is used by one thread
// at a time (opening fonts is safe from any thread).
#include <cstdint>

class OSSurface;
struct OSSurfaceColour;

struct OSFontMetrics {
    int32_t ascent = 0;          // above the baseline, internal leading included
    int32_t descent = 0;         // below the baseline
    int32_t height = 0;          // ascent + descent
    int32_t internalLeading = 0; // height - character size (0 or more)
    int32_t externalLeading = 0; // space the face wants between lines
};

// The parts of one character's advance: a = left bearing (negative when the
// glyph reaches left of the pen), b = ink width, c = right bearing (negative
// when the ink reaches past the advance). a + b + c is the advance.
struct OSFontCharExtent {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// Pixels that glyphs are drawn into: rows from topRow, stride bytes apart
// (negative for rows stored bottom-up), 8, 24 or 32 bits per pixel (blue,
// green, red order), width x height device pixels. Nothing is written
// outside the clip box [clipLeft, clipRight) x [clipTop, clipBottom), which
// is cut to the pixels. 24- and 32-bit pixels are blended with the colour
// (0x00RRGGBB) by the glyph's coverage; 8-bit pixels take the palette index
// where the coverage is at least half.
struct OSFontTarget {
    uint8_t* topRow = nullptr;
    int32_t stride = 0;
    int32_t bitsPerPixel = 32;
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    uint32_t colour = 0;
    uint8_t index = 0;
};

// One colour byte of a glyph pixel: the destination moved toward the colour
// by coverage / 255, the step rounded as d + ((c - d) x coverage + 127) /
// 255 with the quotient taken toward zero. The quotient comes from a
// multiply: for every magnitude m below 65536, m / 255 = (m x 0x8081) >> 23.
inline uint8_t OSFontBlendChannel(uint8_t destination, uint8_t colour, uint32_t coverage)
{
    const int32_t n = (static_cast<int32_t>(colour) - destination) * static_cast<int32_t>(coverage) + 127;
    const int32_t sign = n >> 31; // -1 when negative
    const auto magnitude = static_cast<uint32_t>((n ^ sign) - sign);
    const auto quotient = static_cast<int32_t>((magnitude * 0x8081u) >> 23);
    return static_cast<uint8_t>(destination + ((quotient ^ sign) - sign));
}

// Blends count 32-bit pixels (blue, green, red, kept fourth byte) toward the
// colour (0x00RRGGBB) by their coverage bytes, each channel as
// OSFontBlendChannel does; four pixels at a time where the processor allows.
void OSFontBlendPixels32(uint8_t* pixels, const uint8_t* coverage, int32_t count, uint32_t colour);
// For tests: allows (true, the default) or forbids the 32-byte vectors in
// OSFontBlendPixels32 and glyph drawing. False when allowing them is asked
// of a processor without them.
bool OSFontAllowWideBlendForTesting(bool allowed);

// The family that is looked for in place of a face name: Arial -> Liberation
// Sans, Times New Roman -> Liberation Serif, Courier New -> Liberation Mono
// (names compared ignoring case); every other name, and null, -> DejaVu Sans.
const char* OSFontSubstituteFace(const char* faceName);

class OSFont {
public:
    static constexpr int32_t kMaxPixelSize = 512;

    // Opens the substitute of faceName at a character height of pixelSize
    // (1 to kMaxPixelSize) with a weight of 1 to 1000 (400 normal, 700 bold;
    // 0 is normal) and the italic and underline styles. When the substitute
    // is not installed, DejaVu Sans is tried, then whatever fontconfig offers
    // for it. Null when the size or weight is out of range or no face opens.
    static OSFont* Open(const char* faceName, int32_t pixelSize, int32_t weight, bool italic, bool underline);
    ~OSFont();
    OSFont(const OSFont&) = delete;
    OSFont& operator=(const OSFont&) = delete;

    const OSFontMetrics& GetMetrics() const { return metrics_; }
    int32_t GetPixelSize() const { return pixelSize_; }
    // The family name of the face that was opened.
    const char* GetFamily() const { return family_; }

    // Advance width in pixels of one code-page byte.
    int32_t GetCharWidth(uint8_t c);
    // Sum of the widths of text[0, length).
    int32_t GetTextWidth(const char* text, int32_t length);
    // The extent of a character: a code-page byte (0 to 255), or lead byte x
    // 256 + trail byte for a double-byte character. False when the face has
    // no glyph for it.
    bool GetCharExtent(uint32_t code, OSFontCharExtent* extent);

    // Draws text[0, length) with its baseline at device row baselineY and the
    // pen starting at device column x; a double-byte character is drawn as
    // one glyph over the widths of its two bytes. Returns the advance (the
    // text's width).
    int32_t DrawText(const OSFontTarget& target, int32_t x, int32_t baselineY, const char* text, int32_t length);

    // Draws on a surface as its text state says: with the update flag at
    // the surface's current position, which then moves on by the advance,
    // else at the logical point (x, y); the point is the baseline with the
    // baseline flag, the bottom of the cell with the bottom flag, else the
    // top of the cell. Writes only inside the surface's clip. False when the
    // surface has no pixels to draw on.
    bool DrawOnSurface(OSSurface& surface, const OSSurfaceColour& colour, int32_t x, int32_t y, const char* text,
                       int32_t length);

private:
    struct Glyph;
    struct Face;

    OSFont() = default;
    // The glyph of a cache slot (0 to 255: the code-page bytes; 256: the
    // glyph of characters that the code page cannot name), rendered on first
    // use; null when it cannot be had.
    Glyph* GetGlyph(int32_t slot);
    void DrawGlyph(const OSFontTarget& target, const Glyph& glyph, int32_t x, int32_t baselineY);
    void DrawUnderline(const OSFontTarget& target, int32_t x, int32_t baselineY, int32_t width);

    Face* face_ = nullptr;
    Glyph* glyphs_ = nullptr; // 257 slots
    OSFontMetrics metrics_;
    int32_t pixelSize_ = 0;
    bool underline_ = false;
    int32_t underlineTop_ = 0;    // rows below the baseline
    int32_t underlineHeight_ = 1; // rows
    char family_[64] = {};
};
