/*
 * Maps an SDL key code to a virtual-key code with one stateless lookup. Runs of consecutive codes
 * are converted by arithmetic first, and the remaining single keys go through the switch.
 */
#include "platform/sdl/OSSdlKeys.h"

#include <SDL.h>

#include "platform/OSWindowMessages.h"

uint32_t OSSdlKeyToVirtualKey(int32_t sdlKey)
{
    // SDL gives letters their lower-case ASCII codes, the result is upper case: SDLK_c is 2 past
    // SDLK_a and gives 'A' + 2 = 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<uint32_t>('A' + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<uint32_t>('0' + (sdlKey - SDLK_0));
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return OS_VK_F1 + static_cast<uint32_t>(sdlKey - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so keypad 0 has its own case below: SDLK_KP_3
    // gives OS_VK_NUMPAD0 + 1 + 2.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return OS_VK_NUMPAD0 + 1 + static_cast<uint32_t>(sdlKey - SDLK_KP_1);
    switch (sdlKey) {
    case SDLK_BACKSPACE: return OS_VK_BACK;
    case SDLK_TAB: return OS_VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return OS_VK_RETURN;
    // Left and right modifiers share one code, so callers cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return OS_VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return OS_VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return OS_VK_MENU;
    case SDLK_PAUSE: return OS_VK_PAUSE;
    case SDLK_CAPSLOCK: return OS_VK_CAPITAL;
    case SDLK_ESCAPE: return OS_VK_ESCAPE;
    case SDLK_SPACE: return OS_VK_SPACE;
    case SDLK_PAGEUP: return OS_VK_PRIOR;
    case SDLK_PAGEDOWN: return OS_VK_NEXT;
    case SDLK_END: return OS_VK_END;
    case SDLK_HOME: return OS_VK_HOME;
    case SDLK_LEFT: return OS_VK_LEFT;
    case SDLK_UP: return OS_VK_UP;
    case SDLK_RIGHT: return OS_VK_RIGHT;
    case SDLK_DOWN: return OS_VK_DOWN;
    case SDLK_INSERT: return OS_VK_INSERT;
    case SDLK_DELETE: return OS_VK_DELETE;
    case SDLK_KP_0: return OS_VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return OS_VK_MULTIPLY;
    case SDLK_KP_PLUS: return OS_VK_ADD;
    case SDLK_KP_MINUS: return OS_VK_SUBTRACT;
    case SDLK_KP_PERIOD: return OS_VK_DECIMAL;
    case SDLK_KP_DIVIDE: return OS_VK_DIVIDE;
    default: return 0;
    }
}
