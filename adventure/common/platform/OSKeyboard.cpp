/*
 * Pairs a key down with the character message it produced, so that a caller can take that
 * character back out of the queue.
 */
#include "platform/OSKeyboard.h"

#include "platform/OSMessageQueue.h"

char OSControlCharacterOfKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case OS_VK_TAB: return '\t';
    case OS_VK_RETURN: return '\r';
    case OS_VK_BACK: return '\b';
    case OS_VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

bool OSIsCharOfKey(uint32_t virtualKey, int64_t keyParam, const OSMessage& message)
{
    if (message.id != OSM_CHAR)
        return false;
    // A non-zero scan code decides alone; the control character is compared only when the message
    // carries none.
    const uint32_t scan = OSKeyScanCode(message.lparam);
    if (scan != 0)
        return scan == OSKeyScanCode(keyParam);
    const char control = OSControlCharacterOfKey(virtualKey);
    return control != 0 && (message.wparam & 0xFF) == static_cast<uint8_t>(control);
}

bool OSRemoveCharOfKey(OSWindowHandle window, uint32_t virtualKey, int64_t keyParam)
{
    OSMessageFilter filter;
    filter.window = window;
    filter.first = OSM_KEYFIRST;
    filter.last = OSM_KEYLAST;
    OSMessage next;
    // Looks without removing, because a filter selects by window and id range but cannot test the
    // scan code.
    if (!OSPeekMessage(next, OSPeekMode::Keep, filter) || !OSIsCharOfKey(virtualKey, keyParam, next))
        return false;
    return OSPeekMessage(next, OSPeekMode::Remove, filter);
}
