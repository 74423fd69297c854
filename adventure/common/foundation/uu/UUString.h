#pragma once
// Strings in the system code page: a growable UUString and a fixed-size
// UUFixedSizeString<N>. Bounded copies never split a double-byte character.
#include <cstdint>
#include <cstring>

#include "foundation/al/ALAllocator.h"

// Copies at most capacity - 1 bytes of source into destination and
// terminates it, never splitting a double-byte character. Returns the number
// of bytes copied. Nothing is written when capacity <= 0.
int32_t UUCopyBounded(char* destination, int32_t capacity, const char* source);
// The length of the longest prefix of text[0, n) that ends on a character
// boundary.
int32_t UUWholeCharacterLength(const char* text, int32_t n);

class UUString {
public:
    UUString() = default;
    UUString(const char* text) { Assign(text); }
    UUString(const char* text, int32_t n) { Assign(text, n); }
    UUString(const UUString& other) { Assign(other.text_, other.Length()); }
    UUString(UUString&& other) noexcept;
    UUString& operator=(const UUString& other);
    UUString& operator=(UUString&& other) noexcept;
    UUString& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }
    ~UUString();

    // Copies n bytes of text; with n <= 0 or null text the string becomes
    // empty, keeping its storage.
    void Assign(const char* text, int32_t n);
    void Assign(const char* text) { Assign(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0); }

    const char* Get() const { return text_; }
    const char* CStr() const { return text_; }
    int32_t Length() const { return static_cast<int32_t>(std::strlen(text_)); }
    int32_t GetCapacity() const { return capacity_; }
    bool IsEmpty() const { return text_[0] == '\0'; }
    bool operator==(const UUString& other) const { return std::strcmp(text_, other.text_) == 0; }
    bool operator==(const char* other) const { return std::strcmp(text_, other != nullptr ? other : "") == 0; }
    bool operator<(const UUString& other) const { return std::strcmp(text_, other.text_) < 0; }

private:
    static char kEmpty[1];
    char* text_ = kEmpty;
    int32_t capacity_ = 0;
};

template <int32_t N>
class UUFixedSizeString {
public:
    static_assert(N > 0);
    UUFixedSizeString() { text_[0] = '\0'; }
    UUFixedSizeString(const char* text) { Assign(text); }

    // Copies as much of text as fits, on a character boundary.
    void Assign(const char* text) { UUCopyBounded(text_, N, text != nullptr ? text : ""); }
    const char* Get() const { return text_; }
    char* GetBuffer() { return text_; }
    int32_t Length() const { return static_cast<int32_t>(std::strlen(text_)); }
    bool IsEmpty() const { return text_[0] == '\0'; }
    static constexpr int32_t Capacity() { return N; }
    bool operator==(const UUFixedSizeString& other) const { return std::strcmp(text_, other.text_) == 0; }
    bool operator==(const char* other) const { return std::strcmp(text_, other != nullptr ? other : "") == 0; }

private:
    char text_[N];
};
