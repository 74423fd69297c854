#pragma once
// Colours, text styles and the font interface through which surfaces and
// text visuals measure and draw text. Fonts are used between BeginDraw and
// EndDraw on one surface; they draw at the surface's current position.
#include <cstdint>

class MMSurface;

// A palette index (0xFFFF: use blue, green and red instead).
struct MMColor {
    static constexpr uint16_t kNoIndex = 0xFFFF;

    uint16_t index = kNoIndex;
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t unused = 0;

    static constexpr MMColor FromIndex(uint16_t paletteIndex) { return MMColor{paletteIndex, 0, 0, 0, 0}; }
    static constexpr MMColor FromRGB(uint8_t r, uint8_t g, uint8_t b) { return MMColor{kNoIndex, b, g, r, 0}; }
    bool IsIndex() const { return index != kNoIndex; }
    bool operator==(const MMColor&) const = default;
};

// Where text stands against its x: starting there, centred on it or ending
// there.
enum class MMHorizontalAlignment : uint8_t {
    kLeft = 0,
    kCentre = 1,
    kRight = 2,
};

// Where text stands against its y: on its baseline, its middle or its top.
enum class MMVerticalAlignment : uint8_t {
    kBaseline = 0,
    kMiddle = 1,
    kTop = 2,
};

class MMFont;

struct MMTextStyle {
    MMFont* font = nullptr; // not owned
    MMColor color;
    MMHorizontalAlignment horizontalAlignment = MMHorizontalAlignment::kLeft;
    MMVerticalAlignment verticalAlignment = MMVerticalAlignment::kBaseline;
};

class MMFont {
public:
    virtual ~MMFont() = default;
    virtual void BeginDraw(MMSurface* surface) = 0;
    virtual void EndDraw() = 0;
    virtual bool IsDrawing() const = 0;
    virtual int32_t GetAscent() const = 0;
    virtual int32_t GetCellAscent() const = 0;
    virtual int32_t GetDescent() const = 0;
    virtual int32_t GetLineHeight() const = 0;
    // length 0: up to the terminating zero.
    virtual int32_t GetTextWidth(const char* text, int32_t length) = 0;
    // length + 1 positions from 0.
    virtual void GetCharPositions(int16_t* positions, const char* text, int32_t length) = 0;
    virtual int32_t GetLeftOverhang(const char* character) = 0;
    virtual int32_t GetRightOverhang(const char* character) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void GetCurrentPosition(int32_t* x, int32_t* y) = 0;
    virtual void DrawText(const MMColor& color, const char* text, int32_t length) = 0;
};
