#pragma once
// Input into the layer. Backends turn native events into these calls; tests
// call them through the headless backend with the times they choose. The
// layer routes each one to the window concerned (capture, else the window
// under the pointer for the mouse; the focus, else the active window for
// keys) and posts it to the owner thread of that window, in its client
// coordinates. A time of 0 stands for the clock's reading.
#include <cstdint>

enum class OSMouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

// The pointer moved to a point of the picture (screen coordinates).
void OSInputMouseMove(int32_t x, int32_t y, uint32_t time);
// A button went down or up at a point; clicks 2 on a down makes a double
// click.
void OSInputMouseButton(OSMouseButton button, bool down, int32_t clicks, int32_t x, int32_t y, uint32_t time);
// The pointer left the frame window.
void OSInputMouseLeft(uint32_t time);
// A key went down or up (virtual-key code); repeat marks an auto-repeat.
void OSInputKey(uint32_t virtualKey, bool down, bool repeat, uint32_t scanCode, uint32_t time);
// Typed text: characters of the system code page, one OSM_CHAR each.
void OSInputText(const char* characters, uint32_t time);
// The program became active or inactive.
void OSInputActivateApplication(bool active, uint32_t time);
// The user asked to close the frame window.
void OSInputCloseRequest(uint32_t time);
// True while a modifier key is held (from the key input seen so far).
bool OSInputIsKeyDown(uint32_t virtualKey);
