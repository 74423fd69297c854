#pragma once
// Bounded string routines for texts in the system code page. Sizes include
// the terminating zero; a double-byte character is never split.
#include <cstdint>

// The size of path buffers: at most 259 characters and the zero.
constexpr int32_t kUUMaxPath = 260;

// Copies whole characters of source while they fit in size - 1 bytes and
// terminates destination. True when the whole source fit. A null or empty
// source gives an empty destination and true.
bool UUCopyString(const char* source, char* destination, int32_t size);
// The same, appended to the text already in destination.
bool UUAppendString(const char* source, char* destination, int32_t size);
// Copies n bytes unless source and destination are the same buffer.
void UUCopyIfDistinct(const void* source, void* destination, int32_t n);

// Formats into at most 259 characters, then copies (UUCopyString) into out,
// which holds kUUMaxPath bytes. The format must be a literal of the program:
// outside text goes in as an argument, never as the format. False when the
// result was cut.
bool UUFormatPath(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The number of characters (a lead byte and its trail byte count once).
int32_t UUCountChars(const char* text);
// Calls function at the position of each character.
void UUForEachChar(char* text, void (*function)(char* character));
// Lower-cases text in place, character by character.
void UUStringToLower(char* text);
// True when c is not the lead byte of a double-byte character.
bool UUIsSingleByteChar(uint8_t c);
// The offset of the character before offset (0 stays 0).
int32_t UUPreviousCharOffset(const char* text, int32_t offset);
// Compares as the user sorts texts: negative, 0 or positive.
int32_t UUCompareStrings(const char* a, const char* b);
int32_t UUCompareStrings(const char* a, int32_t lengthA, const char* b, int32_t lengthB);
