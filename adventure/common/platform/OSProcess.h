#pragma once
// Process-level services of the platform layer.

// Ends the process at once with the given exit code: no static destructors,
// no exit handlers, no flushing.
[[noreturn]] void OSExitProcess(int code);
