/*
 * Keeps each UUString's text in a heap block that Assign replaces only when it is too small, and
 * cuts bounded copies on character boundaries. A string without storage points at the shared
 * kEmpty with capacity 0; that byte must never be written or freed.
 */
#include "foundation/uu/UUString.h"

#include <utility>

#include "platform/OSCodePage.h"

char UUString::kEmpty[1] = {'\0'};

int32_t UUWholeCharacterLength(const char* text, int32_t n)
{
    int32_t i = 0;
    while (i < n && text[i] != '\0') {
        const int32_t width = OSIsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // A character that does not fit whole is left out: a lead byte in the last place, or one
        // followed by the terminator. With n = 3, two plain bytes and then a lead byte give 2.
        if (i + width > n || (width == 2 && text[i + 1] == '\0'))
            break;
        i += width;
    }
    return i;
}

int32_t UUCopyBounded(char* destination, int32_t capacity, const char* source)
{
    if (capacity <= 0)
        return 0;
    const int32_t n = UUWholeCharacterLength(source, capacity - 1);
    std::memcpy(destination, source, static_cast<std::size_t>(n));
    destination[n] = '\0';
    return n;
}

UUString::UUString(UUString&& other) noexcept
    : text_(std::exchange(other.text_, kEmpty)), capacity_(std::exchange(other.capacity_, 0))
{
}

UUString& UUString::operator=(const UUString& other)
{
    if (this != &other)
        Assign(other.text_, other.Length());
    return *this;
}

UUString& UUString::operator=(UUString&& other) noexcept
{
    // The strings trade storage, so the old block is freed when other is destroyed.
    if (this != &other) {
        std::swap(text_, other.text_);
        std::swap(capacity_, other.capacity_);
    }
    return *this;
}

UUString::~UUString()
{
    if (text_ != kEmpty)
        ALFreeSizedBlock(text_);
}

void UUString::Assign(const char* text, int32_t n)
{
    if (n <= 0 || text == nullptr) {
        // Never write into the shared empty text.
        if (text_ != kEmpty)
            text_[0] = '\0';
        return;
    }
    // capacity_ leaves out the terminator. As n is at least 1 here, a string on kEmpty always
    // takes this branch.
    if (capacity_ < n) {
        char* fresh = static_cast<char*>(
            ALAllocateSizedBlock(static_cast<std::size_t>(n) + 1, ALApplicationAllocator.load(), true));
        // The source may lie in the old text.
        std::memcpy(fresh, text, static_cast<std::size_t>(n));
        if (text_ != kEmpty)
            ALFreeSizedBlock(text_);
        text_ = fresh;
        capacity_ = n;
    } else {
        // The source may overlap the text it replaces.
        std::memmove(text_, text, static_cast<std::size_t>(n));
    }
    text_[n] = '\0';
}
