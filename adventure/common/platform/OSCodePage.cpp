#include "platform/OSCodePage.h"

#include <atomic>

namespace {
std::atomic<const uint8_t*> gLeadBytes{nullptr};
}

bool OSIsLeadByte(unsigned char c)
{
    const uint8_t* table = gLeadBytes.load(std::memory_order_acquire);
    return table != nullptr && table[c] != 0;
}

void OSSetLeadByteTable(const uint8_t* leadBytes)
{
    gLeadBytes.store(leadBytes, std::memory_order_release);
}
