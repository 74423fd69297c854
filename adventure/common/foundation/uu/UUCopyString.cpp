/*
 * Copies, appends, formats and walks texts in which a character takes one or two bytes.
 * UUAppendString and UUFormatPath both finish through UUCopyString, so one rule decides where a
 * text is cut and what the result says. The walking functions step two bytes only when a lead byte
 * is followed by something other than the zero, so a lone lead byte at the end cannot carry them
 * past it.
 */
#include "foundation/uu/UUCopyString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/uu/UUString.h"
#include "platform/OSCodePage.h"

bool UUCopyString(const char* source, char* destination, int32_t size)
{
    // Without room for even the zero, destination stays untouched and only an empty source counts
    // as fitting.
    if (size <= 0)
        return source == nullptr || source[0] == '\0';
    if (source == nullptr) {
        destination[0] = '\0';
        return true;
    }
    const int32_t copied = UUCopyBounded(destination, size, source);
    // The copy stopped at source[copied], so a zero there means nothing was left over. With size
    // 4, "abc" gives true and "abcd" gives false.
    return source[copied] == '\0';
}

bool UUAppendString(const char* source, char* destination, int32_t size)
{
    if (size <= 0)
        return source == nullptr || source[0] == '\0';
    const auto used = static_cast<int32_t>(strnlen(destination, static_cast<size_t>(size)));
    if (used >= size) {
        // Not terminated within size: terminate on a character boundary.
        destination[UUWholeCharacterLength(destination, size - 1)] = '\0';
        return source == nullptr || source[0] == '\0';
    }
    // At least one byte is left here, and the copy starts on the old zero. With size 8 and "abc"
    // present, used is 3 and 5 bytes remain.
    return UUCopyString(source, destination + used, size - used);
}

void UUCopyIfDistinct(const void* source, void* destination, int32_t n)
{
    if (source != destination && n > 0)
        std::memcpy(destination, source, static_cast<size_t>(n));
}

bool UUFormatPath(char* out, const char* format, ...)
{
    // Formatting into a local buffer lets out itself be one of the arguments.
    char formatted[kUUMaxPath];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(formatted, sizeof formatted, format, arguments);
    va_end(arguments);
    if (n < 0) {
        out[0] = '\0';
        return false;
    }
    // A cut by the formatter may have split a double-byte character.
    if (n >= kUUMaxPath)
        formatted[UUWholeCharacterLength(formatted, kUUMaxPath - 1)] = '\0';
    // n is the length of the uncut text: 259 fits, 260 was cut. The copy alone would report true
    // for a text the formatter had already cut.
    return UUCopyString(formatted, out, kUUMaxPath) && n < kUUMaxPath;
}

int32_t UUCountChars(const char* text)
{
    int32_t count = 0;
    for (const char* p = text; *p != '\0'; ++count)
        p += OSIsLeadByte(static_cast<uint8_t>(*p)) && p[1] != '\0' ? 2 : 1;
    return count;
}

void UUForEachChar(char* text, void (*function)(char* character))
{
    for (char* p = text; *p != '\0';) {
        // Read before the call, because function may change the byte and the step must match the
        // original character.
        const bool lead = OSIsLeadByte(static_cast<uint8_t>(*p)) && p[1] != '\0';
        function(p);
        p += lead ? 2 : 1;
    }
}

void UUStringToLower(char* text)
{
    UUForEachChar(text, [](char* c) {
        if (!OSIsLeadByte(static_cast<uint8_t>(*c)))
            *c = static_cast<char>(OSCharToLower(static_cast<uint8_t>(*c)));
    });
}

bool UUIsSingleByteChar(uint8_t c)
{
    return !OSIsLeadByte(c);
}

int32_t UUPreviousCharOffset(const char* text, int32_t offset)
{
    // Walk from the start: a trail byte can equal a lead byte, so only a
    // forward walk knows where characters begin.
    int32_t previous = 0;
    // An offset inside a character gives the start of that character: with a double-byte character
    // first, offset 1 gives 0 and offset 2 also gives 0.
    for (int32_t i = 0; i < offset && text[i] != '\0';) {
        previous = i;
        i += OSIsLeadByte(static_cast<uint8_t>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
    }
    return previous;
}

int32_t UUCompareStrings(const char* a, const char* b)
{
    return OSCompareStrings(a, -1, b, -1);
}

int32_t UUCompareStrings(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    return OSCompareStrings(a, lengthA, b, lengthB);
}
