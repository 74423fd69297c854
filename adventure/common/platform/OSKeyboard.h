#pragma once
// Keyboard helpers of the input translation: the control characters that
// keys send, and the character message that belongs to a key down.
#include <cstdint>

#include "platform/OSMessage.h"
#include "platform/OSWindowMessages.h"

// Virtual keys and messages the window messages do not name.
constexpr uint32_t OS_VK_F12 = OS_VK_F1 + 11;
constexpr uint32_t OSM_KEYFIRST = 0x0100;
constexpr uint32_t OSM_KEYLAST = 0x0109;
constexpr uint32_t OSM_IME_CHAR = 0x0286;

// The character a keyboard sends for Tab, Return, Backspace and Escape; 0
// for every other key.
char OSControlCharacterOfKey(uint32_t virtualKey);

// The scan code that key and character messages carry in bits 16 to 23.
constexpr uint32_t OSKeyScanCode(int64_t lparam) { return static_cast<uint32_t>((lparam >> 16) & 0xFF); }

// True when a message is the character that a key down produced: an OSM_CHAR
// with the key's scan code, or, for a character that carries none, the
// control character of the key.
bool OSIsCharOfKey(uint32_t virtualKey, int64_t keyParam, const OSMessage& message);

// Removes the character that a key down produced when it is the next
// keyboard message of the window in the calling thread's queue; a character
// of another key is left alone. True when one was removed.
bool OSRemoveCharOfKey(OSWindowHandle window, uint32_t virtualKey, int64_t keyParam);
