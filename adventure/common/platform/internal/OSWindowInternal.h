#pragma once
// What the window layer's files share among themselves.
#include <cstdint>

#include "platform/OSMessage.h"

// Runs fn(context) where the backend wants its calls: on the main thread
// when the backend needs it, else right here.
void OSRunOnMainThread(void (*fn)(void* context), void* context);
// Called on the main thread by the layer's loop: backend input, and a
// presented frame buffer.
void OSServiceMainThread();
// The main thread's id (0 before a backend is installed).
uint32_t OSGetMainThreadId();
// The frame window became visible or hidden, or got a title.
void OSUpdateFrameVisible(bool visible);
void OSUpdateFrameTitle(const char* codePageTitle);

// An extended style bit of the layer's own windows (the main thread's call
// window): they are left out of every list of windows and of input.
constexpr uint32_t OS_WS_EX_LAYER_INTERNAL = 0x80000000u;
