#pragma once
// Message ids of the message queue itself. The window layer adds its own.
#include <cstdint>

// No message; never posted.
inline constexpr uint32_t OSMessageNull = 0x0000;
// Ends a message loop: OSGetMessage returns false when it takes this message.
// wparam holds the exit code.
inline constexpr uint32_t OSMessageQuit = 0x0012;
