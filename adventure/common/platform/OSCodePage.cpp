/*
 * Converts text between Windows-1252 bytes, Unicode code points, UTF-8 and Mac Roman, and compares
 * it for case-blind matching and for sorting. Both UTF-8 directions work one character at a time
 * with the code point as the middle form, and the Mac table is built through the same code point
 * lookup. The one piece of state that changes is the lead-byte table pointer.
 * OSCompareIgnoringCase consults it through OSIsLeadByte, while the conversions and
 * OSCompareStrings take each byte as a whole character.
 */
#include "platform/OSCodePage.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<const uint8_t*> gLeadBytes{nullptr};

// Windows-1252 bytes 0x80 to 0x9F; 0xA0 to 0xFF equal their code points.
const uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Mac Roman bytes 0x80 to 0xFF as code points.
const uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

// Maps Mac Roman bytes to code-page bytes by way of Unicode. Byte 0x80 is U+00C4 and becomes 0xC4,
// byte 0xA0 is U+2020 and becomes 0x86, and byte 0xAD (U+2260) has no equivalent and becomes
// OSDefaultChar.
struct MacRomanTable {
    uint8_t map[256];
    MacRomanTable()
    {
        for (int i = 0; i < 128; ++i)
            map[i] = static_cast<uint8_t>(i);
        for (int i = 0; i < 128; ++i) {
            const int32_t c = OSUnicodeToCodePage(kMacRoman[i]);
            map[128 + i] = static_cast<uint8_t>(c >= 0 ? c : OSDefaultChar);
        }
        // The dotless i has no place in the code page; the plain i is closest.
        map[0xF5] = 'i';
    }
};

// Writes one to three bytes without a terminator and returns how many. There is no four-byte form,
// so cp must be below 0x10000; the code page's own characters stay well under that. U+20AC gives
// E2 82 AC.
int32_t EncodeUTF8(uint32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

// Base letter, accent rank and case of one character, for sorting.
struct SortKey {
    uint8_t base;
    uint8_t accent;
    uint8_t upper;
};

// Folds case first, so one table of lower-case letters serves both cases. 0xC9 becomes 0xE9, which
// gives base 'e', accent 10 and upper 1.
SortKey MakeSortKey(uint8_t c)
{
    const uint8_t lower = OSCharToLower(c);
    SortKey key{lower, 0, static_cast<uint8_t>(lower != c ? 1 : 0)};
    // Accented letters of the code page sort with their base letter.
    static const char kBases[] = "aaaaaaaceeeeiiii" // E0..EF
                                 "dnooooo/ouuuuyty"; // F0..FF
    if (lower >= 0xE0) {
        const char base = kBases[lower - 0xE0];
        // The ae ligature, eth and thorn count as letters of their own, and '/' marks the division
        // sign. They keep their byte value as base and so sort after 'z'.
        if (base != '/' && !(lower == 0xE6) && !(lower == 0xF0) && !(lower == 0xFE)) {
            key.base = static_cast<uint8_t>(base);
            key.accent = static_cast<uint8_t>(lower - 0xE0 + 1);
        }
    } else if (lower == 0x9A) {
        key.base = 's';
        key.accent = 1;
    } else if (lower == 0x9E) {
        key.base = 'z';
        key.accent = 1;
    }
    return key;
}
} // namespace

bool OSIsLeadByte(unsigned char c)
{
    // The acquire load pairs with the release store in OSSetLeadByteTable, so a table filled in
    // before it was installed is seen complete.
    const uint8_t* table = gLeadBytes.load(std::memory_order_acquire);
    return table != nullptr && table[c] != 0;
}

void OSSetLeadByteTable(const uint8_t* leadBytes)
{
    gLeadBytes.store(leadBytes, std::memory_order_release);
}

uint32_t OSCodePageToUnicode(uint8_t c)
{
    if (c >= 0x80 && c < 0xA0)
        return kHigh1252[c - 0x80];
    return c;
}

int32_t OSUnicodeToCodePage(uint32_t codePoint)
{
    // These ranges equal their code points. Code points 0x80 to 0x9F must go through the search
    // below: 0x81 is found there, but 0x80 is not and gives -1.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int32_t>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == codePoint)
            return 0x80 + i;
    return -1;
}

int32_t OSCodePageToUTF8(const char* text, char* out, int32_t capacity)
{
    if (capacity <= 0)
        return -1;
    int32_t n = 0;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        char encoded[4];
        const int32_t width = EncodeUTF8(OSCodePageToUnicode(static_cast<uint8_t>(*p)), encoded);
        // One byte of the capacity is kept for the terminator. A lone euro sign needs three bytes,
        // so it fits a capacity of 4 and fails with 3.
        if (n + width > capacity - 1) {
            out[0] = '\0';
            return -1;
        }
        std::memcpy(out + n, encoded, static_cast<size_t>(width));
        n += width;
    }
    out[n] = '\0';
    return n;
}

uint32_t OSDecodeUTF8(const char* text, int32_t n, int32_t* used)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    *used = 1;
    if (n <= 0)
        return 0xFFFD;
    const uint8_t c = s[0];
    if (c < 0x80)
        return c;
    int32_t width;
    uint32_t cp;
    // The smallest code point that needs this width. It exposes overlong forms: C0 80 decodes to
    // 0, which is below 0x80, and is refused.
    uint32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        width = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        width = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        width = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text uses up only its first byte. The bytes E2 82 at
    // the end therefore decode as two malformed characters, not one.
    if (width > n)
        return 0xFFFD;
    for (int32_t i = 1; i < width; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Surrogates and values past the end of Unicode are refused even when their bytes are well
    // formed. *used grows beyond 1 only after this check.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    *used = width;
    return cp;
}

int32_t OSUTF8ToCodePage(const char* utf8, char* out, int32_t capacity, bool* exact)
{
    if (exact != nullptr)
        *exact = true;
    if (capacity <= 0)
        return -1;
    const char* p = utf8 != nullptr ? utf8 : "";
    int32_t remaining = static_cast<int32_t>(std::strlen(p));
    int32_t n = 0;
    while (remaining > 0) {
        int32_t used = 1;
        const uint32_t cp = OSDecodeUTF8(p, remaining, &used);
        int32_t c = OSUnicodeToCodePage(cp);
        // A genuine U+FFFD in the input cannot be told from a malformed sequence, and both clear
        // *exact.
        if (c < 0 || cp == 0xFFFD) {
            c = OSDefaultChar;
            if (exact != nullptr)
                *exact = false;
        }
        if (n + 1 > capacity - 1) {
            out[0] = '\0';
            return -1;
        }
        out[n++] = static_cast<char>(c);
        p += used;
        remaining -= used;
    }
    out[n] = '\0';
    return n;
}

const uint8_t* OSMacCodePageTable(int32_t macIndex)
{
    if (macIndex != 0)
        return nullptr;
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static const MacRomanTable table;
    return table.map;
}

bool OSConvertMacText(int32_t macIndex, char* text, int32_t n)
{
    const uint8_t* table = OSMacCodePageTable(macIndex);
    if (table == nullptr)
        return false;
    for (int32_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
    return true;
}

uint8_t OSCharToLower(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>(c + 32);
    // Capitals here lie 32 below their small letters. 0xD7 is the multiplication sign and has no
    // case; 0xDF, just past the range, is a small letter already.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<uint8_t>(c + 32);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<uint8_t>(c + 16);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

uint8_t OSCharToUpper(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 32);
    // Mirrors OSCharToLower. 0xF7 is the division sign, and 0xFF is left to the switch because its
    // capital is 0x9F.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<uint8_t>(c - 32);
    switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
        return static_cast<uint8_t>(c - 16);
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

int32_t OSCompareIgnoringCase(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a != nullptr ? a : "");
    const auto* q = reinterpret_cast<const uint8_t*>(b != nullptr ? b : "");
    for (;; ++p, ++q) {
        // A lead byte is compared as it stands, since folding it would turn it into a different
        // double-byte character.
        const uint8_t x = OSIsLeadByte(*p) ? *p : OSCharToLower(*p);
        const uint8_t y = OSIsLeadByte(*q) ? *q : OSCharToLower(*q);
        if (x != y || x == 0)
            return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        // The lead bytes are equal here, so the second bytes decide, without case folding. If
        // either text ends after its lead byte, the pair is not skipped, which keeps the loop from
        // stepping over the terminator.
        if (OSIsLeadByte(*p) && p[1] != 0 && q[1] != 0) {
            ++p;
            ++q;
            if (*p != *q)
                return static_cast<int32_t>(*p) - static_cast<int32_t>(*q);
        }
    }
}

int32_t OSCompareStrings(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a != nullptr ? a : "");
    const auto* q = reinterpret_cast<const uint8_t*>(b != nullptr ? b : "");
    const int32_t na = lengthA >= 0 ? lengthA : static_cast<int32_t>(std::strlen(a != nullptr ? a : ""));
    const int32_t nb = lengthB >= 0 ? lengthB : static_cast<int32_t>(std::strlen(b != nullptr ? b : ""));
    const int32_t n = na < nb ? na : nb;
    int32_t accent = 0;
    int32_t upper = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SortKey x = MakeSortKey(p[i]);
        const SortKey y = MakeSortKey(q[i]);
        // A base letter difference decides at once. Accent and case differences are only
        // remembered, the first of each, and count when the texts are otherwise equal.
        if (x.base != y.base)
            return static_cast<int32_t>(x.base) - static_cast<int32_t>(y.base);
        if (accent == 0 && x.accent != y.accent)
            accent = static_cast<int32_t>(x.accent) - static_cast<int32_t>(y.accent);
        if (upper == 0 && x.upper != y.upper)
            upper = static_cast<int32_t>(x.upper) - static_cast<int32_t>(y.upper);
    }
    // Length outranks accent and case: with equal bases the shorter text comes first, whatever its
    // accents.
    if (na != nb)
        return na - nb;
    // For "a" against "A" the accents tie and upper is 0 - 1, so the lower-case text sorts first.
    return accent != 0 ? accent : upper;
}
