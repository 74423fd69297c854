#pragma once
// The font the games make from their script tables: a face name and a
// character height in pixels, drawn by the platform's outline fonts on the
// surface it is begun on. The face's metrics are read when the font is made
// (measuring needs no surface), so they are valid before the first
// BeginDraw.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "mmfw/text/MMFont.h"

class OSFont;

class MMSystemFont : public ALObject, public MMFont {
public:
    static constexpr int32_t kNormalWeight = 400;
    static constexpr int32_t kMaxFaceNameLength = 31;

    // size: character height in pixels; weight 400 normal, 700 bold. The
    // face name is cut to kMaxFaceNameLength characters. A font whose face
    // cannot be opened measures every text as empty and draws nothing.
    MMSystemFont(const char* faceName, int32_t size, int32_t weight = kNormalWeight, bool italic = false,
                 bool underline = false);
    ~MMSystemFont() override;

    void BeginDraw(MMSurface* surface) override;
    void EndDraw() override;
    bool IsDrawing() const override { return surface_ != nullptr; }
    // Ascent without the internal leading.
    int32_t GetAscent() const override { return ascent_; }
    int32_t GetCellAscent() const override { return cellAscent_; }
    int32_t GetDescent() const override { return descent_; }
    // Cell height with the external leading.
    int32_t GetLineHeight() const override { return lineHeight_; }
    int32_t GetTextWidth(const char* text, int32_t length) override;
    void GetCharPositions(int16_t* positions, const char* text, int32_t length) override;
    int32_t GetLeftOverhang(const char* character) override;
    int32_t GetRightOverhang(const char* character) override;
    // The current position of the surface being drawn (nothing, or 0 and 0,
    // when none is).
    void MoveTo(int32_t x, int32_t y) override;
    void GetCurrentPosition(int32_t* x, int32_t* y) override;
    void DrawText(const MMColor& color, const char* text, int32_t length) override;

    // False when no face could be opened.
    bool IsOpen() const { return font_ != nullptr; }
    const char* GetFaceName() const { return faceName_; }
    // The family that was opened in place of the face name ("" when none).
    const char* GetFamily() const;

private:
    // The code of the character at text: its byte, or lead byte x 256 +
    // trail byte for a double-byte character.
    static uint32_t CharacterCode(const char* character);

    MMSurface* surface_ = nullptr;
    int32_t ascent_ = 0;
    int32_t cellAscent_ = 0;
    int32_t descent_ = 0;
    int32_t lineHeight_ = 0;
    OSFont* font_ = nullptr;
    char faceName_[kMaxFaceNameLength + 1] = {};
};
