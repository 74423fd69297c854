#pragma once
// Modal message boxes.
#include <cstdint>

#include "platform/OSMessage.h"
#include "platform/OSWindowMessages.h"

// Shows a message box with the text and caption (code-page text) and the
// buttons of flags (OS_MB_...), and returns the button chosen (OS_ID...).
// The call blocks its thread until answered; other threads go on.
int32_t OSMessageBox(OSWindowHandle owner, const char* text, const char* caption, uint32_t flags);
