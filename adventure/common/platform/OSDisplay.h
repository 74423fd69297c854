#pragma once
// The display: its modes, the screen saver, and the frame buffer that holds
// the 640 x 480 picture the programs draw.
#include <cstdint>

struct OSDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    bool operator==(const OSDisplayMode&) const = default;
};

// The size of the picture every program draws.
constexpr int32_t OS_PICTURE_WIDTH = 640;
constexpr int32_t OS_PICTURE_HEIGHT = 480;

// The mode the screen shows now.
OSDisplayMode OSGetCurrentDisplayMode();
// Up to capacity of the modes that can be set; returns how many there are
// (which may exceed capacity).
int32_t OSGetDisplayModes(OSDisplayMode* modes, int32_t capacity);
// Sets a full-screen mode. A width or height of 0 keeps the current one; a
// depth of 0 keeps the current one. False when the mode cannot be set.
bool OSSetDisplayMode(const OSDisplayMode& mode);
// Puts back the mode the screen had before the first OSSetDisplayMode.
void OSRestoreDisplayMode();

bool OSIsScreenSaverEnabled();
void OSSetScreenSaverEnabled(bool enabled);

// The frame buffer: 640 x 480 pixels of 32 bits (0x00RRGGBB), rows top down.
// Any thread may draw into it between Lock and Unlock; Unlock names the part
// that changed. OSPresentFrameBuffer has the changed parts shown (on the
// main thread, as soon as it runs its message loop).
struct OSFrameBufferAccess {
    uint32_t* pixels = nullptr;
    int32_t pitch = 0; // in pixels
    int32_t width = 0;
    int32_t height = 0;
};
OSFrameBufferAccess OSLockFrameBuffer();
void OSUnlockFrameBuffer(int32_t left, int32_t top, int32_t right, int32_t bottom);
void OSPresentFrameBuffer();
// Copies the frame buffer out (640 x 480 pixels); for tests and captures.
void OSReadFrameBuffer(uint32_t* destination);
