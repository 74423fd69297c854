#pragma once
// The key table: virtual keys with their shift and ctrl state to the key
// codes of key events.
#include <cstdint>

#include "mmfw/input/MMInputStrategyEvent.h"

enum : uint8_t {
    kMMKeyShift = 1,
    kMMKeyControl = 2,
    // No shift or ctrl, and the character the key would produce is dropped.
    kMMKeyDropChar = 4,
};

struct MMKeyTableRow {
    uint32_t virtualKey;
    uint8_t modifiers;
    MMKeyCode code;
};

constexpr int32_t kMMKeyTableRows = 45;
extern const MMKeyTableRow kMMKeyTable[kMMKeyTableRows];

// The first row whose key is the virtual key and whose shift and ctrl bits
// equal the state exactly; null when there is none.
const MMKeyTableRow* MMFindKeyRow(uint32_t virtualKey, bool shift, bool control);
