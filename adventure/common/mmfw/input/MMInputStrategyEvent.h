#pragma once
// The stage's input events: what the input strategy makes of mouse and key
// messages and hands to the stage, the act and the interpreters.
#include <cstdint>

// Mouse-event flags.
enum : uint32_t {
    kMMMouseButtonDown = 0x01,  // a button is down (left, right or middle)
    kMMMouseWentDown = 0x02,    // a button went down
    kMMMouseWentUp = 0x04,      // a button went up
    kMMMouseRightButton = 0x10, // the right button is down
    kMMMouseShift = 0x20,
    kMMMouseControl = 0x40,
    kMMMouseDoubleClick = 0x80, // set together with kMMMouseWentDown
    // What an idle repeat keeps: the button and modifier state, no edges.
    kMMMouseStateBits = 0x79,
};

struct MMMouseEvent {
    int32_t time = 0; // clock time inside the strategy, stage time after it
    int32_t x = 0;
    int32_t y = 0;
    uint32_t flags = 0;
};

// Key codes of the key table; 0 is a character event.
using MMKeyCode = int16_t;

struct MMKeyEvent {
    int32_t time = 0;
    MMKeyCode code = 0;
    uint8_t character = 0;
    uint8_t secondByte = 0; // second byte of a double-byte character, else 0
};
