#include "foundation/af/AFCommandLine.h"

#include <cstring>

#include "foundation/uu/UUString.h"

const char* AFGetCommandLineToken(const char* position, char* buffer, int32_t size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    if (position == nullptr || buffer == nullptr || size < 2)
        return nullptr;
    while (*position == ' ' || *position == '\t')
        ++position;
    if (*position == '\0')
        return nullptr;

    const char* start = position;
    const char* end = position;
    bool quoted = false;
    if (*start == '"') {
        quoted = true;
        ++start;
        end = start;
        while (*end != '\0' && *end != '"')
            ++end;
    } else {
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
    }

    const int32_t length = static_cast<int32_t>(end - start);
    int32_t n = length < size - 1 ? length : size - 1;
    if (n < length) {
        // Cut on a character boundary when one is in reach; a single
        // double-byte character wider than the buffer is cut all the same,
        // so that every call makes progress.
        const int32_t whole = UUWholeCharacterLength(start, n);
        if (whole > 0)
            n = whole;
    }
    std::memcpy(buffer, start, static_cast<size_t>(n));
    buffer[n] = '\0';

    if (n < length)
        return start + n;
    if (quoted && *end == '"')
        return end + 1;
    return end;
}
