#pragma once
// Mouse cursors. Cursors are made and shown on behalf of any thread; the
// backend does the work on the main thread.
#include <cstdint>

struct OSCursor;

// A cursor from 32-bit pixels (0xAARRGGBB, rows top down) with its hot spot.
// Null when it cannot be made.
OSCursor* OSCreateCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
// The system's arrow.
OSCursor* OSGetArrowCursor();
// Frees a cursor made by OSCreateCursor (the arrow is never freed). When it
// is the current cursor, the arrow takes its place.
void OSDestroyCursor(OSCursor* cursor);
// Shows the cursor; null hides the pointer. Returns the previous one.
OSCursor* OSSetCursor(OSCursor* cursor);
OSCursor* OSGetCursor();
// The size and hot spot of a cursor (for tests and software drawing).
bool OSGetCursorInfo(const OSCursor* cursor, int32_t* width, int32_t* height, int32_t* hotX, int32_t* hotY);
