// Text crossing the edge of the layer: UTF-8 to the code page and back, and
// the bounded string routines over the result.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/uu/UUCopyString.h"
#include "platform/OSCodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    char codePage[512];
    char utf8[1600];
    if (OSUTF8ToCodePage(input.c_str(), codePage, sizeof codePage) >= 0) {
        OSCodePageToUTF8(codePage, utf8, sizeof utf8);
        char small[7];
        UUCopyString(codePage, small, sizeof small);
        UUAppendString(codePage, small, sizeof small);
        UUStringToLower(codePage);
        UUCountChars(codePage);
        UUPreviousCharOffset(codePage, static_cast<int32_t>(std::strlen(codePage)));
        OSCompareStrings(codePage, -1, small, -1);
    }
    char converted[512];
    const int32_t n = static_cast<int32_t>(size < sizeof converted ? size : sizeof converted);
    if (n > 0)
        std::memcpy(converted, data, static_cast<size_t>(n));
    OSConvertMacText(0, converted, n);
    return 0;
}
