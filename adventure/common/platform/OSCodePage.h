#pragma once
// The system code page. Strings in memory are bytes in this code page
// (Windows-1252); UTF-8 appears only at the edge of the layer (file names,
// window title, message boxes, text input, font drawing). The lead-byte table
// says which bytes start a double-byte character (Windows-1252 has none).
#include <cstdint>

// True when c is the first byte of a double-byte character.
bool OSIsLeadByte(unsigned char c);

// Replaces the lead-byte table: leadBytes[c] != 0 marks c as a lead byte;
// null restores the default (no lead bytes). The table must outlive its use.
void OSSetLeadByteTable(const uint8_t* leadBytes);

// The Unicode code point of a code-page byte. The five bytes that
// Windows-1252 leaves undefined map to the control code points of the same
// value, as the system's own conversion does.
uint32_t OSCodePageToUnicode(uint8_t c);

// The code-page byte of a code point, or -1 when the code page has none.
int32_t OSUnicodeToCodePage(uint32_t codePoint);

// The character written for a code point that the code page cannot show.
constexpr char OSDefaultChar = '?';

// Converts zero-terminated code-page text to UTF-8 into out (capacity bytes,
// terminator included). Returns the length written, or -1 when it does not
// fit (out is then empty).
int32_t OSCodePageToUTF8(const char* text, char* out, int32_t capacity);

// Converts zero-terminated UTF-8 to code-page text into out. Code points the
// code page cannot show, and malformed sequences, become OSDefaultChar and
// clear *exact when given. Returns the length written, or -1 when it does not
// fit (out is then empty).
int32_t OSUTF8ToCodePage(const char* utf8, char* out, int32_t capacity, bool* exact = nullptr);

// Decodes one UTF-8 character at text[0, n): the code point and the bytes
// used (at least 1). Malformed input gives 0xFFFD and 1 byte.
uint32_t OSDecodeUTF8(const char* text, int32_t n, int32_t* used);

// The table that turns text of the Mac code page 10000 + macIndex into the
// system code page, or null when no table exists for that index (index 0,
// Mac Roman, has one). Characters without an equivalent become OSDefaultChar.
const uint8_t* OSMacCodePageTable(int32_t macIndex);

// Converts n bytes of Mac text in place; false (text unchanged) when there is
// no table for the index.
bool OSConvertMacText(int32_t macIndex, char* text, int32_t n);

// Lower- and upper-case forms of one single-byte character.
uint8_t OSCharToLower(uint8_t c);
uint8_t OSCharToUpper(uint8_t c);

// Compares two zero-terminated texts ignoring case: negative, 0 or positive.
// Double-byte characters compare byte by byte.
int32_t OSCompareIgnoringCase(const char* a, const char* b);

// Compares two texts as the user would sort them: letters first by their
// base letter (case and accents ignored), then by accent, then lower case
// before upper case; other characters by their code. A length of -1 means
// up to the terminating zero. Negative, 0 or positive.
int32_t OSCompareStrings(const char* a, int32_t lengthA, const char* b, int32_t lengthB);
