#pragma once
// SDL keys to the virtual-key codes the programs read.
#include <cstdint>

// The virtual-key code of an SDL key code, or 0 when it has none.
uint32_t OSSdlKeyToVirtualKey(int32_t sdlKey);
