#include "platform/OSFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>

#include "platform/OSCodePage.h"
#include "platform/OSDrawingSurface.h"
#include "platform/OSSurface.h"

namespace {

struct Substitution {
    const char* face;
    const char* family;
};

constexpr Substitution kSubstitutions[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};
constexpr const char* kFallbackFamily = "DejaVu Sans";

// Slot of the glyph drawn for characters the code page cannot name.
constexpr int32_t kUnknownSlot = 256;
constexpr int32_t kSlotCount = 257;
constexpr uint32_t kReplacementCharacter = 0xFFFD;
// The vertical part of the text alignment: 0 top, 8 bottom, 24 baseline.
constexpr uint32_t kTextAlignBottom = 8;

// Fontconfig's configuration, loaded once and kept for the process. Matching
// is serialised: the configuration is shared by every thread.
std::mutex& FontConfigLock()
{
    static std::mutex lock;
    return lock;
}

FcConfig* FontConfig()
{
    static FcConfig* config = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { config = FcInitLoadConfigAndFonts(); });
    return config;
}

// The file and face index fontconfig offers for a family. The family of the
// match is copied to matched.
bool MatchFamily(const char* family, int32_t weight, bool italic, char* path, std::size_t pathSize, int* index,
                 char* matched, std::size_t matchedSize)
{
    FcConfig* config = FontConfig();
    if (config == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
                 std::strlen(reinterpret_cast<const char*>(file)) < pathSize;
    if (found) {
        std::strcpy(path, reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        matched[0] = '\0';
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
            std::strncpy(matched, reinterpret_cast<const char*>(name), matchedSize - 1);
            matched[matchedSize - 1] = '\0';
        }
    }
    FcPatternDestroy(match);
    return found;
}

int32_t RoundToInt(double v)
{
    return static_cast<int32_t>(std::floor(v + 0.5));
}

int32_t FixedToPixels(FT_Pos v)
{
    return static_cast<int32_t>((v + 32) >> 6);
}

uint8_t Blend(uint8_t destination, uint8_t colour, uint32_t coverage)
{
    const int32_t d = destination;
    return static_cast<uint8_t>(d + ((static_cast<int32_t>(colour) - d) * static_cast<int32_t>(coverage) + 127) / 255);
}


} // namespace

const char* OSFontSubstituteFace(const char* faceName)
{
    if (faceName != nullptr)
        for (const Substitution& s : kSubstitutions)
            if (strcasecmp(faceName, s.face) == 0)
                return s.family;
    return kFallbackFamily;
}

struct OSFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

struct OSFont::Glyph {
    bool loaded = false; // a render was tried
    bool valid = false;  // and it worked
    int32_t advance = 0;
    int32_t left = 0; // ink's left edge from the pen
    int32_t top = 0;  // ink's top row above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    uint8_t* coverage = nullptr; // width x rows, 0 to 255
};

OSFont* OSFont::Open(const char* faceName, int32_t pixelSize, int32_t weight, bool italic, bool underline)
{
    if (pixelSize < 1 || pixelSize > kMaxPixelSize || weight < 0 || weight > 1000)
        return nullptr;
    if (weight == 0)
        weight = 400;
    const char* wanted = OSFontSubstituteFace(faceName);

    char path[4096];
    char matched[64];
    int faceIndex = 0;
    bool found = MatchFamily(wanted, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched) &&
                 strcasecmp(matched, wanted) == 0;
    if (!found && std::strcmp(wanted, kFallbackFamily) != 0)
        found = MatchFamily(kFallbackFamily, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched) &&
                strcasecmp(matched, kFallbackFamily) == 0;
    if (!found && !MatchFamily(wanted, weight, italic, path, sizeof path, &faceIndex, matched, sizeof matched))
        return nullptr;

    auto* font = new (std::nothrow) OSFont();
    if (font == nullptr)
        return nullptr;
    font->face_ = new (std::nothrow) Face();
    font->glyphs_ = new (std::nothrow) Glyph[kSlotCount];
    if (font->face_ == nullptr || font->glyphs_ == nullptr || FT_Init_FreeType(&font->face_->library) != 0 ||
        FT_New_Face(font->face_->library, path, faceIndex, &font->face_->face) != 0 ||
        FT_Set_Pixel_Sizes(font->face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        delete font;
        return nullptr;
    }
    FT_Select_Charmap(font->face_->face, FT_ENCODING_UNICODE);
    font->pixelSize_ = pixelSize;
    font->underline_ = underline;
    std::memcpy(font->family_, matched, sizeof font->family_);

    FT_Face face = font->face_->face;
    const double scale = face->units_per_EM > 0 ? static_cast<double>(pixelSize) / face->units_per_EM : 0.0;
    OSFontMetrics& m = font->metrics_;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        m.ascent = RoundToInt(os2->usWinAscent * scale);
        m.descent = RoundToInt(os2->usWinDescent * scale);
        if (hhea != nullptr) {
            const double gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) -
                                                 (hhea->Ascender - hhea->Descender));
            m.externalLeading = gap > 0 ? RoundToInt(gap * scale) : 0;
        }
    } else if (FT_IS_SCALABLE(face)) {
        m.ascent = RoundToInt(face->ascender * scale);
        m.descent = RoundToInt(-face->descender * scale);
        const double gap = face->height - (face->ascender - face->descender);
        m.externalLeading = gap > 0 ? RoundToInt(gap * scale) : 0;
    } else {
        m.ascent = FixedToPixels(face->size->metrics.ascender);
        m.descent = FixedToPixels(-face->size->metrics.descender);
    }
    if (m.ascent < 0)
        m.ascent = 0;
    if (m.descent < 0)
        m.descent = 0;
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height > pixelSize ? m.height - pixelSize : 0;

    if (FT_IS_SCALABLE(face)) {
        const double thickness = face->underline_thickness * scale;
        font->underlineHeight_ = thickness >= 1.0 ? RoundToInt(thickness) : 1;
        font->underlineTop_ = RoundToInt(-face->underline_position * scale - font->underlineHeight_ / 2.0);
    } else {
        font->underlineTop_ = m.descent > 1 ? 1 : 0;
    }
    return font;
}

OSFont::~OSFont()
{
    if (glyphs_ != nullptr)
        for (int32_t i = 0; i < kSlotCount; ++i)
            delete[] glyphs_[i].coverage;
    delete[] glyphs_;
    if (face_ != nullptr) {
        if (face_->face != nullptr)
            FT_Done_Face(face_->face);
        if (face_->library != nullptr)
            FT_Done_FreeType(face_->library);
        delete face_;
    }
}

OSFont::Glyph* OSFont::GetGlyph(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    Glyph& g = glyphs_[slot];
    if (g.loaded)
        return g.valid ? &g : nullptr;
    g.loaded = true;
    FT_Face face = face_->face;
    const uint32_t character =
        slot == kUnknownSlot ? kReplacementCharacter : OSCodePageToUnicode(static_cast<uint8_t>(slot));
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_GlyphSlot s = face->glyph;
    const FT_Bitmap& bitmap = s->bitmap;
    g.advance = FixedToPixels(s->advance.x);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (bitmap.width > 0 && bitmap.rows > 0 && (gray || mono)) {
        g.width = static_cast<int32_t>(bitmap.width);
        g.rows = static_cast<int32_t>(bitmap.rows);
        g.coverage = new (std::nothrow) uint8_t[static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows)];
        if (g.coverage == nullptr)
            return nullptr;
        for (int32_t y = 0; y < g.rows; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<intptr_t>(y) * bitmap.pitch;
            uint8_t* out = g.coverage + static_cast<std::size_t>(y) * g.width;
            for (int32_t x = 0; x < g.width; ++x)
                out[x] = gray ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 255 : 0;
        }
    }
    g.valid = true;
    return &g;
}

int32_t OSFont::GetCharWidth(uint8_t c)
{
    const Glyph* g = GetGlyph(c);
    return g != nullptr ? g->advance : 0;
}

int32_t OSFont::GetTextWidth(const char* text, int32_t length)
{
    int32_t width = 0;
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        width += GetCharWidth(static_cast<uint8_t>(text[i]));
    return width;
}

bool OSFont::GetCharExtent(uint32_t code, OSFontCharExtent* extent)
{
    const Glyph* g = GetGlyph(code < 256 ? static_cast<int32_t>(code) : kUnknownSlot);
    if (g == nullptr || extent == nullptr)
        return false;
    int32_t advance = g->advance;
    if (code >= 256)
        advance = GetCharWidth(static_cast<uint8_t>(code >> 8)) + GetCharWidth(static_cast<uint8_t>(code));
    extent->a = g->left;
    extent->b = g->width;
    extent->c = advance - g->left - g->width;
    return true;
}

void OSFont::DrawGlyph(const OSFontTarget& t, const Glyph& g, int32_t x, int32_t baselineY)
{
    if (g.coverage == nullptr)
        return;
    const int32_t left = x + g.left;
    const int32_t top = baselineY - g.top;
    const int32_t clipLeft = t.clipLeft > 0 ? t.clipLeft : 0;
    const int32_t clipTop = t.clipTop > 0 ? t.clipTop : 0;
    const int32_t clipRight = t.clipRight < t.width ? t.clipRight : t.width;
    const int32_t clipBottom = t.clipBottom < t.height ? t.clipBottom : t.height;
    const int32_t x0 = left > clipLeft ? left : clipLeft;
    const int32_t y0 = top > clipTop ? top : clipTop;
    const int32_t x1 = left + g.width < clipRight ? left + g.width : clipRight;
    const int32_t y1 = top + g.rows < clipBottom ? top + g.rows : clipBottom;
    const int32_t bytes = t.bitsPerPixel / 8;
    const auto blue = static_cast<uint8_t>(t.colour);
    const auto green = static_cast<uint8_t>(t.colour >> 8);
    const auto red = static_cast<uint8_t>(t.colour >> 16);
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* cover = g.coverage + static_cast<std::size_t>(y - top) * g.width;
        uint8_t* row = t.topRow + static_cast<intptr_t>(y) * t.stride;
        for (int32_t px = x0; px < x1; ++px) {
            const uint32_t c = cover[px - left];
            if (c == 0)
                continue;
            uint8_t* p = row + static_cast<intptr_t>(px) * bytes;
            if (bytes == 1) {
                if (c >= 128)
                    *p = t.index;
                continue;
            }
            p[0] = Blend(p[0], blue, c);
            p[1] = Blend(p[1], green, c);
            p[2] = Blend(p[2], red, c);
        }
    }
}

void OSFont::DrawUnderline(const OSFontTarget& t, int32_t x, int32_t baselineY, int32_t width)
{
    const int32_t clipLeft = t.clipLeft > 0 ? t.clipLeft : 0;
    const int32_t clipTop = t.clipTop > 0 ? t.clipTop : 0;
    const int32_t clipRight = t.clipRight < t.width ? t.clipRight : t.width;
    const int32_t clipBottom = t.clipBottom < t.height ? t.clipBottom : t.height;
    const int32_t top = baselineY + underlineTop_;
    const int32_t x0 = x > clipLeft ? x : clipLeft;
    const int32_t x1 = x + width < clipRight ? x + width : clipRight;
    const int32_t y0 = top > clipTop ? top : clipTop;
    const int32_t y1 = top + underlineHeight_ < clipBottom ? top + underlineHeight_ : clipBottom;
    const int32_t bytes = t.bitsPerPixel / 8;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t px = x0; px < x1; ++px) {
            uint8_t* p = t.topRow + static_cast<intptr_t>(y) * t.stride + static_cast<intptr_t>(px) * bytes;
            if (bytes == 1) {
                *p = t.index;
                continue;
            }
            p[0] = static_cast<uint8_t>(t.colour);
            p[1] = static_cast<uint8_t>(t.colour >> 8);
            p[2] = static_cast<uint8_t>(t.colour >> 16);
        }
}

int32_t OSFont::DrawText(const OSFontTarget& target, int32_t x, int32_t baselineY, const char* text, int32_t length)
{
    const bool drawable = target.topRow != nullptr && target.width > 0 && target.height > 0 &&
                          (target.bitsPerPixel == 8 || target.bitsPerPixel == 24 || target.bitsPerPixel == 32);
    int32_t pen = x;
    for (int32_t i = 0; text != nullptr && i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (OSIsLeadByte(c) && i + 1 < length && text[i + 1] != '\0') {
            const Glyph* g = GetGlyph(kUnknownSlot);
            if (g != nullptr && drawable)
                DrawGlyph(target, *g, pen, baselineY);
            pen += GetCharWidth(c) + GetCharWidth(static_cast<uint8_t>(text[i + 1]));
            ++i;
            continue;
        }
        const Glyph* g = GetGlyph(c);
        if (g == nullptr)
            continue;
        if (drawable)
            DrawGlyph(target, *g, pen, baselineY);
        pen += g->advance;
    }
    if (underline_ && drawable && pen > x)
        DrawUnderline(target, x, baselineY, pen - x);
    return pen - x;
}

bool OSFont::DrawOnSurface(OSSurface& surface, const OSSurfaceColour& colour, int32_t x, int32_t y, const char* text,
                           int32_t length)
{
    OSFontTarget target;
    OSSurfaceTarget* frame = surface.GetTarget();
    auto* pixels = dynamic_cast<OSDrawingSurface*>(&surface);
    if (pixels != nullptr) {
        target.topRow = pixels->GetTopRow();
        target.stride = pixels->GetStride();
        target.bitsPerPixel = pixels->GetBitsPerPixel();
        target.colour = surface.ResolveColour(colour, pixels->GetColourTable());
        target.index = colour.indexed ? colour.index
                                      : (target.bitsPerPixel == 8 ? OSNearestColourIndex(pixels->GetColourTable(), target.colour)
                                                                  : 0);
    } else if (frame != nullptr) {
        target.topRow = frame->LockPixels(&target.stride);
        target.bitsPerPixel = 32;
        target.colour = surface.ResolveColour(colour, nullptr);
    }
    if (target.topRow == nullptr)
        return false;
    target.width = surface.GetWidth();
    target.height = surface.GetHeight();
    const OSSurfaceBox writable = surface.GetWritableBox();
    target.clipLeft = writable.left;
    target.clipTop = writable.top;
    target.clipRight = writable.right;
    target.clipBottom = writable.bottom;

    const bool update = (surface.GetTextAlign() & kOSTextAlignUpdatePosition) != 0;
    const int32_t left = (update ? surface.GetCurrentX() : x) - surface.GetOriginX();
    int32_t baseline = (update ? surface.GetCurrentY() : y) - surface.GetOriginY();
    const uint32_t vertical = surface.GetTextAlign() & kOSTextAlignBaseline;
    if (vertical == 0) // the position is the top of the cell
        baseline += metrics_.ascent;
    else if (vertical == kTextAlignBottom) // the bottom of the cell
        baseline -= metrics_.descent;
    const int32_t advance = DrawText(target, left, baseline, text, length);
    if (frame != nullptr && pixels == nullptr)
        frame->UnlockPixels(writable); // glyphs may reach past the cell
    if (update)
        surface.MoveTo(surface.GetCurrentX() + advance, surface.GetCurrentY());
    return true;
}
